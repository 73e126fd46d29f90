/*
 * Shows and hides a message by switching its own object on and off, keeping the editor manager's
 * busy mark in step: set before the text changes, cleared after the overlay is hidden.
 */
#include "leveleditor/scene/TipsManager.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "leveleditor/scene/LevelEditorManager.h"

namespace LevelEditor {

engine::Ref<TipsManager> TipsManager::instance;

void TipsManager::OnCreate() {
    instance = this;
    Owner().SetActive(false);
    // The listener holds a Ref and tests it, so a click that comes after the overlay is gone does
    // nothing.
    if (engine::ui::Button* b = closeBtn.get())
        b->onClick.AddListener([self = engine::Ref<TipsManager>(this)] {
            if (self) self->HideTips();
        });
}

void TipsManager::ShowTips(const std::string& text, bool showCloseBtn) {
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->isBusy(true);
    if (tipsText) tipsText->SetText(text);
    if (closeBtn) closeBtn->Owner().SetActive(showCloseBtn);
    Owner().SetAsLastSibling();
    Owner().SetActive(true);
}

void TipsManager::HideTips() {
    Owner().SetActive(false);
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->isBusy(false);
}

void TipsManager::Reflect(engine::FieldVisitor& v) {
    v.Field("tipsText", tipsText);
    v.Field("closeBtn", closeBtn);
}

}  // namespace LevelEditor
