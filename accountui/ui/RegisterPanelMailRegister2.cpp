/*
 * Registers the mail account chosen in step 1 and then binds a phone number to it, as two requests
 * in a row. Open with the account must come first, since it stores the address and password that
 * OnClickButtonReg sends. The SMS key arrives separately through the get-code button and waits in
 * m_smsKey until OnSignUpResponse needs it. The number, SMS code and area code are read at the
 * click and travel through the sign-up callback to the bind request.
 */
#include "accountui/ui/RegisterPanelMailRegister2.h"

#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/TaiwanAreaCodeFacade.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/AccountTexts.h"
#include "accountui/UiUtils.h"
#include "accountui/ui/DialogControls.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/DialogService.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/RemindPanelRegisterSuccessfullyEmail.h"
#include "accountui/widgets/ButtonRequestSMSCode.h"
#include "accountui/widgets/WidgetReply.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/text/Text.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/Secrets.h"

namespace KVPublic::OlSdk::Plinth::UI {

engine::ui::InputField* RegisterPanelMailRegister2::Input(const char* name) const {
    return ControlAt<engine::ui::InputField>(Owner(), name);
}

engine::ui::Dropdown* RegisterPanelMailRegister2::AreaCodes() const {
    return ControlAt<engine::ui::Dropdown>(Owner(), "DropdownAreaCodeTw");
}

void RegisterPanelMailRegister2::Open() {
    PanelBase::Open();
    // The listeners are added on the first open only; a repeat would stack further onValueChanged
    // listeners, which are not removed first.
    if (!m_setUp) SetUp();
    DialogRegist::mode = DialogRegist::Mode::Level3;
}

void RegisterPanelMailRegister2::Open(const std::string& regAccount, const std::string& regPassword,
                                      bool regAndBind, bool normalBack, bool canLogin) {
    (void)regAndBind;
    (void)normalBack;
    (void)canLogin;
    // Shows the panel and, the first time, wires its controls before the account and the area code
    // are filled in.
    Open();
    m_regAccount = regAccount;
    m_regPassword = regPassword;
    // Built anew on each such open, which puts the area code back to "86" for the next account. It
    // stays null until then, hence the test in OnClickButtonReg.
    m_inputAccount = std::make_unique<Common::InputAccount>(Input("InputFieldPhoneNumberTw"), AreaCodes(), "",
                                                            "86", Common::InputAccountMode::MobileMode);
    // The text is translated first and formatted second, so a translation has to keep {0} for the
    // masked address to appear.
    ControlAt<engine::ui::Text>(Owner(), "TextTips3")
        ->SetText(
            AccountTexts::Format(AccountTexts::GetLan("你正在注册帐号  <color=#D93C2FFF>{0}</color> "
                                                      "\n请为你的帐号添加绑定手机，该手机可用于修改密码"),
                                 Utilities::EncodeOrlanAccount(regAccount)));
}

void RegisterPanelMailRegister2::Close(bool clearInput) {
    Close();
    if (!clearInput) return;
    // The password is dropped with the inputs, while m_regAccount stays until the next open
    // replaces it.
    m_regPassword.clear();
    EmptyInputs(Owner(), {"InputFieldPhoneNumberTw", "InputFieldVerificationCode2"});
}

void RegisterPanelMailRegister2::SetUp() {
    m_setUp = true;
    engine::Ref<RegisterPanelMailRegister2> self(this);
    ControlAt<Common::ButtonRequestSMSCode>(Owner(), "ButtonGetVerificationCode")
        ->Reg(
            AreaCodes(), Input("InputFieldPhoneNumberTw"), "",
            [self](const std::string& smsKey) {
                RegisterPanelMailRegister2* p = self.get();
                // An empty key is ignored so that it cannot overwrite a usable one from an earlier
                // request.
                if (p && !smsKey.empty()) p->m_smsKey = smsKey;
            },
            nullptr, UseScene::Reg_Acct);
    // A key belongs to the number and area code it was asked for: a change of either forgets it.
    Input("InputFieldPhoneNumberTw")->onValueChanged.AddListener([self](const std::string&) {
        if (RegisterPanelMailRegister2* p = self.get()) p->m_smsKey.clear();
    });
    AreaCodes()->onValueChanged.AddListener([self](int) {
        if (RegisterPanelMailRegister2* p = self.get()) p->m_smsKey.clear();
    });
    engine::ui::Button* terms = ControlAt<engine::ui::Button>(Owner(), "ButtonTerms");
    terms->onClick.RemoveAllListeners();
    terms->onClick.AddListener([] { DialogService::OpenTermsPage(false); });
    engine::ui::Button* reg = ControlAt<engine::ui::Button>(Owner(), "ButtonReg");
    reg->onClick.RemoveAllListeners();
    reg->onClick.AddListener([self] {
        if (RegisterPanelMailRegister2* p = self.get()) p->OnClickButtonReg();
    });
}

void RegisterPanelMailRegister2::OnClickButtonReg() {
    const std::string phone(engine::text::Trim(Input("InputFieldPhoneNumberTw")->Text()));
    if (phone.empty()) {
        OLImplGS::OccurError("w1001");
        return;
    }
    // Checks the number as typed, without the area code, which is read from the dropdown further
    // down.
    if (Utilities::FindAccountType(phone) != OrlanAccountType::Phone) {
        OLImplGS::OccurError("w1002");
        return;
    }
    const std::string code(engine::text::Trim(Input("InputFieldVerificationCode2")->Text()));
    if (code.empty()) {
        OLImplGS::OccurError("w3001");
        return;
    }
    // Read now and not in the reply, so that a dropdown change during the sign-up cannot pair
    // another area code with this number.
    const std::string areaCode = m_inputAccount ? m_inputAccount->GetAreaCode(true) : std::string();
    engine::Ref<RegisterPanelMailRegister2> self(this);
    // Only the address and password go out here; the four empty arguments carry no image code or
    // other extras. The SMS code is first used by the bind, so a refused bind comes after the
    // account has been registered.
    OLImplGS::SignUp(false, m_regAccount, m_regPassword, "", "", "", "",
                     [self, phone, code, areaCode](const std::shared_ptr<IOLResult>& result) {
                         RegisterPanelMailRegister2* p = self.get();
                         if (!p) return;
                         std::optional<Common::WidgetReply> reply = Common::ReadReply(*result);
                         if (reply) p->OnSignUpResponse(*reply->code, phone, code, areaCode);
                     });
}

void RegisterPanelMailRegister2::OnSignUpResponse(int64_t code, const std::string& phone,
                                                  const std::string& smsCode, const std::string& areaCode) {
    // A refusal returns before any dialog changes, so the panel stays open with its inputs for
    // another try.
    if (code != 0) {
        OLImplGS::OccurError("d" + std::to_string(code));
        return;
    }
    // The account and key are copied into locals before DialogRegist closes, so the bind request
    // does not depend on what closing does to the panel.
    const std::string account = m_regAccount;
    const std::string smsKey = m_smsKey.empty() ? UiUtils::SmsKeyPlaceholder() : m_smsKey;
    // Opens without waiting for the bind, so it confirms the registration and says nothing about
    // the phone.
    OLUIManager::OpenDialog<DialogRemind>()->GetPanel<RemindPanelRegisterSuccessfullyEmail>()->Open(account);
    OLUIManager::CloseDialog<DialogRegist>();
    // The callback captures nothing from the panel, so the bind's answer is still handled after
    // the registration dialog has closed.
    OLImplGS::BindEmailAccountToMobile(
        account, phone, smsKey, smsCode, areaCode,
        [](const std::shared_ptr<IOLResult>& result) { (void)Common::AcceptedReply(*result); });
}

}  // namespace KVPublic::OlSdk::Plinth::UI
