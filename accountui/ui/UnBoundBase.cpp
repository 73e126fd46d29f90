/*
 * Drives the unbound panel from button click to follow-up dialog. A next click in the mainland or
 * overseas form validates the input and calls CheckAccountState, whose reply comes back to
 * OnCheckAcctStateResponse together with the Asked record made at the click. That method chooses
 * between registration, login and mail resend, and leaves only the mail registration form to the
 * subclass. The object has to be owned by a shared_ptr before Init, since the listeners and the
 * reply callback reach it through weak_from_this.
 */
#include "accountui/ui/UnBoundBase.h"

#include <charconv>

#include "accounts/olsdk/OLConfig.h"
#include "accounts/plinth/AccountValidator.h"
#include "accounts/plinth/IResult.h"
#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/OrlanLogger.h"
#include "accounts/plinth/TaiwanAreaCodeFacade.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/AccountTexts.h"
#include "accountui/UiUtils.h"
#include "accountui/ui/BindPanelBound.h"
#include "accountui/ui/DialogLoginAndBind.h"
#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/DialogRemindConfirm.h"
#include "accountui/ui/DialogResendMail.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/RegisterPanelMailRegister.h"
#include "accountui/ui/RegisterPanelMailRegisterTW.h"
#include "accountui/ui/RegisterPanelPhoneRegister.h"
#include "accountui/ui/RemindConfirmPanelChangeAccount1.h"
#include "accountui/widgets/AccountPlaceHolder.h"
#include "accountui/widgets/WidgetReply.h"
#include "accountui/widgets/WidgetTexts.h"
#include "engine/GameObject.h"
#include "engine/text/Text.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {

constexpr int64_t kNotRegistered = 10300;

}  // namespace

UnBoundBase::UnBoundBase(const Controls& c)
    : inputAcct(c.inputAcct), btnNext(c.btnNext), btnRegister(c.btnRegister), btnChangeAcct(c.btnChangeAcct) {
    // Each entry points at this object's own Ref members, which stays valid because the class
    // cannot be copied. An empty token means the handler is not attached.
    m_attached = {
        {&btnNext, &UnBoundBase::OnBtnNextClick, std::nullopt},
        {&btnRegister, &UnBoundBase::OnBtnRegisterClick, std::nullopt},
        {&btnChangeAcct, &UnBoundBase::OnBtnChangeAccountClick, std::nullopt},
    };
}

void UnBoundBase::Init() {
    // Taken here and not in the constructor, where no shared_ptr owns the object yet and the weak
    // pointer would be empty, leaving every click without effect.
    const std::weak_ptr<UnBoundBase> self = weak_from_this();
    for (Attached& a : m_attached) {
        engine::ui::Button* button = a.button->get();
        if (!button || a.token) continue;
        // The handler is copied into the closure because the closure outlives the loop's reference
        // to the entry.
        a.token = button->onClick.AddListener([self, handler = a.handler] {
            if (auto controller = self.lock()) ((*controller).*handler)();
        });
    }
}

void UnBoundBase::UnInit() {
    for (Attached& a : m_attached) {
        // Removal by token takes off just the listener added by Init and leaves others on the
        // button. The token is cleared even when the button is gone.
        if (a.token)
            if (engine::ui::Button* button = a.button->get()) button->onClick.RemoveListener(*a.token);
        a.token.reset();
    }
    if (inputAcct) inputAcct->Text("");
}

void UnBoundBase::SetPlaceholder(const std::string& text) {
    if (engine::ui::Text* placeholder = UiUtils::GetPlaceHolderComponent(inputAcct.get()))
        placeholder->SetText(text);
}

std::string UnBoundBase::TrimmedAccount() const {
    // A missing input counts as an empty account, so the validators see "" and no null.
    return inputAcct ? std::string(engine::text::Trim(inputAcct->Text())) : std::string();
}

void UnBoundBase::OnBtnRegisterClick() {
    OLUIManager::OpenDialog<DialogRegist>()->GetPanel<RegisterPanelPhoneRegister>()->Open("", "", true, true,
                                                                                          false);
}

void UnBoundBase::OnBtnChangeAccountClick() {
    // Neither action captures the controller, so both still work if it is replaced while the
    // dialog is open.
    const auto confirm = [] {
        OLUIManager::CloseDialog<DialogRemindConfirm>();
        BindPanelBound::ChangeAccount();
    };
    const auto cancel = [] { OLUIManager::CloseDialog<DialogRemindConfirm>(); };
    OLUIManager::GetDialog<DialogRemindConfirm>()
        ->Open(confirm, cancel, true, AccountTexts::GetLan(kConfirm), AccountTexts::GetLan(kCancel))
        ->OpenPanel<RemindConfirmPanelChangeAccount1>();
}

void UnBoundBase::CheckAccountState(const std::string& account, Asked asked) {
    const std::weak_ptr<UnBoundBase> self = weak_from_this();
    OLImplGS::CheckAccountState(account,
                                [self, asked = std::move(asked)](const std::shared_ptr<IOLResult>& result) {
                                    auto controller = self.lock();
                                    if (controller && result)
                                        controller->OnCheckAcctStateResponse(*result, asked);
                                });
}

int64_t UnBoundBase::ActiveFlag(const IOLResult& result) {
    const Common::WidgetReply reply(result);
    if (!reply.data) return 0;
    auto it = reply.data->find("isactive");
    if (it == reply.data->end()) return 0;
    // A JSON boolean is neither an integer nor a string here, so true also yields 0.
    if (it->is_number_integer()) return it->get<int64_t>();
    if (!it->is_string()) return 0;
    const std::string& text = it->get_ref<const std::string&>();
    int64_t value = 0;
    // The whole text has to be one number that fits: "1" gives 1, while "1x" stops before the x
    // and gives 0, as do "", "+1" and a value too large for int64_t.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : 0;
}

