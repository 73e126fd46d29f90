/*
 * Static entry points that pass each call on to the OLImplGS implementation, a handler slot in
 * OLDelegate, a flag in OLConfig or the registered account UI. The only state kept here is
 * hasSetEnv, which SetDomain raises and Init checks, so the domain has to come first. Handlers and
 * flags are shared statics: a setter replaces the earlier value, and whatever reads the slot next
 * gets the new one. The UI is looked up afresh on each dialog call, so one registered later is
 * picked up without another Init.
 */
#include "accounts/olsdk/OLAccountSystem.h"

#include <utility>

#include "accounts/domain/DomainManager.h"
#include "accounts/olsdk/IAccountUi.h"
#include "accounts/olsdk/OLConfig.h"
#include "accounts/plinth/AccessAuthentication.h"
#include "accounts/plinth/OL.h"
#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/OrlanLogger.h"
#include "accounts/plinth/Utilities.h"
#include "engine/Errors.h"
#include "engine/device/Device.h"

namespace KVPublic::OlSdk {

namespace {

using Plinth::OLImplGS;

// The registered account UI, or null with a warning naming what is not shown.
IAccountUi* Ui(std::string_view what) {
    IAccountUi* ui = IAccountUi::Registered();
    if (!ui) Plinth::OrlanLogger::Warn("No account UI is registered: {0} is not shown", std::string(what));
    return ui;
}

}  // namespace

void OLAccountSystem::SetDomain(std::shared_ptr<DataCenter::Domain::Domain> domain) {
    DataCenter::Domain::DomainManager::SetDomain(std::move(domain));
    // Records only that the call was made. It is raised after the hand-over, so if DomainManager
    // throws on a first call, Init is still refused.
    hasSetEnv = true;
}

void OLAccountSystem::Init(std::string_view gate, OLDelegate::LoginDelegate loginHandler,
                           const std::shared_ptr<InitHelper>& profile) {
    // Tested before anything is forwarded, so a refused Init leaves the handler and the profile
    // unused and can be repeated after SetDomain.
    if (!hasSetEnv) throw engine::InvalidOperation("Did you call OLAccountSystem.SetDomain() first?");
    OLImplGS::Init(gate, std::move(loginHandler), profile);
}

void OLAccountSystem::InitOLAuthSdk(int32_t gameServerId, const std::string& gameGate,
                                    const std::string& deviceId, OlAuthSdk::OLAPP_CHANNEL channel) {
    OlAuthSdk::OLAuthSDK::Init(gameServerId, gameGate, deviceId, engine::Device().applicationIdentifier,
                               channel);
}

void OLAccountSystem::LoginWithMobileAccount(const std::string& user, const std::string& password) {
    OLImplGS::LogInWithMobile(user, password);
}

void OLAccountSystem::SetSwitchMobileAccountHandler(OLDelegate::LoginDelegate handler) {
    OLDelegate::SwitchMobileAccountHandler = std::move(handler);
}

void OLAccountSystem::OpenWelcomDialogDefault() {
    if (IAccountUi* ui = Ui("the login choice dialog")) ui->OpenWelcome();
}
void OLAccountSystem::OpenManageDialogDefault() {
    if (IAccountUi* ui = Ui("the account management dialog")) ui->OpenManage();
}
void OLAccountSystem::OpenSignInDialogReview() {
    if (IAccountUi* ui = Ui("the login dialog")) ui->OpenSignInReview();
}
void OLAccountSystem::OpenSwitchDialogReview() {
    if (IAccountUi* ui = Ui("the change-account dialog")) ui->OpenSwitchReview();
}
void OLAccountSystem::CloseAllDialog() {
    // Asks for the UI directly and not through Ui(): without a UI there is nothing to close, so a
    // missing one is no cause for a warning.
    if (IAccountUi* ui = IAccountUi::Registered()) ui->CloseAll();
}

void OLAccountSystem::SetCurrentAccessAuthentication(std::string_view account) {
    OLImplGS::SetCurAccessAuthForTolvikServer(account);
}

void OLAccountSystem::SetGameServer(std::shared_ptr<Plinth::GameServer::IGameServerAPI> gameServer) {
    // Ownership is passed on with the pointer; the facade keeps no reference of its own.
    OLImplGS::SetGameServer(std::move(gameServer));
}

void OLAccountSystem::SetSavedLocalMobileAccountHandler(OLDelegate::SavedLocalMobileAccountDelegate handler) {
    OLDelegate::SavedLocalMobileAccountHandler = std::move(handler);
}

bool OLAccountSystem::IsBindingOrlanAccount() {
    return Plinth::OL::OrlanImpl().LoggedIn();
}

std::string OLAccountSystem::GetAccount() {
    // This is a reference to the shared slot, not a copy, so it would follow a later SetCurrent.
    // Nothing replaces the record between the null check and the read of the account.
    const auto& current = Plinth::AccessAuthentication::Current();
    if (!current) throw engine::InvalidOperation("There are no current credentials");
    // Two kinds of absence are kept apart: no record at all raises above, while a record whose
    // account is none is masked as "".
    return Plinth::Utilities::EncodeOrlanAccount(current->OrlanAccount().value_or(""));
}

void OLAccountSystem::SetOnBindOrlanAccountDelegate(OLDelegate::Action handler) {
    OLDelegate::OnBindOrlanAccount = std::move(handler);
}
void OLAccountSystem::SetOnRegisteredDelegate(OLDelegate::Action handler) {
    OLDelegate::OnRegistered = std::move(handler);
}
void OLAccountSystem::SetOnCloseDialogVerificationDelegate(OLDelegate::Action handler) {
    OLDelegate::OnCloseDialogVerification = std::move(handler);
}

void OLAccountSystem::SetChangeAccountTipButtonActive(bool active) {
    // The value goes straight to the UI and is not stored here, so a call made while no UI is
    // registered is lost after the warning and has to be repeated.
    if (IAccountUi* ui = Ui("the change-account tip")) ui->SetChangeAccountTipActive(active);
}
void OLAccountSystem::SetChangeAccountTipMessage(const std::string& message) {
    if (IAccountUi* ui = Ui("the change-account tip")) ui->SetChangeAccountTipContent(message);
}

void OLAccountSystem::EnableFindGuestAccount(bool enable) {
    // The flag and FindGuestAccountHandler are independent: switching the search on installs no
    // handler, and storing a handler does not switch it on. The game has to set both.
    OLConfig::EnableFindGuestAccount = enable;
}
void OLAccountSystem::SetFindGuestAccountAsyncDelegate(OLDelegate::FindGuestAccountAsyncDelegate handler) {
    OLDelegate::FindGuestAccountHandler = std::move(handler);
}
void OLAccountSystem::SetOnSelectGuestAccountDelegate(OLDelegate::SelectGuestAccountDelegate handler) {
    OLDelegate::OnSelectGuestAccountDataHandler = std::move(handler);
}
void OLAccountSystem::EnableOfflineLogin(bool enable) {
    // As with the guest search, LoginOfflineHandler is stored separately, and neither setter
    // checks the other.
    OLConfig::EnableOfflineLogin = enable;
}
void OLAccountSystem::SetOfflineLoginDelegate(OLDelegate::Action handler) {
    OLDelegate::LoginOfflineHandler = std::move(handler);
}

}  // namespace KVPublic::OlSdk
