/*
 * Wires three optional buttons to handlers passed in by a derived row and recolours the row on
 * request. Connect has to run first: it finds the label and background that the name and highlight
 * methods work on, and keeps the listener tokens that OnDestroyed hands back. Until then a
 * highlight reaches only the select button's image.
 */
#include "leveleditor/panels/LibraryObjectItem.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace LevelEditor {

void LibraryObjectItem::Connect(std::function<void()> onEdit, std::function<void()> onSelect,
                                std::function<void()> onRemove) {
    if (selectButton)
        m_DisplayNameText = selectButton->Owner().GetComponentInChildren<engine::ui::Text>(true);
    // Saved for CancelHighLight, so it must be read while the row is unmarked; after HighLight it
    // would save white.
    if (m_DisplayNameText) m_TextColor = m_DisplayNameText->color;
    m_BgImage = Owner().GetComponent<engine::ui::Image>();
    auto connect = [](engine::ui::Button* button, std::function<void()> handler) {
        // A button not set in the scene yields 0, which OnDestroyed takes as nothing to remove.
        if (!button) return uint64_t{0};
        return static_cast<uint64_t>(button->onClick.AddListener(std::move(handler)));
    };
    m_editListener = connect(editButton.get(), std::move(onEdit));
    m_selectListener = connect(selectButton.get(), std::move(onSelect));
    m_removeListener = connect(removeButton.get(), std::move(onRemove));
}

void LibraryObjectItem::OnDestroyed() {
    if (editButton && m_editListener) editButton->onClick.RemoveListener(m_editListener);
    if (selectButton && m_selectListener) selectButton->onClick.RemoveListener(m_selectListener);
    if (removeButton && m_removeListener) removeButton->onClick.RemoveListener(m_removeListener);
    m_editListener = m_selectListener = m_removeListener = 0;
}

void LibraryObjectItem::ShowName(const std::string& name) {
    if (m_DisplayNameText) m_DisplayNameText->SetText(name);
}

void LibraryObjectItem::HighLight() {
    if (m_BgImage) m_BgImage->color = kGrey;
    if (selectButton)
        if (auto* image = selectButton->Owner().GetComponent<engine::ui::Image>()) image->color = kGrey;
    if (m_DisplayNameText) m_DisplayNameText->color = kWhite;
}

void LibraryObjectItem::CancelHighLight() {
    // Background and button image become plain white whatever they were before; only the label's
    // colour was saved.
    if (m_BgImage) m_BgImage->color = kWhite;
    if (selectButton)
        if (auto* image = selectButton->Owner().GetComponent<engine::ui::Image>()) image->color = kWhite;
    if (m_DisplayNameText) m_DisplayNameText->color = m_TextColor;
}

void LibraryObjectItem::Reflect(engine::FieldVisitor& v) {
    v.Field("editButton", editButton);
    v.Field("selectButton", selectButton);
    v.Field("removeButton", removeButton);
}

}  // namespace LevelEditor
