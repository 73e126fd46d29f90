#pragma once
// KVPublic::OlSdk::OLAccountSystem: the account system as the game's scripts call it, every member static
// and bound for Lua (accounts/lua/FacadeLua.h). The scripts call, in order: SetDomain; Init with the project
// gate, the login handler and a profile (MainlandDefault, MainlandReview or Taiwan, each read a new one);
// SetGameServer with VardelServerFactory():CreateGameServer(); the handler setters and flags; then the
// dialogs.
//
// - Init before SetDomain raises engine::InvalidOperation "Did you call OLAccountSystem.SetDomain() first?"
//   and initialises nothing; SetDomain(null) counts as called (the environment's look-ups then fail).
// - The dialog members and the change-account tip go to the registered account UI (IAccountUi); without one
//   they warn and show nothing.
// - IsBindingOrlanAccount is LoggedIn of the loaded implementation (OL::OrlanImpl raises before the loader
//   ran). GetAccount is the bound account of the current credentials masked for display
//   (Utilities::EncodeOrlanAccount, "" when none is bound); without current credentials it raises
//   engine::InvalidOperation.
// - The setters store the game's handlers in OLDelegate (null clears one); the two flags set OLConfig.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "accounts/olauthsdk/OLAuthSDK.h"
#include "accounts/olsdk/InitHelper.h"
#include "accounts/olsdk/OLDelegate.h"

namespace KVPublic::DataCenter::Domain {
class Domain;
}

namespace KVPublic::OlSdk::Plinth::GameServer {
class IGameServerAPI;
}

namespace KVPublic::OlSdk {

class OLAccountSystem {
public:
    static std::shared_ptr<InitHelper> MainlandDefault() {
        return std::make_shared<InitHelperMainlandDefault>();
    }
    static std::shared_ptr<InitHelper> MainlandReview() {
        return std::make_shared<InitHelperMainlandReview>();
    }
    static std::shared_ptr<InitHelper> Taiwan() { return std::make_shared<InitHelperTaiwan>(); }

    static void SetDomain(std::shared_ptr<DataCenter::Domain::Domain> domain);
    static void Init(std::string_view gate, OLDelegate::LoginDelegate loginHandler,
                     const std::shared_ptr<InitHelper>& profile);
    // OLAuthSDK::Init with the application identifier (engine::Device().applicationIdentifier) as its
    // URL-schemes argument.
    static void InitOLAuthSdk(int32_t gameServerId, const std::string& gameGate, const std::string& deviceId,
                              OlAuthSdk::OLAPP_CHANNEL channel);
    static void LoginWithMobileAccount(const std::string& user, const std::string& password);
    static void SetSwitchMobileAccountHandler(OLDelegate::LoginDelegate handler);

    static void OpenWelcomDialogDefault();
    static void OpenManageDialogDefault();
    static void OpenSignInDialogReview();
    static void OpenSwitchDialogReview();
    static void CloseAllDialog();

    static void SetCurrentAccessAuthentication(std::string_view account);
    static void SetGameServer(std::shared_ptr<Plinth::GameServer::IGameServerAPI> gameServer);
    static void SetSavedLocalMobileAccountHandler(OLDelegate::SavedLocalMobileAccountDelegate handler);
    static bool IsBindingOrlanAccount();
    static std::string GetAccount();
    static void SetOnBindOrlanAccountDelegate(OLDelegate::Action handler);
    static void SetOnRegisteredDelegate(OLDelegate::Action handler);
    static void SetOnCloseDialogVerificationDelegate(OLDelegate::Action handler);
    static void SetChangeAccountTipButtonActive(bool active);
    static void SetChangeAccountTipMessage(const std::string& message);
    static void EnableFindGuestAccount(bool enable);
    static void SetFindGuestAccountAsyncDelegate(OLDelegate::FindGuestAccountAsyncDelegate handler);
    static void SetOnSelectGuestAccountDelegate(OLDelegate::SelectGuestAccountDelegate handler);
    static void EnableOfflineLogin(bool enable);
    static void SetOfflineLoginDelegate(OLDelegate::Action handler);

    // SetDomain not called yet (tests).
    static void ResetForTest() { hasSetEnv = false; }

private:
    static inline bool hasSetEnv = false;
};

}  // namespace KVPublic::OlSdk
