/*
 * Offers a guest login and an account login and starts the one that is pressed. Open and Close add
 * and remove the click listeners by token, and the mainland controller adds a third for its terms
 * link. Mainland logins first have to pass the terms toggle, while overseas ones run at once. The
 * account path opens the login dialog and may then start the companion app, whose answer comes
 * back to a static handler. A controller has to be owned by a shared_ptr before Open.
 */
#include "accountui/ui/LoginChoiceBase.h"

#include <utility>

#include "accounts/olauthsdk/OLAuthSDK.h"
#include "accounts/olsdk/OLConfig.h"
#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/OrlanLogger.h"
#include "accountui/ui/DialogLogin.h"
#include "accountui/ui/DialogService.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/widgets/WidgetTexts.h"

namespace KVPublic::OlSdk::Plinth::UI {

using OlAuthSdk::LoginResultType;
using OlAuthSdk::OLAuthSDK;

namespace {

const char* Flag(bool on) {
    return on ? "True" : "False";
}

void SetShown(engine::ui::Selectable* control, bool shown) {
    if (control) control->Owner().SetActive(shown);
}

}  // namespace

LoginChoiceBase::LoginChoiceBase(engine::ui::Button* guest, engine::ui::Button* account)
    : guestLoginButton(guest), accountLoginButton(account) {}

// The button must not be null; the callers test it. Keep the returned token, as Detach needs it to
// remove this one listener and leave others.
uint64_t LoginChoiceBase::Attach(engine::ui::Button* button, void (LoginChoiceBase::*handler)()) {
    std::weak_ptr<LoginChoiceBase> self = weak_from_this();
    return button->onClick.AddListener([self, handler] {
        if (auto controller = self.lock()) ((*controller).*handler)();
    });
}

// An empty token means there is nothing to remove. It is reset even when the button is gone, so
// the pair no longer counts as attached.
void LoginChoiceBase::Detach(const engine::Ref<engine::ui::Button>& button, std::optional<uint64_t>& token) {
    if (token)
        if (engine::ui::Button* b = button.get()) b->onClick.RemoveListener(*token);
    token.reset();
}

void LoginChoiceBase::Open() {
    if (engine::ui::Button* b = guestLoginButton.get(); b && !m_guestToken)
        m_guestToken = Attach(b, &LoginChoiceBase::OnClickGuestLoginButton);
    if (engine::ui::Button* b = accountLoginButton.get(); b && !m_accountToken)
        m_accountToken = Attach(b, &LoginChoiceBase::OnClickAccountLoginButton);
}

void LoginChoiceBase::Close() {
    Detach(guestLoginButton, m_guestToken);
    Detach(accountLoginButton, m_accountToken);
}

void LoginChoiceBase::OpenAccountLogin() {
    // Read once, so the log lines and the later companion login follow the same answer.
    const bool companion = OLAuthSDK::HasInit();
    if (companion) {
        OrlanLogger::Log(std::string("OLAPP install？ +") + Flag(OLAuthSDK::IsOLAppInstalled()));
        OrlanLogger::Log(std::string("OLAPP support？ +") + Flag(OLAuthSDK::IsOLAppSupported()));
    } else {
        OrlanLogger::Warn(
            "The companion-app login is not initialised (OLAccountSystem.InitOLAuthSdk): "
            "only the login dialog opens");
    }
    // Opened before the companion login starts, so the user can type an account even if that app
    // gives no answer.
    OLUIManager::OpenDialog<DialogLogin>();
    if (!companion) return;
    if (OLConfig::EnableOLAuth && OLAuthSDK::IsOLAppInstalled() && OLAuthSDK::IsOLAppSupported())
        OLAuthSDK::BeginLoginOL(&LoginChoiceBase::OnCompanionResult);
    OrlanLogger::Log("OLAPP debugInfo: " + OLAuthSDK::LogDebugInfo());
}

void LoginChoiceBase::OnCompanionResult(int32_t resultType, std::optional<std::string> mobileUser,
                                        std::optional<std::string> mobilePassword) {
    // The result is a plain integer, so a value outside the enum matches neither branch.
    if (resultType == static_cast<int32_t>(LoginResultType::ERR_AUTH_DENIED)) {
        OLUIManager::OpenDialog<DialogLogin>();
        Common::Toast(kCompanionRefused);
    } else if (resultType == static_cast<int32_t>(LoginResultType::ERR_SUCCESS)) {
        // Missing credentials are sent as empty strings. The toast reports the companion app's
        // consent and doesn't look at the outcome of this login.
        OLImplGS::LogInWithMobile(mobileUser.value_or(""), mobilePassword.value_or(""));
        Common::Toast(kCompanionAccepted);
    }
}

// ---- Mainland

LoginChoiceCN::LoginChoiceCN(engine::ui::Button* guest, engine::ui::Button* account, engine::ui::Button* link,
                             engine::ui::Toggle* toggle)
    : LoginChoiceBase(guest, account), openPermissionButton(link), readPermissionToggle(toggle) {}

void LoginChoiceCN::Open() {
    LoginChoiceBase::Open();
    // Attach takes base-class handlers, so the derived one is cast; this holds because the object
    // it is later called on is a LoginChoiceCN.
    if (engine::ui::Button* link = openPermissionButton.get(); link && !m_linkToken)
        m_linkToken = Attach(
            link, static_cast<void (LoginChoiceBase::*)()>(&LoginChoiceCN::OnClickOpenPermissionButton));
    SetShown(openPermissionButton.get(), true);
    SetShown(readPermissionToggle.get(), true);
    // With a saved account Open leaves the toggle's tick as it was.
    if (OLImplGS::SavedLocalMobileAccount()) return;
    std::weak_ptr<LoginChoiceBase> self = weak_from_this();
    OLUIManager::GetDialog<DialogService>()->Open([self](bool agreed) {
        // An answer that comes after the controller is gone is dropped. The downcast holds because
        // the weak pointer was taken from this object.
        if (auto controller = self.lock()) static_cast<LoginChoiceCN&>(*controller).SetToggle(agreed);
    });
}

void LoginChoiceCN::Close() {
    LoginChoiceBase::Close();
    SetShown(openPermissionButton.get(), false);
    SetShown(readPermissionToggle.get(), false);
    Detach(openPermissionButton, m_linkToken);
}

// A missing toggle counts as unticked and blocks both logins. The toast is raised here, so callers
// do nothing on false.
bool LoginChoiceCN::TermsTicked() const {
    engine::ui::Toggle* toggle = readPermissionToggle.get();
    if (toggle && toggle->IsOn()) return true;
    Common::Toast(kNeedTerms);
    return false;
}

void LoginChoiceCN::OnClickGuestLoginButton() {
    if (TermsTicked()) OLImplGS::ApplyNewIdentifier();
}

void LoginChoiceCN::OnClickAccountLoginButton() {
    if (TermsTicked()) OpenAccountLogin();
}

void LoginChoiceCN::OnClickOpenPermissionButton() {
    DialogService::OpenServicePage();
}

void LoginChoiceCN::SetToggle(bool select) {
    if (engine::ui::Toggle* toggle = readPermissionToggle.get()) toggle->IsOn(select);
}

// ---- Overseas

void LoginChoiceTW::OnClickGuestLoginButton() {
    OLImplGS::ApplyNewIdentifier();
}

void LoginChoiceTW::OnClickAccountLoginButton() {
    OpenAccountLogin();
}

}  // namespace KVPublic::OlSdk::Plinth::UI
