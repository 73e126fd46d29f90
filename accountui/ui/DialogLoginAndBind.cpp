/*
 * Shows the password step for an account that is already known. Both Open forms follow one path:
 * show the dialog, hide the labels, build a controller, then pass it the account. They differ only
 * in whether an area code goes along.
 */
#include "accountui/ui/DialogLoginAndBind.h"

#include "engine/GameObject.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {

constexpr const char* kAccountLabel = "PanelLoginAndBind/TextOrlanAccountTW";
constexpr const char* kAreaCodeLabel = "PanelLoginAndBind/TextOrlanAccountTW/TextAreaCodeTW";

template <class T>
T* At(const engine::GameObject& dialog, const char* path) {
    engine::GameObject* o = dialog.Find(path);
    return o ? o->GetComponent<T>() : nullptr;
}

}  // namespace

void DialogLoginAndBind::OnCreate() {
    HideLabels();
}

void DialogLoginAndBind::HideLabels() {
    // The area-code label is a child of the account label, so it is switched off on its own too;
    // otherwise showing the account label would bring it back.
    for (const char* path : {kAccountLabel, kAreaCodeLabel})
        if (engine::GameObject* o = Owner().Find(path)) o->SetActive(false);
}

// The returned reference is valid until the next Build, which destroys the controller it refers
// to.
LoginAndBindBase& DialogLoginAndBind::Build() {
    LoginAndBindBase::Controls c;
    c.areaCode = At<engine::ui::Text>(Owner(), kAreaCodeLabel);
    c.mobile = At<engine::ui::Text>(Owner(), kAccountLabel);
    c.ifPassword = At<engine::ui::InputField>(Owner(), "PanelLoginAndBind/InputFieldPassword");
    c.btnLoginAndBind = At<engine::ui::Button>(Owner(), "PanelLoginAndBind/ButtonLoginAndBind");
    c.btnFindPassword = At<engine::ui::Button>(Owner(), "PanelLoginAndBind/ButtonResetPassword");
    c.btnBack = At<engine::ui::Button>(Owner(), "PanelLoginAndBind/ButtonBack");
    c.btnClose = At<engine::ui::Button>(Owner(), "PanelLoginAndBind/ButtonClose");
    // The new controller takes the buttons over before the previous one goes.
    auto controller = std::make_unique<LoginAndBindTW>(c);
    m_loginAndBindBase = std::move(controller);
    return *m_loginAndBindBase;
}

void DialogLoginAndBind::Open(const std::string& acct) {
    DialogBase::Open();
    // Hiding comes before the controller opens, so any label it shows for this account stays
    // visible.
    HideLabels();
    Build().Open(acct);
}

void DialogLoginAndBind::Open(const std::string& areaCode, const std::string& phone) {
    DialogBase::Open();
    HideLabels();
    Build().Open(areaCode, phone);
}

void DialogLoginAndBind::Close() {
    DialogBase::Close();
    if (m_loginAndBindBase) m_loginAndBindBase->Close();
    // Done after the controller's Close, so the labels end up hidden whatever state it left them
    // in.
    HideLabels();
}

}  // namespace KVPublic::OlSdk::Plinth::UI
