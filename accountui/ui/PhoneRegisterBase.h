#pragma once
// The controllers of the phone registration's first step (KVPublic::OlSdk::Plinth::UI), plain objects that
// RegisterPanelPhoneRegister builds once for its lifetime: PhoneRegisterCn on mainland builds (a mainland
// number, the voice code when no SMS arrives), PhoneRegisterTw overseas (an area code from the dropdown and
// a number, keeping the SMS key the code request answers).
//
// - Built: the mail-register and next buttons lose every click action and get the controller's. Mainland:
//   the number input shows; the get-code button is registered over it (no key handler, the cooldown's end
//   shows the no-SMS button, use scene Other) and the no-SMS button beside it. Overseas: the get-code button
//   over the dropdown and the number (the answered SMS key stored, no cooldown-ended action, use scene
//   Reg_Acct) and an InputAccount in MobileMode (the number input and the dropdown show). The stored key is
//   dropped whenever the number or the area code changes, so a key issued for another number is never
//   checked against this one.
// - Open() opens the get-code button (its looks from the cooldown). Open(areaCode, mobile, flags) stores the
//   opener's three flags (regAndBind false, normalBack true, isOpenedByDialogLogin false until set), writes
//   the number and opens; overseas also selects areaCode in the dropdown, shows it and writes the number
//   again. Close(true) empties the number and the SMS code.
// - Next: the number and the code trimmed; no number "w1001", not a phone number "w1002" (overseas
//   InputAccount::ValidateMobile), no code "w3001". The code is checked (OLImplGS::CheckSms) under the key:
//   mainland the number itself, overseas the stored key or else the area code and number ("0886912345678").
//   Accepted: the account validator (AccountValidatorTW; overseas with the dropdown's caption while it
//   shows), then OLImplGS::CheckAccountState for the account (overseas with its area code). An existing
//   account raises "d10303"; an unknown one (10300) opens step 2 for it with the code and the flags; other
//   refusals raise "d" and the code; a reply without a usable code "n1001".
// - Mail register: mainland RegisterPanelMailRegister::Open(); overseas RegisterPanelMailRegisterTW::Open(
//   "", flags).
// The controls are held weakly and every reply holds its controller weakly. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "accountui/widgets/ButtonNoGetSMS.h"
#include "accountui/widgets/ButtonRequestSMSCode.h"
#include "accountui/widgets/InputAccount.h"
#include "engine/Object.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI {

class PhoneRegisterBase : public std::enable_shared_from_this<PhoneRegisterBase> {
public:
    struct Controls {
        engine::ui::InputField* ifPhoneNumber = nullptr;
        engine::ui::InputField* ifSMSCode = nullptr;
        Common::ButtonRequestSMSCode* btnRequestSMSCode = nullptr;
        engine::ui::Button* btnMailRegister = nullptr;
        engine::ui::Button* btnNext = nullptr;
    };
    // The opener's flags, carried to step 2 and to the overseas mail panel.
    struct Flags {
        bool regAndBind = false, normalBack = true, isOpenedByDialogLogin = false;
    };

    explicit PhoneRegisterBase(const Controls& controls);
    virtual ~PhoneRegisterBase() = default;
    PhoneRegisterBase(const PhoneRegisterBase&) = delete;
    PhoneRegisterBase& operator=(const PhoneRegisterBase&) = delete;

    // Attaches the buttons (after construction: the actions hold the controller weakly).
    virtual void Init();
    virtual void Open();
    virtual void Open(const std::string& areaCode, const std::string& mobile, const Flags& flags);
    virtual void Close() {}
    virtual void Close(bool clearInput);
    virtual void OnClickButtonRegMailAccount() = 0;
    virtual void OnClickButtonNext() = 0;

    std::string GetPhoneNumber() const;
    const Flags& GetFlags() const { return flags; }
    // The account-state check of the account to register (kept as regAccount); unknown opens step 2 for it.
    void CheckAccountState(const std::string& account);

protected:
    static std::string Trimmed(const engine::Ref<engine::ui::InputField>& input);
    // The SMS check under `smsKey`; accepted, `accepted` runs (when the controller is still there).
    void CheckSms(const std::string& smsKey, std::function<void(PhoneRegisterBase&)> accepted);
    // The SMS code typed, trimmed; "" raises "w3001".
    std::optional<std::string> TypedCode();

    engine::Ref<engine::ui::InputField> ifPhoneNumber, ifSMSCode;
    engine::Ref<Common::ButtonRequestSMSCode> btnRequestSMSCode;
    engine::Ref<engine::ui::Button> btnMailRegister, btnNext;
    std::string mobile, smsKey, smsCode, regAccount;
    Flags flags;
};

class PhoneRegisterCn : public PhoneRegisterBase {
public:
    PhoneRegisterCn(const Controls& controls, Common::ButtonNoGetSMS* btnNoGetSMS);
    void OnClickButtonRegMailAccount() override;
    void OnClickButtonNext() override;

private:
    engine::Ref<Common::ButtonNoGetSMS> btnNoGetSMS;
};

class PhoneRegisterTw : public PhoneRegisterBase {
public:
    PhoneRegisterTw(const Controls& controls, engine::ui::Dropdown* ddAreaCode);
    void Init() override;
    void Open(const std::string& areaCode, const std::string& mobile, const Flags& flags) override;
    void OnClickButtonRegMailAccount() override;
    void OnClickButtonNext() override;

private:
    engine::Ref<engine::ui::Dropdown> ddAreaCode;
    std::unique_ptr<Common::InputAccount> inputAccount;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
