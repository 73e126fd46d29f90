/*
 * Registers a mail account on overseas builds in one step, either alone or together with binding
 * it to the current mobile account. Both register buttons run OnClickButtonReg, and the
 * m_regAndBind flag kept by Open decides which way it goes. The combined way asks for confirmation
 * and continues in SignUpAndBind; the plain way signs up directly and ends in
 * OnSignUpEmailResponse. The captcha takes part only while it is showing, and a refused plain
 * sign-up can give it a new picture.
 */
#include "accountui/ui/RegisterPanelMailRegisterTW.h"

#include "accounts/plinth/OLImplGS.h"
#include "accountui/AccountTexts.h"
#include "accountui/ui/DialogControls.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/DialogRemindConfirm.h"
#include "accountui/ui/DialogService.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/RegisterPanelMailRegister.h"
#include "accountui/ui/RemindConfirmPanelRegAndBind.h"
#include "accountui/ui/RemindPanelRegisterSuccessfullyEmailWithoutActive.h"
#include "accountui/ui/RemindPanelSuccessfulBind.h"
#include "accountui/widgets/ButtonViewPassword.h"
#include "accountui/widgets/PanelCaptcha.h"
#include "accountui/widgets/WidgetReply.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/text/Text.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI {

engine::ui::InputField* RegisterPanelMailRegisterTW::Input(const char* name) const {
    return ControlAt<engine::ui::InputField>(Owner(), name);
}

// Null when the object or its component is absent, so each caller tests the result and the panel
// works without a captcha.
Common::PanelCaptcha* RegisterPanelMailRegisterTW::Captcha() const {
    engine::GameObject* o = Owner().Find("PanelVerificationCode");
    return o ? o->GetComponent<Common::PanelCaptcha>() : nullptr;
}

bool RegisterPanelMailRegisterTW::NeedImgCode() const {
    Common::PanelCaptcha* captcha = Captcha();
    // ActiveInHierarchy also requires every parent to be active, so a captcha inside a hidden
    // panel does not count as showing.
    return captcha && captcha->Owner().ActiveInHierarchy();
}

void RegisterPanelMailRegisterTW::Open(const std::string& regAcct, bool regAndBind, bool normalBack,
                                       bool isOpenedByDialogLogin) {
    PanelBase::Open();
    if (!m_setUp) SetUp();
    m_regAndBind = regAndBind;
    m_normalBack = normalBack;
    m_isOpenedByDialogLogin = isOpenedByDialogLogin;
    DialogRegist::mode = DialogRegist::Mode::Level2;
    // This line and the next use opposite values, so exactly one of the two register buttons is
    // switched on.
    ControlAt<engine::ui::Button>(Owner(), "ButtonRegister")->Owner().SetActive(!regAndBind);
    ControlAt<engine::ui::Button>(Owner(), "ButtonRegisterAndBind")->Owner().SetActive(regAndBind);
    // An empty regAcct leaves the input alone, so an address kept by Close(false) is still there
    // on reopening.
    if (!regAcct.empty()) Input("InputFieldMailBox")->Text(regAcct);
}

void RegisterPanelMailRegisterTW::Close() {
    Close(true);
}

void RegisterPanelMailRegisterTW::Close(bool clearInput) {
    // The class name is needed: a plain Close() would reach the override above, which calls
    // Close(true), and the two would call each other without end.
    PanelBase::Close();
    // Closed even when the inputs are kept, so the captcha does not carry over to the next
    // opening.
    if (Common::PanelCaptcha* captcha = Captcha()) captcha->Close();
    if (!clearInput) return;
    EmptyInputs(Owner(), {"InputFieldMailBox", "InputFieldPassword1"});
}

void RegisterPanelMailRegisterTW::SetUp() {
    m_setUp = true;
    engine::Ref<RegisterPanelMailRegisterTW> self(this);
    engine::ui::Button* terms = ControlAt<engine::ui::Button>(Owner(), "ButtonTerms");
    terms->onClick.RemoveAllListeners();
    terms->onClick.AddListener([self] {
        if (RegisterPanelMailRegisterTW* p = self.get()) p->OnClickButtonTerms();
    });
    engine::GameObject* view = Owner().Find("ButtonViewPassword1");
    if (auto* viewPassword = view ? view->GetComponent<Common::ButtonViewPassword>() : nullptr)
        viewPassword->Reg(*Input("InputFieldPassword1"));
    // One handler serves both buttons because it reads m_regAndBind at the click, not the button's
    // name.
    for (const char* name : {"ButtonRegister", "ButtonRegisterAndBind"}) {
        engine::ui::Button* button = ControlAt<engine::ui::Button>(Owner(), name);
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([self] {
            if (RegisterPanelMailRegisterTW* p = self.get()) p->OnClickButtonReg();
        });
    }
}

