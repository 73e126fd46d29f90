/*
 * Takes a player from a typed phone number and SMS code to the second registration panel. The Next
 * handler of each variant checks the input, stores the code and calls CheckSms; an accepted code
 * leads to CheckAccountState, which opens the panel in DialogRegist. The base holds the shared
 * controls and both requests, while the variants differ in their input checks, their mail panel
 * and the key the code is checked under. Requests answer through callbacks that hold the
 * controller weakly, so an answer for a controller already released does nothing.
 */
#include "accountui/ui/PhoneRegisterBase.h"

#include "accounts/plinth/AccountValidator.h"
#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/TaiwanAreaCodeFacade.h"
#include "accounts/plinth/UseScene.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/RegisterPanelMailRegister.h"
#include "accountui/ui/RegisterPanelMailRegisterTW.h"
#include "accountui/ui/RegisterPanelPhoneRegister2.h"
#include "accountui/widgets/WidgetReply.h"
#include "engine/GameObject.h"
#include "engine/text/Text.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {
// The one reply code with which CheckAccountState goes on to registration.
constexpr int64_t kNoSuchAccount = 10300;
}

PhoneRegisterBase::PhoneRegisterBase(const Controls& c)
    : ifPhoneNumber(c.ifPhoneNumber),
      ifSMSCode(c.ifSMSCode),
      btnRequestSMSCode(c.btnRequestSMSCode),
      btnMailRegister(c.btnMailRegister),
      btnNext(c.btnNext) {}

void PhoneRegisterBase::Init() {
    // This needs an owning shared_ptr, which does not exist yet during construction, so the
    // listeners are attached here and not in the constructor. Without such an owner every lock
    // fails and the buttons do nothing.
    std::weak_ptr<PhoneRegisterBase> self = weak_from_this();
    if (engine::ui::Button* b = btnMailRegister.get()) {
        // Clearing first keeps a repeated Init from handling one click twice; it also drops
        // listeners that others put on the button.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([self] {
            if (auto c = self.lock()) c->OnClickButtonRegMailAccount();
        });
    }
    if (engine::ui::Button* b = btnNext.get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([self] {
            if (auto c = self.lock()) c->OnClickButtonNext();
        });
    }
}

void PhoneRegisterBase::Open() {
    if (Common::ButtonRequestSMSCode* b = btnRequestSMSCode.get()) b->Open();
}

// The area code is left to the overseas override. The flags are stored because they are needed
// only later, when the mail panel or the second registration panel is opened.
void PhoneRegisterBase::Open(const std::string& areaCode, const std::string& number, const Flags& f) {
    (void)areaCode;
    flags = f;
    if (engine::ui::InputField* field = ifPhoneNumber.get()) field->Text(number);
    Open();
}

// Without clearInput this overload leaves the typed number and code in their fields.
void PhoneRegisterBase::Close(bool clearInput) {
    Close();
    if (!clearInput) return;
    if (engine::ui::InputField* field = ifPhoneNumber.get()) field->Text("");
    if (engine::ui::InputField* field = ifSMSCode.get()) field->Text("");
}

// Returns the text exactly as typed, surrounding spaces included, unlike Trimmed; a field that is
// gone reads as empty.
std::string PhoneRegisterBase::GetPhoneNumber() const {
    engine::ui::InputField* field = ifPhoneNumber.get();
    return field ? field->Text() : std::string();
}

std::string PhoneRegisterBase::Trimmed(const engine::Ref<engine::ui::InputField>& input) {
    engine::ui::InputField* field = input.get();
    return field ? std::string(engine::text::Trim(field->Text())) : std::string();
}

// Reports an empty code itself, so callers just stop when they get nullopt.
std::optional<std::string> PhoneRegisterBase::TypedCode() {
    std::string code = Trimmed(ifSMSCode);
    if (code.empty()) {
        OLImplGS::OccurError("w3001");
        return std::nullopt;
    }
    return code;
}

