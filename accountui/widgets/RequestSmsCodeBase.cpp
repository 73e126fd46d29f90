/*
 * Checks the number a player entered, turns it into the form the service expects and requests an
 * SMS code for it. The two derived classes differ in their checks and notices, and both end in the
 * shared Request, which handles the reply. The cooldown callback travels from the click through
 * Request and runs only once the service has accepted, so a refused number can be retried at once.
 */
#include "accountui/widgets/RequestSmsCodeBase.h"

#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/TaiwanAreaCodeFacade.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/widgets/WidgetReply.h"
#include "accountui/widgets/WidgetTexts.h"
#include "engine/text/Text.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

RequestSmsCodeBase::RequestSmsCodeBase(engine::Component* owner, std::string defalultMobileWithoutAreaCode,
                                       ResponseHandler responseHandler, UseScene useScene)
    : m_owner(owner),
      m_defalultMobileWithoutAreaCode(std::move(defalultMobileWithoutAreaCode)),
      m_responseHandler(std::move(responseHandler)),
      m_useScene(useScene) {}

// The known number is never compared in the clear: its masked form is matched against the field's
// text. An empty mask is no match, otherwise an empty number would count as the known one.
bool RequestSmsCodeBase::ShowsKnownNumber(const std::string& number) const {
    const std::string masked = Utilities::EncodeOrlanAccount(m_defalultMobileWithoutAreaCode);
    return !masked.empty() && masked == number;
}

void RequestSmsCodeBase::Request(const std::string& phone, std::function<void()> start,
                                 std::function<void()> accepted) {
    // The callback captures copies of the owner reference and the handler instead of this, so it
    // does not depend on the rules object still existing when the reply arrives.
    OLImplGS::RequestSMSCode(phone, m_useScene,
                             [owner = m_owner, handler = m_responseHandler, start = std::move(start),
                              accepted = std::move(accepted)](const std::shared_ptr<IOLResult>& result) {
                                 if (!owner.get()) return;
                                 std::optional<WidgetReply> reply = AcceptedReply(*result);
                                 if (!reply) return;
                                 // The key is handed over before the cooldown and the notice, so
                                 // it is already stored with the handler when either of them runs.
                                 if (handler) handler(reply->Text("smskey"));
                                 if (start) start();
                                 if (accepted) accepted();
                             });
}

RequestSmsCodeCN::RequestSmsCodeCN(engine::Component* owner, engine::ui::InputField* ifMobile,
                                   std::string defalutMobile, ResponseHandler responseHandler,
                                   UseScene useScene)
    : RequestSmsCodeBase(owner, std::move(defalutMobile), std::move(responseHandler), useScene),
      m_ifMobile(ifMobile) {}

void RequestSmsCodeCN::OnBtnRequestSmsCodeClick(std::function<void()> start) {
    engine::ui::InputField* field = m_ifMobile.get();
    const std::string number = field ? std::string(engine::text::Trim(field->Text())) : std::string();
    if (number.empty()) {
        Toast("请输入手机号");
        return;
    }
    std::string phone;
    // The masked text is tested first because it stands for the stored number and need not pass as
    // a phone number itself.
    if (ShowsKnownNumber(number))
        phone = m_defalultMobileWithoutAreaCode;
    else if (Utilities::FindAccountType(number) == OrlanAccountType::Phone)
        phone = number;
    else {
        Toast("请输入正确的手机号");
        return;
    }
    Request(phone, std::move(start), [] { Toast("短信已发送成功, 请注意查收"); });
}

RequestSmsCodeTW::RequestSmsCodeTW(engine::Component* owner, engine::ui::Dropdown* ddAreaCode,
                                   engine::ui::InputField* ifMobile,
                                   std::string defalultMobileWithoutAreaCode, ResponseHandler responseHandler,
                                   UseScene useScene)
    : RequestSmsCodeBase(owner, std::move(defalultMobileWithoutAreaCode), std::move(responseHandler),
                         useScene),
      m_ddAreaCode(ddAreaCode),
      m_inputAccount(ifMobile, ddAreaCode, "", "", InputAccountMode::MobileMode) {}

void RequestSmsCodeTW::OnBtnRequestSmsCodeClick(std::function<void()> start) {
    std::string mobile = m_inputAccount.GetMobile();
    if (mobile.empty()) {
        OLImplGS::OccurError("w1001");
        return;
    }
    // After this step mobile holds a real number on both paths, so the area-code rules below apply
    // to the known number as well.
    if (ShowsKnownNumber(mobile))
        mobile = m_defalultMobileWithoutAreaCode;
    else if (!m_inputAccount.ValidateMobile()) {
        OLImplGS::OccurError("w1002");
        return;
    }
    engine::ui::Dropdown* dd = m_ddAreaCode.get();
    // The area code comes from the caption the dropdown displays, not from its selected index; a
    // missing dropdown or caption gives an empty text.
    const std::string caption =
        dd && dd->captionText ? std::string(engine::text::Trim(dd->captionText->GetText())) : std::string();
    // A caption without a known code leaves the number without a prefix. With code 852, 51234567
    // becomes 085251234567; with 86 it stays bare but must pass the mainland check.
    if (const std::optional<std::string> code = TaiwanAreaCodeFacade::TryGetAreaCode(caption)) {
        if (*code != "86") {
            mobile = InputAccount::PadAreaCode(*code) + mobile;
        } else if (!Utilities::ValidateMobileCN(mobile)) {
            OLImplGS::OccurError("w1002");
            return;
        }
    }
    Request(mobile, std::move(start), [] { OLImplGS::OccurError("w3002"); });
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
