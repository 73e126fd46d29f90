/*
 * Collects the guest panel's controls on each opening and hands them to a fresh regional
 * controller, which does the actual work until the panel closes.
 */
#include "accountui/ui/BindPanelUnBound.h"

#include <string>

#include "accounts/olsdk/OLConfig.h"
#include "engine/GameObject.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {

template <class T>
T* At(const engine::GameObject& panel, const char* path) {
    engine::GameObject* o = panel.Find(path);
    return o ? o->GetComponent<T>() : nullptr;
}

}  // namespace

void BindPanelUnBound::Open() {
    PanelBase::Open();
    auto* dropdown = At<engine::ui::Dropdown>(Owner(), "ImageInputBg/DropdownAreaCode");
    // Hidden on both builds, including the mainland one, whose controller is never given the
    // dropdown.
    if (dropdown) dropdown->Owner().SetActive(false);
    UnBoundBase::Controls c;
    c.inputAcct = At<engine::ui::InputField>(Owner(), "ImageInputBg/InputFieldAccount");
    c.btnNext = At<engine::ui::Button>(Owner(), "ButtonNext");
    c.btnRegister = At<engine::ui::Button>(Owner(), "ButtonRegister1");
    c.btnChangeAcct = At<engine::ui::Button>(Owner(), "ButtonChangeAccount");
    // The previous controller goes here; its actions hold it weakly and do nothing from now on.
    if (OLConfig::IsOverseaVersion)
        m_panelBase = std::make_shared<UnBoundTw>(c, dropdown);
    else
        m_panelBase = std::make_shared<UnBoundCn>(c);
    m_panelBase->Init();
}

void BindPanelUnBound::Close() {
    PanelBase::Close();
    // No controller exists before the first Open, hence the test. UnInit does not release it; the
    // pointer keeps it until the next Open replaces it.
    if (m_panelBase) m_panelBase->UnInit();
}

}  // namespace KVPublic::OlSdk::Plinth::UI