// Sends the stored smsCode, so callers must set it first. The accepted step receives the
// controller as an argument and needs no pointer of its own; the lock keeps the controller alive
// while that step runs.
void PhoneRegisterBase::CheckSms(const std::string& key, std::function<void(PhoneRegisterBase&)> accepted) {
    std::weak_ptr<PhoneRegisterBase> self = weak_from_this();
    OLImplGS::CheckSms(key, smsCode,
                       [self, accepted = std::move(accepted)](const std::shared_ptr<IOLResult>& result) {
                           auto controller = self.lock();
                           if (!controller || !result) return;
                           if (Common::AcceptedReply(*result)) accepted(*controller);
                       });
}

void PhoneRegisterBase::CheckAccountState(const std::string& account) {
    // Kept for the answer, which hands it to the registration panel.
    regAccount = account;
    std::weak_ptr<PhoneRegisterBase> self = weak_from_this();
    OLImplGS::CheckAccountState(account, [self](const std::shared_ptr<IOLResult>& result) {
        auto controller = self.lock();
        if (!controller || !result) return;
        std::optional<Common::WidgetReply> reply = Common::ReadReply(*result);
        if (!reply) return;
        // Success is the unwanted case here: 0 is reported as d10303, 10300 goes on to
        // registration, and another code, say 10301, is reported with the reply's own refusal.
        if (*reply->code == 0) {
            OLImplGS::OccurError("d10303");
            return;
        }
        if (*reply->code != kNoSuchAccount) {
            OLImplGS::OccurError(reply->Refusal());
            return;
        }
        const Flags& f = controller->flags;
        DialogRegist* dialog = OLUIManager::GetDialog<DialogRegist>();
        dialog->Open(true, true, false);
        dialog->GetPanel<RegisterPanelPhoneRegister2>()->Open(
            controller->regAccount, controller->smsCode, f.regAndBind, f.normalBack, f.isOpenedByDialogLogin);
    });
}

// ---- Mainland

PhoneRegisterCn::PhoneRegisterCn(const Controls& controls, Common::ButtonNoGetSMS* noGetSMS)
    : PhoneRegisterBase(controls), btnNoGetSMS(noGetSMS) {
    if (engine::ui::InputField* field = ifPhoneNumber.get()) field->Owner().SetActive(true);
    // The two buttons refer to each other: this one gets a callback that reveals the other, which
    // in turn receives this one below. The callback captures only a button handle and not the
    // controller, so it can be set up in the constructor.
    if (Common::ButtonRequestSMSCode* b = btnRequestSMSCode.get())
        b->Reg(
            ifPhoneNumber.get(), "", nullptr,
            [noSms = btnNoGetSMS] {
                if (Common::ButtonNoGetSMS* n = noSms.get()) n->Owner().SetActive(true);
            },
            UseScene::Other);
    if (Common::ButtonNoGetSMS* n = btnNoGetSMS.get())
        n->Reg(ifPhoneNumber.get(), "", btnRequestSMSCode.get());
}

void PhoneRegisterCn::OnClickButtonRegMailAccount() {
    OLUIManager::GetDialog<DialogRegist>()->GetPanel<RegisterPanelMailRegister>()->Open();
}

void PhoneRegisterCn::OnClickButtonNext() {
    // The checks run in a fixed order, each with its own error: empty number w1001, not a phone
    // number w1002, empty code w3001. The stored number, key and code change only after all three
    // have passed.
    const std::string account = Trimmed(ifPhoneNumber);
    if (account.empty()) {
        OLImplGS::OccurError("w1001");
        return;
    }
    if (Utilities::FindAccountType(account) != OrlanAccountType::Phone) {
        OLImplGS::OccurError("w1002");
        return;
    }
    std::optional<std::string> code = TypedCode();
    if (!code) return;
    mobile = account;
    // The mainland step keeps no key: the service files the code under the number.
    smsKey = mobile;
    smsCode = *code;
    // The number is captured by value, since another press of Next may change mobile before the
    // answer arrives.
    CheckSms(smsKey, [number = mobile](PhoneRegisterBase& c) {
        if (AccountValidatorBuilder::Build<AccountValidatorTW>()->Validate(number))
            c.CheckAccountState(number);
    });
}

// ---- Overseas

