/*
 * Checks a phone number and an SMS code, then asks the account service to bind the number to a
 * mail account. The base class holds the shared flow: Init attaches the widgets, a code request
 * delivers the SMS key through KeyHandler, a confirm click runs Checked and Bind, and the reply
 * swaps the dialog for a notice. The regional classes decide how the number is read and how a
 * refusal is told. Callbacks into a controller go through a weak token, because widgets and
 * pending requests can outlive it.
 */
#include "accountui/ui/BindPhoneBase.h"

#include <optional>
#include <utility>

#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/UiUtils.h"
#include "accountui/ui/DialogBindPhone.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/RemindPanelSuccessfulBind.h"
#include "accountui/widgets/ButtonNoGetSMS.h"
#include "accountui/widgets/ButtonRequestSMSCode.h"
#include "accountui/widgets/WidgetReply.h"
#include "accountui/widgets/WidgetTexts.h"
#include "engine/GameObject.h"
#include "engine/text/Text.h"
#include "engine/ui/RectTransform.h"
#include "framework/Secrets.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {

std::string TrimmedText(const engine::Ref<engine::ui::InputField>& input) {
    return input ? std::string(engine::text::Trim(input->Text())) : std::string();
}

// Runs `action` on the controller while it lives.
template <class F>
auto WhileAlive(std::weak_ptr<BindPhoneBase*> self, F action) {
    // The token is a shared pointer, owned by the controller, to the controller's address, so
    // lock() fails once the controller is destroyed. A successful lock keeps just that address
    // alive, not the controller: an action must not touch the controller after a call that may
    // destroy it.
    return [self = std::move(self), action = std::move(action)](auto&&... args) {
        if (auto alive = self.lock()) action(**alive, std::forward<decltype(args)>(args)...);
    };
}

}  // namespace

BindPhoneBase::BindPhoneBase(std::string account, const Controls& c)
    : ifMobile(c.ifMobile),
      smsCodeInputField(c.smsCodeInputField),
      requestSMSCodeButton(c.requestSMSCodeButton),
      confirmButton(c.confirmButton),
      bindAccount(std::move(account)),
      smsKey(UiUtils::SmsKeyPlaceholder()) {}

void BindPhoneBase::Init() {
    if (confirmButton) {
        // Clearing first keeps a repeated Init from stacking listeners, which would send the bind
        // twice for one click.
        confirmButton->onClick.RemoveAllListeners();
        confirmButton->onClick.AddListener(
            WhileAlive(Self(), [](BindPhoneBase& b) { b.OnClickConfirmButton(); }));
    }
    if (requestSMSCodeButton) requestSMSCodeButton->Open();
}

void BindPhoneBase::UnInit() {
    if (confirmButton) confirmButton->onClick.RemoveAllListeners();
    if (requestSMSCodeButton) requestSMSCodeButton->Close();
    if (ifMobile) ifMobile->Text("");
}

std::function<void(const std::string&)> BindPhoneBase::KeyHandler() {
    return WhileAlive(Self(), [](BindPhoneBase& b, const std::string& key) {
        if (!key.empty()) b.smsKey = key;
    });
}

// The tests stop at the first failure, so the player is told one thing at a time: with both inputs
// empty the refusal is NoNumber, and NoCode comes up only once the number has passed.
std::optional<std::string> BindPhoneBase::Checked(const std::string& phone) {
    if (phone.empty()) {
        Refuse(Refusal::NoNumber);
        return std::nullopt;
    }
    if (Utilities::FindAccountType(phone) != OrlanAccountType::Phone) {
        Refuse(Refusal::NotAPhone);
        return std::nullopt;
    }
    std::string code = TrimmedText(smsCodeInputField);
    if (code.empty()) {
        Refuse(Refusal::NoCode);
        return std::nullopt;
    }
    return code;
}

void BindPhoneBase::Bind(const std::string& phone, const std::string& code, const std::string& areaCode) {
    // The key is read at this moment, so the request carries the one stored last, or the
    // placeholder if no code request has delivered any.
    OLImplGS::BindEmailAccountToMobile(
        bindAccount, phone, smsKey, code, areaCode,
        WhileAlive(Self(), [](BindPhoneBase& b, const std::shared_ptr<IOLResult>& result) {
            b.OnBindMobileResponse(result);
        }));
}

