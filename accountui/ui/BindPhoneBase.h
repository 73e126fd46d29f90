#pragma once
// KVPublic::OlSdk::Plinth::UI::BindPhoneBase and its mainland (BindPhoneCN) and overseas
// (KVPublic::OlSdk::Plinth::BindPhoneTW) forms: the controller of one opening of DialogBindPhone (a plain
// object the dialog owns until its next opening), which binds a phone number to the mail account it was
// made for.
//
// The SMS key starts as the placeholder of six digits (UiUtils::SmsKeyPlaceholder: "000000" when
// unset) and takes the key of an accepted code request; a reply without a key leaves it as it was, so the
// bind never sends an empty key. Each controller registers the get-code button afresh (its cooldown belongs
// to the widget and runs on across openings); its actions hold the controller weakly.
//
//   Init     confirm attached; the get-code button opened; mainland also the did-not-get-the-SMS button,
//            which shows only once a cooldown of the get-code button has ended
//   UnInit   confirm detached; the get-code button closed (hidden); the phone input emptied
//   Confirm  mainland: the trimmed phone ("" toasts "请输入手机号", not a phone number "请输入正确的手机号"),
//            the trimmed code ("" toasts "请输入验证码"), then the bind for the number typed;
//            overseas: InputAccount::GetMobile ("" raises "w1001", not a phone number "w1002"), the code
//            ("" raises "w3001"), then the bind with the area code (GetAreaCode(true), sent as "phonecode");
//            the notice names GetAccount(), the padded area code and the number
//   Reply    0: DialogRemind on RemindPanelSuccessfulBind for the number, and the dialog closes; any other
//            code raises "d" and the code and the dialog stays with its inputs. A reply that arrives after
//            the controller was replaced is dropped.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "accounts/plinth/IResult.h"
#include "accountui/widgets/InputAccount.h"
#include "engine/Object.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace Common {
class ButtonRequestSMSCode;
class ButtonNoGetSMS;
}  // namespace Common

class BindPhoneBase {
public:
    // The phone input's size on mainland.
    static constexpr float kMobileWidth = 460, kMobileHeight = 63;

    struct Controls {
        engine::ui::InputField* ifMobile = nullptr;
        engine::ui::InputField* smsCodeInputField = nullptr;
        Common::ButtonRequestSMSCode* requestSMSCodeButton = nullptr;
        engine::ui::Button* confirmButton = nullptr;
    };

    BindPhoneBase(std::string account, const Controls& controls);
    virtual ~BindPhoneBase() = default;
    BindPhoneBase(const BindPhoneBase&) = delete;
    BindPhoneBase& operator=(const BindPhoneBase&) = delete;

    virtual void Init();
    virtual void UnInit();
    virtual void OnClickConfirmButton() = 0;
    virtual void OnBindMobileResponse(const std::shared_ptr<IOLResult>& result);

    const std::string& SmsKey() const { return smsKey; }

protected:
    // The get-code button's key handler: stores a non-empty key of an accepted request.
    std::function<void(const std::string&)> KeyHandler();
    enum class Refusal { NoNumber, NotAPhone, NoCode };
    // The trimmed code once the number and the code pass the checks; else the first refusal told the
    // player (Refuse) and none.
    std::optional<std::string> Checked(const std::string& phone);
    virtual void Refuse(Refusal refusal) = 0;
    void Bind(const std::string& phone, const std::string& code, const std::string& areaCode);
    std::weak_ptr<BindPhoneBase*> Self() const { return m_self; }

    engine::Ref<engine::ui::InputField> ifMobile, smsCodeInputField;
    engine::Ref<Common::ButtonRequestSMSCode> requestSMSCodeButton;
    engine::Ref<engine::ui::Button> confirmButton;
    std::string bindAccount;
    std::string smsKey;
    std::string bindMobile;

private:
    std::shared_ptr<BindPhoneBase*> m_self = std::make_shared<BindPhoneBase*>(this);
};

class BindPhoneCN : public BindPhoneBase {
public:
    BindPhoneCN(std::string account, const Controls& controls, Common::ButtonNoGetSMS* noGetSMSButton);
    void Init() override;
    void OnClickConfirmButton() override;

protected:
    void Refuse(Refusal refusal) override;

private:
    engine::Ref<Common::ButtonNoGetSMS> noGetSMSButton;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

namespace KVPublic::OlSdk::Plinth {

class BindPhoneTW : public UI::BindPhoneBase {
public:
    BindPhoneTW(std::string account, const Controls& controls, engine::ui::Dropdown* ddAreaCode);
    void OnClickConfirmButton() override;

protected:
    void Refuse(Refusal refusal) override;

private:
    UI::Common::InputAccount inputAccount;
};

}  // namespace KVPublic::OlSdk::Plinth