void UnBoundBase::OnCheckAcctStateResponse(const IOLResult& result, const Asked& asked) {
    // Past this check the reply has a code, so it can be dereferenced below.
    const std::optional<Common::WidgetReply> reply = Common::ReadReply(result);
    if (!reply) return;
    // The type comes from the text as typed, not from the form with the area code that UnBoundTw
    // sends to the service.
    const OrlanAccountType type = Utilities::FindAccountType(asked.typed);
    if (*reply->code == kNotRegistered) {
        if (type == OrlanAccountType::Phone) {
            OLUIManager::OpenDialog<DialogRegist>()->GetPanel<RegisterPanelPhoneRegister>()->Open(
                asked.areaCode, asked.typed, true, true, false);
        } else if (type == OrlanAccountType::EMail) {
            const std::string suffix = OLImplGS::MakerMailSuffix();
            // Compares the end of the address, case-sensitively. An empty suffix is ruled out
            // because it would match every address, and the length test keeps the subtraction from
            // wrapping: with a 6-character suffix and a 10-character address the comparison starts
            // at index 4.
            if (!suffix.empty() && asked.typed.size() >= suffix.size() &&
                asked.typed.compare(asked.typed.size() - suffix.size(), suffix.size(), suffix) == 0)
                Common::Toast(kMakerMailUnknown);
            else
                OpenMailRegistration(asked.typed);
        } else {
            OLImplGS::OccurError(reply->Refusal());
        }
    } else if (*reply->code == 0) {
        // A phone number has no activation: it logs in whatever the flag says.
        if (type == OrlanAccountType::Phone || ActiveFlag(result) != 0) {
            auto* dialog = OLUIManager::GetDialog<DialogLoginAndBind>();
            // areaCode holds bare digits, so "886" is passed as "+886". The mainland form stores
            // "" and therefore takes the short overload.
            if (asked.areaCode.empty())
                dialog->Open(asked.typed);
            else
                dialog->Open("+" + asked.areaCode, asked.typed);
        } else {
            OLUIManager::GetDialog<DialogResendMail>()->Open(asked.typed);
            Common::Toast(kNotActivated);
        }
    } else {
        OLImplGS::OccurError(reply->Refusal());
    }
}

// ---- Mainland

void UnBoundCn::Init() {
    UnBoundBase::Init();
    SetPlaceholder(PlaceHolder::AccountPlaceHolderFactory::Build<PlaceHolder::AccountPlaceHolderCN>()
                       ->GetDialogUnBindContent());
}

void UnBoundCn::OnBtnNextClick() {
    const std::string account = TrimmedAccount();
    if (!AccountValidatorBuilder::Build<AccountValidatorCN>()->Validate(account)) return;
    // The text sent and the text later judged are the same here; the empty area code keeps the
    // login dialog free of a prefix.
    CheckAccountState(account, {account, ""});
}

void UnBoundCn::OpenMailRegistration(const std::string& typed) {
    OLUIManager::OpenDialog<DialogRegist>()->GetPanel<RegisterPanelMailRegister>()->Open(typed, true, false,
                                                                                         false);
}

// ---- Overseas

UnBoundTw::UnBoundTw(const Controls& controls, engine::ui::Dropdown* dropdown)
    : UnBoundBase(controls),
      ddAreaCode(dropdown),
      inputAccount(controls.inputAcct, dropdown, "", "", Common::InputAccountMode::AccountMode) {}

void UnBoundTw::Init() {
    UnBoundBase::Init();
    SetPlaceholder(PlaceHolder::AccountPlaceHolderFactory::Build<PlaceHolder::AccountPlaceHolder_TW>()
                       ->GetDialogUnBindContent());
}

void UnBoundTw::OnBtnNextClick() {
    const std::string account = TrimmedAccount();
    auto validator = AccountValidatorBuilder::Build<AccountValidatorTW>();
    engine::ui::Dropdown* dropdown = ddAreaCode.get();
    // The caption counts only while the dropdown is alive, active in the hierarchy and has a
    // caption label. Otherwise the account is validated alone and no area code is kept.
    const bool shown = dropdown && dropdown->Owner().ActiveInHierarchy() && dropdown->captionText;
    const std::string caption = shown ? dropdown->captionText->GetText() : std::string();
    const bool valid = shown ? validator->Validate(caption, account) : validator->Validate(account);
    // Two forms travel on from here: for "912345678" under area code 886 the service is asked
    // about "0886912345678", while Asked keeps "912345678" and "886" for the dialogs.
    const std::string asked = inputAccount.GetAccount();
    OrlanLogger::Log("Bind account: " + Utilities::EncodeOrlanAccount(asked));
    if (!valid) return;
    // A caption without a known area code becomes "", which the reply handler treats like a hidden
    // dropdown.
    const std::string areaCode = shown ? TaiwanAreaCodeFacade::TryGetAreaCode(caption).value_or("") : "";
    CheckAccountState(asked, {account, areaCode});
}

void UnBoundTw::OpenMailRegistration(const std::string& typed) {
    OLUIManager::OpenDialog<DialogRegist>()->GetPanel<RegisterPanelMailRegisterTW>()->Open(typed, true, true,
                                                                                           false);
}

}  // namespace KVPublic::OlSdk::Plinth::UI