void BindPhoneBase::OnBindMobileResponse(const std::shared_ptr<IOLResult>& result) {
    // A missing or refused reply ends here, before any dialog changes, so the player can correct
    // the inputs and confirm again.
    if (!result || !Common::AcceptedReply(*result)) return;
    // Copied before the dialogs change, so the notice does not depend on this controller's member.
    const std::string mobile = bindMobile;
    OLUIManager::OpenDialog<DialogRemind>()->GetPanel<RemindPanelSuccessfulBind>()->Open(mobile);
    // Closing the dialog ends this controller's opening; nothing of it is used after.
    OLUIManager::CloseDialog<DialogBindPhone>();
}

BindPhoneCN::BindPhoneCN(std::string account, const Controls& c, Common::ButtonNoGetSMS* noGetSMS)
    : BindPhoneBase(std::move(account), c), noGetSMSButton(noGetSMS) {
    if (requestSMSCodeButton) {
        // The callback belongs to the get-code button and may run after the other button is gone;
        // the reference then tests false and nothing is opened.
        engine::Ref<Common::ButtonNoGetSMS> noSms(noGetSMS);
        requestSMSCodeButton->Reg(
            c.ifMobile, "", KeyHandler(),
            [noSms] {
                if (noSms) noSms->Open();
            },
            UseScene::Other);
    }
    // Needs both this button and the phone input. The get-code button is passed on even when it is
    // null.
    if (noGetSMS && c.ifMobile) noGetSMS->Reg(c.ifMobile, "", c.requestSMSCodeButton);
    if (c.ifMobile) {
        if (auto* rect = c.ifMobile->GetComponent<engine::ui::RectTransform>()) {
            rect->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal, kMobileWidth);
            rect->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Vertical, kMobileHeight);
        }
    }
}

void BindPhoneCN::Init() {
    BindPhoneBase::Init();
    if (noGetSMSButton) noGetSMSButton->Open();
}

void BindPhoneCN::OnClickConfirmButton() {
    const std::string phone = TrimmedText(ifMobile);
    const std::optional<std::string> code = Checked(phone);
    if (!code) return;
    // Set before the request goes out, because the reply handler reads it for the notice.
    bindMobile = phone;
    Bind(phone, *code, "");
}

void BindPhoneCN::Refuse(Refusal refusal) {
    Common::Toast(refusal == Refusal::NoNumber    ? "请输入手机号"
                  : refusal == Refusal::NotAPhone ? "请输入正确的手机号"
                                                  : "请输入验证码");
}

}  // namespace KVPublic::OlSdk::Plinth::UI

namespace KVPublic::OlSdk::Plinth {

BindPhoneTW::BindPhoneTW(std::string account, const Controls& c, engine::ui::Dropdown* ddAreaCode)
    : BindPhoneBase(std::move(account), c),
      inputAccount(c.ifMobile, ddAreaCode, "", "", UI::Common::InputAccountMode::MobileMode) {
    // Mainland passes a callback here that opens the did-not-get-the-SMS button; this form has no
    // such button and passes none. KeyHandler can be used in the constructor because the base
    // part, with its token, is already built.
    if (requestSMSCodeButton)
        requestSMSCodeButton->Reg(ddAreaCode, c.ifMobile, "", KeyHandler(), nullptr, UI::UseScene::Other);
}

void BindPhoneTW::OnClickConfirmButton() {
    const std::string phone = inputAccount.GetMobile();
    const std::optional<std::string> code = Checked(phone);
    if (!code) return;
    // The notice gets the full account form, while the request below takes the number and the area
    // code as separate values.
    bindMobile = inputAccount.GetAccount();
    Bind(phone, *code, inputAccount.GetAreaCode(true));
}

void BindPhoneTW::Refuse(Refusal refusal) {
    OLImplGS::OccurError(refusal == Refusal::NoNumber    ? "w1001"
                         : refusal == Refusal::NotAPhone ? "w1002"
                                                         : "w3001");
}

}  // namespace KVPublic::OlSdk::Plinth
