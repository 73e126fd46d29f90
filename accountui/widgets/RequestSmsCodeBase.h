#pragma once
// The request rules of the get-code button (KVPublic::OlSdk::Plinth::UI::Common), mainland and overseas.
// OnBtnRequestSmsCodeClick(start) checks the number, asks the account web service for an SMS code and, once
// the service has accepted, hands the SMS key to the responseHandler, runs `start` (the cooldown) and tells
// the player.
//
// Mainland (RequestSmsCodeCN, over the number field): the trimmed text; "" toasts "请输入手机号"; the masked
// known number as shown in the field means the known number; else a phone number as typed; else toast
// "请输入正确的手机号". Accepted: toast "短信已发送成功, 请注意查收".
// Overseas (RequestSmsCodeTW, over the number field and the area-code dropdown, through an InputAccount in
// MobileMode): InputAccount::GetMobile; "" raises "w1001"; the masked known number means the known number,
// else ValidateMobile false raises "w1002"; the caption's code other than 86 goes in front padded to 4
// digits ("0886912345678"); under 86 the number must be a mainland one ("w1002"), without prefix. Accepted:
// raise "w3002" (the table's SMS-sent notice).
// Both: a refusal raises "d" and the code; a reply without a usable code raises "n1001"; neither starts the
// cooldown. A reply that arrives after the button is gone is dropped.
#include <functional>
#include <memory>
#include <string>

#include "accounts/plinth/UseScene.h"
#include "accountui/widgets/InputAccount.h"
#include "engine/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

// Receives the SMS key the service answered ("" when it gave none).
using ResponseHandler = std::function<void(const std::string& smsKey)>;

class RequestSmsCodeBase {
public:
    RequestSmsCodeBase(engine::Component* owner, std::string defalultMobileWithoutAreaCode,
                       ResponseHandler responseHandler, UseScene useScene);
    virtual ~RequestSmsCodeBase() = default;
    virtual void OnBtnRequestSmsCodeClick(std::function<void()> start) = 0;

protected:
    // The field shows the masked known number.
    bool ShowsKnownNumber(const std::string& number) const;
    // Asks for the code; `accepted` runs after the key was handed over and the cooldown started.
    void Request(const std::string& phone, std::function<void()> start, std::function<void()> accepted);

    engine::Ref<engine::Component> m_owner;
    std::string m_defalultMobileWithoutAreaCode;
    ResponseHandler m_responseHandler;
    UseScene m_useScene = UseScene::Other;
};

class RequestSmsCodeCN : public RequestSmsCodeBase {
public:
    RequestSmsCodeCN(engine::Component* owner, engine::ui::InputField* ifMobile, std::string defalutMobile,
                     ResponseHandler responseHandler, UseScene useScene);
    void OnBtnRequestSmsCodeClick(std::function<void()> start) override;

private:
    engine::Ref<engine::ui::InputField> m_ifMobile;
};

class RequestSmsCodeTW : public RequestSmsCodeBase {
public:
    RequestSmsCodeTW(engine::Component* owner, engine::ui::Dropdown* ddAreaCode,
                     engine::ui::InputField* ifMobile, std::string defalultMobileWithoutAreaCode,
                     ResponseHandler responseHandler, UseScene useScene);
    void OnBtnRequestSmsCodeClick(std::function<void()> start) override;

private:
    engine::Ref<engine::ui::Dropdown> m_ddAreaCode;
    InputAccount m_inputAccount;
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
