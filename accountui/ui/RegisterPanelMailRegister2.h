#pragma once
// KVPublic::OlSdk::Plinth::UI::RegisterPanelMailRegister2: step 2 of registration by mail on mainland builds,
// a panel of DialogRegist: the phone to bind to the new address, with its SMS code.
//
// Open() shows it and sets DialogRegist::mode to Level3; Open(regAccount, regPassword, flags) also keeps the
// address and password (the flags are not used), selects "+86" in "DropdownAreaCodeTw" (so a mainland number
// gets no prefix unless the player picks another code) and writes into "TextTips3" the translation of
// "你正在注册帐号  <color=#D93C2FFF>{0}</color> \n请为你的帐号添加绑定手机，该手机可用于修改密码" with the
// masked address (Utilities::EncodeOrlanAccount). Close(clearInput) hides it and, when asked, forgets the
// password and empties the number "InputFieldPhoneNumberTw" and the code "InputFieldVerificationCode2".
//
// Set up at the first Open, once: "ButtonGetVerificationCode" (Common::ButtonRequestSMSCode, overseas form
// over the dropdown and the number, scene Reg_Acct) keeps the key of an accepted code request (a reply
// without a key keeps the one before; a change of the number or the area code forgets it); "ButtonTerms"
// opens the mainland site's registration terms; "ButtonReg" (its other actions removed) registers:
//   the trimmed number: "" raises "w1001", not a phone number "w1002"; the trimmed code: "" raises "w3001";
//   then OLImplGS::SignUp by mail with the address and the password. Refused: "d" and the code. Accepted:
//   the phone is bound to the new account (OLImplGS::BindEmailAccountToMobile with the number, the kept key,
//   else the placeholder key (UiUtils::SmsKeyPlaceholder), the code, and the area code as the dropdown gives
//   it: "86", "0886", ...), the notice RemindPanelRegisterSuccessfullyEmail opens for the address and
//   DialogRegist closes; a refused bind raises "d" and its code over the notice.
// A sign-up reply after the panel is gone is dropped. Main thread only.
#include <memory>
#include <string>

#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/PanelBase.h"
#include "accountui/widgets/InputAccount.h"

namespace engine::ui {
class Dropdown;
class InputField;
}  // namespace engine::ui

namespace KVPublic::OlSdk::Plinth::UI {

class RegisterPanelMailRegister2 : public PanelBase {
public:
    // The SMS key sent when no code request gave one: six decimal digits, a setting ("000000" when unset).

    void Open() override;
    virtual void Open(const std::string& regAccount, const std::string& regPassword, bool regAndBind,
                      bool normalBack, bool canLogin);
    virtual void Close(bool clearInput);
    using PanelBase::Close;

    void OnClickButtonReg();

private:
    void SetUp();
    void OnSignUpResponse(int64_t code, const std::string& phone, const std::string& smsCode,
                          const std::string& areaCode);
    engine::ui::InputField* Input(const char* name) const;
    engine::ui::Dropdown* AreaCodes() const;

    std::string m_regAccount, m_regPassword, m_smsKey;
    std::unique_ptr<Common::InputAccount> m_inputAccount;
    bool m_setUp = false;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
