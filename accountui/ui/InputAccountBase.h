#pragma once
// KVPublic::OlSdk::Plinth::UI::InputAccountBase and its mainland (InputAccountCN) and overseas
// (InputAccountTW) forms: the controller of one opening of the password reset's account step
// (ResetPasswordPanelInputAccount builds a new one at every Open and owns it until the next).
//
// Construction keeps the opener's account as `defalutAccount`, registers the clear-input button when one is
// given (none is in this system) and replaces every action of the next button by the controller's Next
// (held weakly). The mainland form writes the account input in its plain form (441 × 63, no dropdown).
// Open(areaCode, mobile) writes the masked `defalutAccount` into the field; the overseas form then builds its
// InputAccount in AccountMode over field and dropdown (mobile as text, areaCode selected: the dropdown shows
// while the text is all digits) and sets the overseas account placeholder. Close closes the captcha and
// empties the field.
//
// Next: the trimmed text; empty → mainland toast "请输入帐号" / overseas "w5001"; captcha shown without a
// typed code → "请输入验证码" / "w3001"; the masked default left as it was → `defalutAccount`; else a text
// that is neither phone nor mail → "请输入正确的帐号" / "w2002". Overseas, while the dropdown shows, the text
// is the number and the caption's code goes in front (padded to 4 digits; "86" keeps the text alone, which
// must then be a mainland number, else "w1002"; a caption without a code counts as no code). Then
// OLImplGS::RequestResettingMethod with the captcha's key and code.
//
// The reply (the common reply rule; no usable code raises "n1001"): 10360 → the toast
// "请使用7315邮箱帐号{0}找回" with its "email"; another refusal → the captcha takes the reply's data, then
// "d" and the code; accepted with "phone" and "email" → the choice step; with "email" only → a reset mail
// (OLImplGS::ResetOrlanPasswordWithMail), and once it is accepted the notice RemindPanelFindPassword with the
// address and the reset dialog closed; with "phone" only → the phone step, for the account with the number
// and its area code as typed overseas, (account, "", account) on mainland; with neither: mainland "d10365",
// overseas nothing. The reply holds the controller weakly. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "accounts/plinth/IResult.h"
#include "accountui/widgets/ButtonEmptyInput.h"
#include "accountui/widgets/InputAccount.h"
#include "accountui/widgets/PanelCaptcha.h"
#include "engine/Object.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI {

class InputAccountBase {
public:
    struct Controls {
        engine::ui::InputField* ifAccount = nullptr;
        Common::ButtonEmptyInput* btnEmptyAccount = nullptr;
        engine::ui::Button* btnNext = nullptr;
        Common::PanelCaptcha* panelCaptcha = nullptr;
    };

    InputAccountBase(const std::string& defaultAccount, const Controls& controls);
    virtual ~InputAccountBase() = default;
    InputAccountBase(const InputAccountBase&) = delete;
    InputAccountBase& operator=(const InputAccountBase&) = delete;

    virtual void Open() {}
    virtual void Open(const std::string& areaCode, const std::string& mobile);
    virtual void Close();
    virtual void OnBtnNextClick() = 0;

    // The account the last request was sent for.
    const std::string& Account() const { return account; }

protected:
    // What the account step's reply opens the phone step with: (account, area code, number).
    struct PhoneStep {
        std::string account, areaCode, mobile;
    };

    virtual void OnRequestResettingMethodReceived(const IOLResult& result);
    virtual PhoneStep PhoneStepFor() const = 0;
    // An accepted reply that names neither a phone number nor an address.
    virtual void OnNoResettingMethod() = 0;

    // The field's trimmed text ("" once it is gone).
    std::string Text() const;
    // The captcha's typed code, and whether the captcha asks for one it lacks.
    std::string ImgCode() const;
    bool CaptchaLacksCode(const std::string& vcode) const;
    // True when `text` is the masked opener's account, left as it was.
    bool IsMaskedDefault(const std::string& text) const;
    void Request(const std::string& vcode);

    std::string account, defalutAccount;
    engine::Ref<engine::ui::InputField> ifAccount;
    engine::Ref<engine::ui::Button> btnNext;
    engine::Ref<Common::PanelCaptcha> panelCaptcha;

private:
    std::shared_ptr<InputAccountBase*> m_self = std::make_shared<InputAccountBase*>(this);
};

class InputAccountCN : public InputAccountBase {
public:
    InputAccountCN(const std::string& defaultAccount, const Controls& controls);
    void Close() override;
    void OnBtnNextClick() override;

protected:
    PhoneStep PhoneStepFor() const override;
    void OnNoResettingMethod() override;

private:
    Common::InputAccount inputAccount;
};

class InputAccountTW : public InputAccountBase {
public:
    InputAccountTW(const std::string& defaultAccount, const Controls& controls,
                   engine::ui::Dropdown* ddAreaCode);
    void Open(const std::string& areaCode, const std::string& mobile) override;
    void Close() override;
    void OnBtnNextClick() override;

protected:
    PhoneStep PhoneStepFor() const override;
    void OnNoResettingMethod() override {}

private:
    bool DropdownShown() const;

    engine::Ref<engine::ui::Dropdown> ddAreaCode;
    // The area code and number of the last Next while the dropdown showed ("" otherwise).
    std::string areaCode, mobile;
    std::unique_ptr<Common::InputAccount> inputAccount;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
