/*
 * Builds a controller for each opening from whatever controls the template has, then lets it run
 * the account switch. Lookups give null for what is missing, and the null is passed on to the
 * controller. The build variant is read at each opening, so a changed setting takes effect at the
 * next one.
 */
#include "accountui/ui/DialogChangeAccount.h"

#include <string>

#include "accounts/olsdk/OLConfig.h"
#include "engine/GameObject.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {

template <class T>
T* At(const engine::GameObject& dialog, const char* path) {
    // Null covers both a missing object and an object without a T component.
    engine::GameObject* o = dialog.Find(std::string("PanelChangeAccount/") + path);
    return o ? o->GetComponent<T>() : nullptr;
}

}  // namespace

void DialogChangeAccount::Open() {
    DialogBase::Open();
    auto* dropdown = At<engine::ui::Dropdown>(Owner(), "ImageInputBg/DropdownAreaCode");
    if (dropdown) dropdown->Owner().SetActive(false);
    // Fields not assigned below keep their null defaults, as both clear-input buttons do.
    ChangeAccountBase::Controls c;
    c.ifAccount = At<engine::ui::InputField>(Owner(), "ImageInputBg/InputFieldAccount");
    c.ifPassword = At<engine::ui::InputField>(Owner(), "InputFieldPassword");
    c.btnConfirm = At<engine::ui::Button>(Owner(), "ButtonConfirm");
    c.btnFindPassword = At<engine::ui::Button>(Owner(), "ButtonResetPassword");
    c.btnRegAccount = At<engine::ui::Button>(Owner(), "ButtonRegister");
    c.btnBack = At<engine::ui::Button>(Owner(), "ButtonBack");
    c.btnClose = At<engine::ui::Button>(Owner(), "ButtonClose");
    // The new controller takes the buttons over before the previous one goes.
    std::unique_ptr<ChangeAccountBase> controller;
    if (OLConfig::IsOverseaVersion)
        controller = std::make_unique<ChangeAccountTW>(c, dropdown);
    else
        controller = std::make_unique<ChangeAccountCN>(c);
    m_changeAccountBase = std::move(controller);
    m_changeAccountBase->Open();
}

void DialogChangeAccount::Close() {
    DialogBase::Close();
    // The controller is closed but not destroyed here: its own back and close actions lead to this
    // method, so it must outlive the call.
    if (m_changeAccountBase) m_changeAccountBase->Close();
}

}  // namespace KVPublic::OlSdk::Plinth::UI
