#pragma once
// The login choice's controllers (KVPublic::OlSdk::Plinth::UI), plain objects that DialogLoginChoice builds
// anew at each opening: LoginChoiceCN on mainland builds, LoginChoiceTW overseas
// (OLConfig::IsOverseaVersion).
//
// - Open attaches the guest and account handlers to the two buttons, Close detaches exactly those; the
//   mainland controller also attaches the terms link, shows the link and the terms toggle, and when the game
//   says no mobile account is saved on the device (OLImplGS::SavedLocalMobileAccount: unset answers false
//   with one warning) opens DialogService, whose agree ticks the toggle and refuse unticks it; its Close
//   hides the link and the toggle again.
// - Guest: mainland with the toggle ticked, and overseas at once, the guest login (OLImplGS::
//   ApplyNewIdentifier); mainland unticked, the toast kNeedTerms and nothing else.
// - Account (mainland needs the ticked toggle, else the same toast): the companion app's installed and
//   supported flags logged ("OLAPP install？ +True"), DialogLogin opened, and when OLConfig::EnableOLAuth and
//   the app is installed and supported (asked in that order, each only when the one before holds) the
//   companion-app login started; then "OLAPP debugInfo: " logged. When the game has not initialised the
//   companion-app facade (OLAuthSDK::HasInit false) the questions, the log lines and the companion login are
//   skipped with a warning, and the login dialog opens all the same.
// - The companion app's answer (one handler for both controllers, holding nothing): ERR_AUTH_DENIED opens
//   the login dialog again and toasts kCompanionRefused; ERR_SUCCESS logs the mobile account in
//   (OLImplGS::LogInWithMobile) and toasts kCompanionAccepted; any other result does nothing.
// - The link opens the service-agreement page (DialogService::OpenServicePage).
// The controls are held weakly and every handler holds its controller weakly: once either is gone a press
// does nothing. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Object.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI {

class LoginChoiceBase : public std::enable_shared_from_this<LoginChoiceBase> {
public:
    static constexpr const char* kNeedTerms = "请先阅读并勾选同意服务条款";
    static constexpr const char* kCompanionRefused = "你取消了Orlan授权登录";
    static constexpr const char* kCompanionAccepted = "Orlan授权成功";

    LoginChoiceBase(engine::ui::Button* guestLoginButton, engine::ui::Button* accountLoginButton);
    virtual ~LoginChoiceBase() = default;
    LoginChoiceBase(const LoginChoiceBase&) = delete;
    LoginChoiceBase& operator=(const LoginChoiceBase&) = delete;

    virtual void Open();
    virtual void Close();
    virtual void OnClickGuestLoginButton() = 0;
    virtual void OnClickAccountLoginButton() = 0;

    // The companion app's answer.
    static void OnCompanionResult(int32_t resultType, std::optional<std::string> mobileUser,
                                  std::optional<std::string> mobilePassword);

protected:
    // The account button's work once the terms are settled: the login dialog and the companion login.
    static void OpenAccountLogin();
    // Adds `handler` to the button's clicks, holding this controller weakly; the token for Detach.
    uint64_t Attach(engine::ui::Button* button, void (LoginChoiceBase::*handler)());
    static void Detach(const engine::Ref<engine::ui::Button>& button, std::optional<uint64_t>& token);

    engine::Ref<engine::ui::Button> guestLoginButton;
    engine::Ref<engine::ui::Button> accountLoginButton;

private:
    std::optional<uint64_t> m_guestToken, m_accountToken;
};

class LoginChoiceCN : public LoginChoiceBase {
public:
    LoginChoiceCN(engine::ui::Button* guestLoginButton, engine::ui::Button* accountLoginButton,
                  engine::ui::Button* openPermissionButton, engine::ui::Toggle* readPermissionToggle);

    void Open() override;
    void Close() override;
    void OnClickGuestLoginButton() override;
    void OnClickAccountLoginButton() override;
    void OnClickOpenPermissionButton();
    void SetToggle(bool select);

private:
    // The toggle is ticked; else the toast.
    bool TermsTicked() const;

    engine::Ref<engine::ui::Button> openPermissionButton;
    engine::Ref<engine::ui::Toggle> readPermissionToggle;
    std::optional<uint64_t> m_linkToken;
};

class LoginChoiceTW : public LoginChoiceBase {
public:
    using LoginChoiceBase::LoginChoiceBase;
    void OnClickGuestLoginButton() override;
    void OnClickAccountLoginButton() override;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
