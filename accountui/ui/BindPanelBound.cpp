/*
 * Runs the panel of a bound account. Creation wires the four buttons once, and each later Open
 * stores the account and adjusts the label and buttons to it, so one panel can be shown again for
 * another account. The click handlers work from that stored account, which is the only state the
 * panel adds, and hand over to a dialog, to the account service or to the companion app. The
 * account change and the companion's answer are static and use no panel state, so they work
 * without a live panel.
 */
#include "accountui/ui/BindPanelBound.h"

#include "accounts/olauthsdk/OLAuthSDK.h"
#include "accounts/olsdk/OLConfig.h"
#include "accounts/plinth/IResult.h"
#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/ui/DialogBindPhone.h"
#include "accountui/ui/DialogChangeAccount.h"
#include "accountui/ui/DialogFindGuest.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/DialogResetPassword.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/RemindPanelBindPhone.h"
#include "accountui/ui/ResetPasswordPanelInputAccount.h"
#include "accountui/widgets/WidgetTexts.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

using OlAuthSdk::LoginResultType;
using OlAuthSdk::OLAuthSDK;

namespace {

engine::GameObject* Child(engine::GameObject& panel, const char* path) {
    return panel.Find(path);
}

void SetShown(engine::GameObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

}  // namespace

void BindPanelBound::OnCreate() {
    // The listeners hold this reference instead of a bare this and test it at each click, so a
    // click that comes after the panel is destroyed does nothing.
    engine::Ref<BindPanelBound> self(this);
    const struct {
        const char* path;
        void (BindPanelBound::*handler)();
    } buttons[] = {
        {"ButtonChangeAccount2", &BindPanelBound::OnBtnChangeAcctClick},
        {"ButtonBindPhone", &BindPanelBound::OnBtnBindPhoneClick},
        {"ButtonResetPassword", &BindPanelBound::OnBtnFindPwdClick},
        {"ButtonFindGuest", &BindPanelBound::OnBtnFindGuestClick},
    };
    for (const auto& b : buttons) {
        engine::GameObject* o = Child(Owner(), b.path);
        auto* button = o ? o->GetComponent<engine::ui::Button>() : nullptr;
        // A layout without this child, or with a child that has no Button, loses just this action;
        // the loop goes on to the others.
        if (!button) continue;
        // The handler is copied into the lambda because b refers to the local table, which no
        // longer exists when a click arrives.
        button->onClick.AddListener([self, handler = b.handler] {
            if (BindPanelBound* panel = self.get()) (panel->*handler)();
        });
    }
}

void BindPanelBound::Open(const std::string& account) {
    PanelBase::Open();
    m_account = account;
    if (engine::GameObject* o = Child(Owner(), "ImageInput/TextCurrentAccount"))
        if (auto* label = o->GetComponent<engine::ui::Text>())
            label->SetText(Utilities::EncodeOrlanAccount(account));
    const bool mail = Utilities::FindAccountType(account) == OrlanAccountType::EMail;
    SetShown(Child(Owner(), "ButtonBindPhone"), mail);
    // The position is written for both cases because the panel is reused: after a mail account has
    // moved the button to x = -183, opening for a phone account must bring it back to x = 0.
    if (engine::GameObject* o = Child(Owner(), "ButtonResetPassword"))
        if (auto* rect = o->GetComponent<engine::ui::RectTransform>())
            rect->AnchoredPosition(mail ? engine::Vec2{-183, 32} : engine::Vec2{0, 32});
    SetShown(Child(Owner(), "ButtonFindGuest"), OLConfig::EnableFindGuestAccount);
}

void BindPanelBound::ChangeAccount() {
    // The companion is asked only once its facade is set up: asking before would raise and open nothing.
    if (OLConfig::EnableOLAuth && OLAuthSDK::HasInit() && OLAuthSDK::IsOLAppInstalled() &&
        OLAuthSDK::IsOLAppSupported())
        OLAuthSDK::BeginLoginOL(&BindPanelBound::OnCompanionSwitch);
    else
        OLUIManager::OpenDialog<DialogChangeAccount>();
}

void BindPanelBound::OnCompanionSwitch(int32_t resultType, std::optional<std::string> mobileUser,
                                       std::optional<std::string> mobilePassword) {
    if (resultType == static_cast<int32_t>(LoginResultType::ERR_AUTH_DENIED)) {
        OLUIManager::OpenDialog<DialogChangeAccount>();
        Common::Toast(kCompanionRefused);
    } else if (resultType == static_cast<int32_t>(LoginResultType::ERR_SUCCESS)) {
        // A missing user or password is passed on as an empty string, so a success without them
        // still reaches the switch.
        OLImplGS::SwitchAccountWithMobile(mobileUser.value_or(""), mobilePassword.value_or(""));
        Common::Toast(kCompanionAccepted);
    }
}

void BindPanelBound::OnBtnChangeAcctClick() {
    ChangeAccount();
}

void BindPanelBound::OnBtnBindPhoneClick() {
    // The reply uses this copy, not the member, so it stays with the account that was clicked even
    // if the panel is reopened for another one or destroyed meanwhile.
    const std::string account = m_account;
    OLImplGS::RequestMailInfo(account, [account](const std::shared_ptr<IGetMailInfoResult>& result) {
        // A null result and an absent phone both become an empty string and so take the path of an
        // account without a phone.
        const std::string phone = result && result->Phone() ? *result->Phone() : std::string();
        if (phone.empty())
            OLUIManager::GetDialog<DialogBindPhone>()->Open(OLConfig::IsOverseaVersion, account);
        else
            OLUIManager::OpenDialog<DialogRemind>()->GetPanel<RemindPanelBindPhone>()->Open(phone);
    });
}

void BindPanelBound::OnBtnFindPwdClick() {
    OLUIManager::OpenDialog<DialogResetPassword>()->GetPanel<ResetPasswordPanelInputAccount>()->Open(
        m_account, "", "");
}

void BindPanelBound::OnBtnFindGuestClick() {
    OLUIManager::OpenDialog<DialogFindGuest>();
}

}  // namespace KVPublic::OlSdk::Plinth::UI
