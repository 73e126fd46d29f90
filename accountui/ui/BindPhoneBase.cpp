#include "accountui/ui/BindPhoneBase.h"

#include <utility>

#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/Utilities.h"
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
      smsKey(VAvivozozo::Secrets::Find(kSmsKeyPlaceholderSetting).value_or(kDefaultSmsKeyPlaceholder)) {}

void BindPhoneBase::Init() {
    if (confirmButton) {
        confirmButton->onClick.RemoveAllListeners();
        confirmButton->onClick.AddListener(WhileAlive(Self(), [](BindPhoneBase& b) { b.OnClickConfirmButton(); }));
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

std::string BindPhoneBase::SmsCode() const {
    return TrimmedText(smsCodeInputField);
}

void BindPhoneBase::Bind(const std::string& phone, const std::string& code, const std::string& areaCode) {
    OLImplGS::BindEmailAccountToMobile(
        bindAccount, phone, smsKey, code, areaCode,
        WhileAlive(Self(), [](BindPhoneBase& b, const std::shared_ptr<IOLResult>& result) {
            b.OnBindMobileResponse(result);
        }));
}

void BindPhoneBase::OnBindMobileResponse(const std::shared_ptr<IOLResult>& result) {
    if (!result || !Common::AcceptedReply(*result)) return;
    const std::string mobile = bindMobile;
    OLUIManager::OpenDialog<DialogRemind>()->GetPanel<RemindPanelSuccessfulBind>()->Open(mobile);
    // Closing the dialog ends this controller's opening; nothing of it is used after.
    OLUIManager::CloseDialog<DialogBindPhone>();
}

BindPhoneCN::BindPhoneCN(std::string account, const Controls& c, Common::ButtonNoGetSMS* noGetSMS)
    : BindPhoneBase(std::move(account), c), noGetSMSButton(noGetSMS) {
    if (requestSMSCodeButton) {
        engine::Ref<Common::ButtonNoGetSMS> noSms(noGetSMS);
        requestSMSCodeButton->Reg(
            c.ifMobile, "", KeyHandler(),
            [noSms] {
                if (noSms) noSms->Open();
            },
            UseScene::Other);
    }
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
    if (phone.empty()) {
        Common::Toast("请输入手机号");
        return;
    }
    if (Utilities::FindAccountType(phone) != OrlanAccountType::Phone) {
        Common::Toast("请输入正确的手机号");
        return;
    }
    const std::string code = SmsCode();
    if (code.empty()) {
        Common::Toast("请输入验证码");
        return;
    }
    bindMobile = phone;
    Bind(phone, code, "");
}

}  // namespace KVPublic::OlSdk::Plinth::UI

namespace KVPublic::OlSdk::Plinth {

BindPhoneTW::BindPhoneTW(std::string account, const Controls& c, engine::ui::Dropdown* ddAreaCode)
    : BindPhoneBase(std::move(account), c),
      inputAccount(c.ifMobile, ddAreaCode, "", "", UI::Common::InputAccountMode::MobileMode) {
    if (requestSMSCodeButton)
        requestSMSCodeButton->Reg(ddAreaCode, c.ifMobile, "", KeyHandler(), nullptr, UI::UseScene::Other);
}

void BindPhoneTW::OnClickConfirmButton() {
    const std::string phone = inputAccount.GetMobile();
    if (phone.empty()) {
        OLImplGS::OccurError("w1001");
        return;
    }
    if (Utilities::FindAccountType(phone) != OrlanAccountType::Phone) {
        OLImplGS::OccurError("w1002");
        return;
    }
    const std::string code = SmsCode();
    if (code.empty()) {
        OLImplGS::OccurError("w3001");
        return;
    }
    bindMobile = inputAccount.GetAccount();
    Bind(phone, code, inputAccount.GetAreaCode(true));
}

}  // namespace KVPublic::OlSdk::Plinth
