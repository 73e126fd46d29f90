#include "leveleditor/panels/BossLibObjectItem.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "leveleditor/panels/BossLibManager.h"

namespace LevelEditor {

namespace {
const engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};
const engine::Color kWhite{1, 1, 1, 1};
}  // namespace

void BossLibObjectItem::OnCreate() {
    if (selectButton)
        m_DisplayNameText = selectButton->Owner().GetComponentInChildren<engine::ui::Text>(true);
    if (m_DisplayNameText) m_TextColor = m_DisplayNameText->color;
    m_BgImage = Owner().GetComponent<engine::ui::Image>();
    engine::Ref<BossLibObjectItem> self(this);
    auto connect = [&](engine::ui::Button* button, void (BossLibManager::*handler)(BossLibObjectItem*)) {
        if (!button) return uint64_t{0};
        return static_cast<uint64_t>(button->onClick.AddListener([self, handler] {
            if (!self) return;
            if (BossLibManager* dialog = BossLibManager::instance.get()) (dialog->*handler)(self.get());
        }));
    };
    m_editListener = connect(editButton.get(), &BossLibManager::OnEidtBossObject);
    m_selectListener = connect(selectButton.get(), &BossLibManager::OnBossObjectSelectedHandle);
    m_removeListener = connect(removeButton.get(), &BossLibManager::OnRemoveBossObjectItem);
}

void BossLibObjectItem::OnDestroyed() {
    if (editButton && m_editListener) editButton->onClick.RemoveListener(m_editListener);
    if (selectButton && m_selectListener) selectButton->onClick.RemoveListener(m_selectListener);
    if (removeButton && m_removeListener) removeButton->onClick.RemoveListener(m_removeListener);
    m_editListener = m_selectListener = m_removeListener = 0;
}

void BossLibObjectItem::Init(std::shared_ptr<BossLibObjectConfig> entry) {
    config = std::move(entry);
    Refresh();
}

void BossLibObjectItem::Refresh() {
    if (config && m_DisplayNameText) m_DisplayNameText->SetText(config->name.value_or(""));
}

void BossLibObjectItem::HighLight() {
    if (m_BgImage) m_BgImage->color = kGrey;
    if (selectButton)
        if (auto* image = selectButton->Owner().GetComponent<engine::ui::Image>()) image->color = kGrey;
    if (m_DisplayNameText) m_DisplayNameText->color = kWhite;
}

void BossLibObjectItem::CancelHighLight() {
    if (m_BgImage) m_BgImage->color = kWhite;
    if (selectButton)
        if (auto* image = selectButton->Owner().GetComponent<engine::ui::Image>()) image->color = kWhite;
    if (m_DisplayNameText) m_DisplayNameText->color = m_TextColor;
}

void BossLibObjectItem::Reflect(engine::FieldVisitor& v) {
    v.Field("editButton", editButton);
    v.Field("selectButton", selectButton);
    v.Field("removeButton", removeButton);
}

}  // namespace LevelEditor