void RegisterPanelMailRegisterTW::OnClickButtonTerms() {
    DialogService::OpenTermsPage(true);
}

void RegisterPanelMailRegisterTW::OnClickButtonReg() {
    const std::string account(engine::text::Trim(Input("InputFieldMailBox")->Text()));
    const std::string password(engine::text::Trim(Input("InputFieldPassword1")->Text()));
    Common::PanelCaptcha* captcha = Captcha();
    // Without a captcha the code is "", which passes the check below because NeedImgCode is then
    // false.
    const std::string imgCode = captcha ? captcha->InputImgCode() : std::string();
    if (!RegisterPanelMailRegister::ValidateNewAccount(account, password)) return;
    if (NeedImgCode() && imgCode.empty()) {
        OLImplGS::OccurError("w3001");
        return;
    }
    if (RegisterPanelMailRegister::RefuseMakerMail(account)) return;
    engine::Ref<RegisterPanelMailRegisterTW> self(this);
    if (m_regAndBind) {
        // Serves as the cancel action and as the first step of confirming. It captures nothing, so
        // the question closes even if the panel has gone.
        auto close = [] { OLUIManager::GetDialog<DialogRemindConfirm>()->Close(); };
        OLUIManager::GetDialog<DialogRemindConfirm>()
            ->Open(
                [self, close, account, password] {
                    // The question closes before the request starts, so it is not left over the
                    // panel if the sign-up is refused.
                    close();
                    if (RegisterPanelMailRegisterTW* p = self.get()) p->SignUpAndBind(account, password);
                },
                close, false, AccountTexts::GetLan("确认正确"), AccountTexts::GetLan("输入有误"))
            ->GetPanel<RemindConfirmPanelRegAndBind>()
            ->Open(account);
        return;
    }
    // Identifies the picture that the typed code answers, so the two are sent together.
    const std::string imgCodeKey = captcha ? captcha->ImgCodeKey() : std::string();
    OLImplGS::SignUp(false, account, password, imgCode, imgCodeKey, "", "",
                     [self, account, password](const std::shared_ptr<IOLResult>& result) {
                         RegisterPanelMailRegisterTW* p = self.get();
                         if (!p) return;
                         std::optional<Common::WidgetReply> reply = Common::ReadReply(*result);
                         if (reply) p->OnSignUpEmailResponse(account, password, *reply->code, reply->data);
                     });
}

void RegisterPanelMailRegisterTW::SignUpAndBind(const std::string& account, const std::string& password) {
    // Captures the address alone, not the panel, so the closing steps run even if the panel has
    // gone by then.
    OLImplGS::SignUpAndBindMail(account, password, [account](const std::shared_ptr<IOLResult>&) {
        // Has to come first: run later, it would also close the management dialog and the notice
        // opened below.
        OLUIManager::CloseAllDialog();
        OLUIManager::OpenManageDialogDefault();
        OLUIManager::OpenDialog<DialogRemind>()->GetPanel<RemindPanelSuccessfulBind>()->Open(account);
    });
}

void RegisterPanelMailRegisterTW::OnSignUpEmailResponse(const std::string& account,
                                                        const std::string& password, int64_t code,
                                                        const engine::Json* data) {
    if (code != 0) {
        // Handled before the error is raised, so the captcha is already up to date when the
        // message appears. data belongs to the reply being processed and is not kept here.
        if (Common::PanelCaptcha* captcha = Captcha()) captcha->SetImgCode(data);
        OLImplGS::OccurError("d" + std::to_string(code));
        return;
    }
    // The notice gets the address and password captured at the click, so edits made during the
    // request do not change them.
    OLUIManager::OpenDialog<DialogRemind>()
        ->GetPanel<RemindPanelRegisterSuccessfullyEmailWithoutActive>()
        ->Open(account, password, m_isOpenedByDialogLogin);
    OLUIManager::CloseDialog<DialogRegist>();
}

}  // namespace KVPublic::OlSdk::Plinth::UI
