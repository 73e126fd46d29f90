/*
 * Show turns a map into clickable buttons, a click passes its key to OnTypeSelectedHandle, and
 * that runs the stored callback before Hide tears the list down. m_Types and m_Keys grow together
 * in Show and empty together in DestroyButtons, so an index means the same choice in both.
 * m_Blocking records whether an input block is held, which pairs each add with one remove across
 * repeated Show, Hide and destruction.
 */
#include "leveleditor/panels/TypeSelectManager.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "leveleditor/scene/LevelEditorManager.h"

namespace LevelEditor {

engine::Ref<TypeSelectManager> TypeSelectManager::instance;

void TypeSelectManager::OnCreate() {
    instance = this;
    if (engine::ui::Button* close = closeButton.get())
        close->onClick.AddListener([self = engine::Ref<TypeSelectManager>(this)] {
            if (self) self->OnCloseButtonClickHandle();
        });
    Owner().SetActive(false);
    m_Types.clear();
    m_Keys.clear();
}

void TypeSelectManager::OnDestroyed() {
    // A picker destroyed while open must still give its block back, or board input would stay
    // blocked.
    ReleaseBlock();
    if (instance.get() == this) instance = nullptr;
}

bool TypeSelectManager::IsShown() const {
    return Owner().ActiveSelf();
}

void TypeSelectManager::Show(const PropMap& typeDic, Callback selectedCallback) {
    Owner().SetAsLastSibling();
    m_SelectedCallback = std::move(selectedCallback);
    DestroyButtons();
    engine::ui::RectTransform* list = container.get();
    if (list) {
        list->AnchoredPosition({0, 0});
        // Three entries give a height of 3 * 50 + 20 = 170; an empty map gives 20.
        list->SizeDelta({0, static_cast<float>(typeDic.size()) * kButtonStep + kExtraHeight});
    }
    engine::Ref<TypeSelectManager> self(this);
    if (list && typeItemObject)
        for (const auto& [key, shown] : typeDic) {
            engine::GameObject* clone = engine::Instantiate(*typeItemObject, &list->Owner());
            // Cloning can run other components' code; if that destroyed the picker, no member may
            // be touched any more.
            if (!self) return;
            if (!clone) continue;
            auto* button = clone->GetComponent<engine::ui::Button>();
            if (!button) {
                engine::log::Warning("TypeSelectManager: the choice template has no button");
                engine::DestroyImmediate(clone);
                continue;
            }
            // Counts the buttons made so far, not the entries visited, so a skipped clone leaves
            // no gap; the third button (k = 2) sits at y = -50 * 2 - 35 = -135.
            const float k = static_cast<float>(m_Types.size());
            clone->Name("Type_" + std::to_string(m_Types.size()));
            clone->SetActive(true);
            if (auto* rect = engine::ui::RectTransform::Of(*clone))
                rect->AnchoredPosition3D({0, -kButtonStep * k - kFirstButton, 0});
            if (auto* label = clone->GetComponentInChildren<engine::ui::Text>(true)) label->SetText(shown);
            button->onClick.AddListener([self, key = key] {
                if (self) self->OnTypeSelectedHandle(key);
            });
            m_Types.emplace_back(button);
            m_Keys.push_back(key);
        }
    // Showing an open picker again takes no second block, and without a controller the flag stays
    // false, so nothing is given back later.
    if (!m_Blocking)
        if (LevelEditorManager* manager = LevelEditorManager::instance.get()) {
            manager->AddInputBlock();
            m_Blocking = true;
        }
    Owner().SetActive(true);
}

void TypeSelectManager::Hide() {
    Owner().SetActive(false);
    ReleaseBlock();
    DestroyButtons();
}

void TypeSelectManager::OnTypeSelectedHandle(const std::string& key) {
    // The picker closes whatever the callback does; an error it raises goes on to the guard.
    const std::string chosen = key;  // the button holding the key goes with Hide
    // A callback may call Show, which assigns m_SelectedCallback; running a copy keeps the
    // executing function alive.
    Callback callback = m_SelectedCallback;
    try {
        if (callback) callback(chosen);
    } catch (...) {
        Hide();
        throw;
    }
    Hide();
}

void TypeSelectManager::OnCloseButtonClickHandle() {
    Hide();
}

void TypeSelectManager::DestroyButtons() {
    // The buttons go at once (the event delivering a click holds its own references), so a picker shown again
    // in the same frame lists only its new ones.
    std::vector<engine::Ref<engine::ui::Button>> buttons;
    // Emptying both lists before destroying anything means code run by the destruction never sees
    // half-removed buttons.
    buttons.swap(m_Types);
    m_Keys.clear();
    for (const auto& button : buttons)
        if (button) engine::DestroyImmediate(&button->Owner());
}

void TypeSelectManager::ReleaseBlock() {
    if (!m_Blocking) return;
    m_Blocking = false;
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RemoveInputBlock();
}

void TypeSelectManager::Reflect(engine::FieldVisitor& v) {
    v.Field("container", container);
    v.Field("closeButton", closeButton);
    v.Field("typeItemObject", typeItemObject);
}

}  // namespace LevelEditor