PhoneRegisterTw::PhoneRegisterTw(const Controls& controls, engine::ui::Dropdown* dropdown)
    : PhoneRegisterBase(controls), ddAreaCode(dropdown) {}

void PhoneRegisterTw::Init() {
    PhoneRegisterBase::Init();
    std::weak_ptr<PhoneRegisterBase> self = weak_from_this();
    if (Common::ButtonRequestSMSCode* b = btnRequestSMSCode.get())
        b->Reg(
            ddAreaCode.get(), ifPhoneNumber.get(), "",
            [self](const std::string& key) {
                // The cast holds because the weak pointer was taken from this very
                // PhoneRegisterTw.
                if (auto c = self.lock()) static_cast<PhoneRegisterTw&>(*c).smsKey = key;
            },
            nullptr, UseScene::Reg_Acct);
    // Made here and not in the constructor, so until Init has run a press of Next finds no
    // inputAccount and ends in w1001.
    inputAccount = std::make_unique<Common::InputAccount>(ifPhoneNumber.get(), ddAreaCode.get(), "", "",
                                                          Common::InputAccountMode::MobileMode);
    // A key belongs to the number and the area code it was issued for.
    auto forget = [self] {
        if (auto c = self.lock()) static_cast<PhoneRegisterTw&>(*c).smsKey.clear();
    };
    if (engine::ui::InputField* field = ifPhoneNumber.get())
        field->onValueChanged.AddListener([forget](const std::string&) { forget(); });
    if (engine::ui::Dropdown* dd = ddAreaCode.get())
        dd->onValueChanged.AddListener([forget](int) { forget(); });
}

void PhoneRegisterTw::Open(const std::string& areaCode, const std::string& number, const Flags& f) {
    PhoneRegisterBase::Open(areaCode, number, f);
    // Showing the dropdown has an effect beyond looks: OnClickButtonNext includes the area code in
    // its validation only while the dropdown is active in the hierarchy.
    if (engine::ui::Dropdown* dd = ddAreaCode.get()) {
        TaiwanAreaCodeFacade::SetDropdownValueByAreaCode(*dd, areaCode);
        TaiwanAreaCodeFacade::SetDropdownActive(*dd, true);
    }
    if (engine::ui::InputField* field = ifPhoneNumber.get()) field->Text(number);
}

void PhoneRegisterTw::OnClickButtonRegMailAccount() {
    OLUIManager::GetDialog<DialogRegist>()->GetPanel<RegisterPanelMailRegisterTW>()->Open(
        "", flags.regAndBind, flags.normalBack, flags.isOpenedByDialogLogin);
}

void PhoneRegisterTw::OnClickButtonNext() {
    // A missing inputAccount gives an empty number and returns below, which is why the later lines
    // use it without a test.
    const std::string number = inputAccount ? inputAccount->GetMobile() : std::string();
    if (number.empty()) {
        OLImplGS::OccurError("w1001");
        return;
    }
    if (!inputAccount->ValidateMobile()) {
        OLImplGS::OccurError("w1002");
        return;
    }
    std::optional<std::string> code = TypedCode();
    if (!code) return;
    mobile = number;
    smsCode = *code;
    // Two forms are kept: number is what gets validated, while account goes to the account check
    // and can stand in for the key.
    const std::string account = inputAccount->GetAccount();
    engine::ui::Dropdown* dd = ddAreaCode.get();
    const bool withCode = dd && dd->Owner().ActiveInHierarchy();
    // Read now and captured by value, so the validation after the answer uses the area code that
    // was selected at the press.
    const std::string caption = withCode && dd->captionText ? dd->captionText->GetText() : std::string();
    // The key is empty when none was received or when the number or area code changed afterwards;
    // the code is then checked under the account instead.
    CheckSms(smsKey.empty() ? account : smsKey, [number, account, withCode, caption](PhoneRegisterBase& c) {
        auto validator = AccountValidatorBuilder::Build<AccountValidatorTW>();
        if (!(withCode ? validator->Validate(caption, number) : validator->Validate(number))) return;
        c.CheckAccountState(account);
    });
}

}  // namespace KVPublic::OlSdk::Plinth::UI
