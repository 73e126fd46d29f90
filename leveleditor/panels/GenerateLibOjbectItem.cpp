/*
 * Edits one entry of a generate library in place: the row shares the entry record with the
 * library, and its input handlers write into that record. Creation fills the type list and wires
 * the controls before Init binds an entry. The type choice also drives the layout of the first
 * condition input, so type and layout change together. Deletion goes up to the library row, which
 * owns the entry list and rebuilds its rows.
 */
#include "leveleditor/panels/GenerateLibOjbectItem.h"

#include <algorithm>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/text/Format.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "leveleditor/MatchUtils.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/GenerateLibItem.h"
#include "leveleditor/panels/PanelListeners.h"
#include "leveleditor/scene/LevelEditorManager.h"

using LevelEditor::LevelEditorManager;
namespace PanelListeners = LevelEditor::PanelListeners;

// Keeps ids and display names at the same positions: an option number picks the id to store and
// also the name that decides the condition layout.
void GenerateLibOjbectItem::OnCreate() {
    m_TypeIds.clear();
    m_TypeDisplayNames.clear();
    for (const UITypeConfig& type : LevelEditorManager::Data().generateTypeConfigs) {
        m_TypeIds.push_back(type.id);
        m_TypeDisplayNames.push_back(type.displayName.value_or(""));
    }
    if (typeDropdown) typeDropdown->AddOptions(m_TypeDisplayNames);

    engine::Ref<GenerateLibOjbectItem> self(this);
    // The text inputs report at every change, not at the end of editing, so the record follows
    // each keystroke.
    auto text = [&](engine::ui::InputField* f, void (GenerateLibOjbectItem::*handler)(const std::string&)) {
        if (!f) return;
        PanelListeners::Listen(m_unwire, f, f->onValueChanged, [self, handler](const std::string& value) {
            if (self) (self.get()->*handler)(value);
        });
    };
    text(conditionInput.get(), &GenerateLibOjbectItem::OnConditionValueChanged);
    text(conditionInput2.get(), &GenerateLibOjbectItem::OnCondition2ValueChanged);
    text(maxCountInput.get(), &GenerateLibOjbectItem::OnMaxCountValueChanged);
    if (auto* d = typeDropdown.get())
        PanelListeners::Listen(m_unwire, d, d->onValueChanged, [self](int option) {
            if (self) self->OnTypeValueChanged(option);
        });
    if (auto* b = deleteButton.get())
        PanelListeners::Listen(m_unwire, b, b->onClick, [self] {
            if (self) self->OnDeleteClick();
        });
}

void GenerateLibOjbectItem::OnDestroyed() {
    PanelListeners::Unwire(m_unwire);
}

// Binds the entry and shows its values. The texts are set without notifying because their handlers
// write to the record: an unset condition shows as empty text and stays unset until someone types.
void GenerateLibOjbectItem::Init(std::shared_ptr<GenerateObjectConfig> entry, GenerateLibItem* parent) {
    m_ObjectConfig = std::move(entry);
    m_Parent = parent;
    if (!m_ObjectConfig) return;
    if (titleText) {
        std::shared_ptr<ChipObjectConfig> chip =
            LevelEditorManager::Data().GetChipObjectConfigById(m_ObjectConfig->id);
        titleText->SetText(chip ? chip->name.value_or("") : "");
    }
    // Looked up before the list is set, as its handler may replace the type with one from the
    // catalogue.
    const bool known = std::find(m_TypeIds.begin(), m_TypeIds.end(), m_ObjectConfig->type) != m_TypeIds.end();
    if (typeDropdown) typeDropdown->Value(MatchUtils::GetListIndex(m_ObjectConfig->type, m_TypeIds));
    // Covers a type missing from the catalogue without relying on the list to report option 0.
    // With ids {1, 2}, an entry of type 0 gets type 1 and the layout of position 0. An empty
    // catalogue leaves the type alone.
    if (!known && !m_TypeIds.empty()) {
        m_ObjectConfig->type = m_TypeIds.front();
        LayOutCondition(0);
    }
    if (conditionInput) conditionInput->SetTextWithoutNotify(m_ObjectConfig->cond.value_or(""));
    if (conditionInput2) conditionInput2->SetTextWithoutNotify(m_ObjectConfig->cond2.value_or(""));
    if (maxCountInput) maxCountInput->SetTextWithoutNotify(std::to_string(m_ObjectConfig->count));
}

// Compares the display name, not the id, so renaming that type in the catalogue changes the
// layout. In a parent 400 wide the input's right edge lies at 0.65 * 400 - 2 = 258 for the code
// type and at 0.77 * 400 - 2 = 306 for others.
void GenerateLibOjbectItem::LayOutCondition(size_t position) {
    if (!conditionInput || position >= m_TypeDisplayNames.size()) return;
    auto* rect = engine::ui::RectTransform::Of(conditionInput->Owner());
    if (!rect) return;
    const float right = m_TypeDisplayNames[position] == kCodeType ? kCodeConditionRight : kConditionRight;
    rect->AnchorMax({right, 1});
    // Sets the margins from the anchors, 2 at the sides and 3 above and below, after the anchor
    // has moved.
    rect->OffsetMin({2, 3});
    rect->OffsetMax({-2, -3});
}

// An option outside the catalogue changes neither the type nor the layout, so the two stay in
// step.
void GenerateLibOjbectItem::OnTypeValueChanged(int option) {
    if (!m_ObjectConfig || option < 0 || static_cast<size_t>(option) >= m_TypeIds.size()) return;
    m_ObjectConfig->type = m_TypeIds[static_cast<size_t>(option)];
    LayOutCondition(static_cast<size_t>(option));
}

void GenerateLibOjbectItem::OnConditionValueChanged(const std::string& text) {
    if (m_ObjectConfig) m_ObjectConfig->cond = text;
}

void GenerateLibOjbectItem::OnCondition2ValueChanged(const std::string& text) {
    if (m_ObjectConfig) m_ObjectConfig->cond2 = text;
}

// Typing -1 over 12 passes through an empty text and "-", which both leave 12 in the record, and
// only then stores -1. The input can therefore show a text that differs from the stored count.
void GenerateLibOjbectItem::OnMaxCountValueChanged(const std::string& text) {
    if (!m_ObjectConfig) return;
    if (std::optional<int32_t> count = engine::text::TryParseInt32(text)) m_ObjectConfig->count = *count;
}

// Passes this row's own member by reference, and the library row drops this row while handling it,
// so the call has to stay the last step.
void GenerateLibOjbectItem::OnDeleteClick() {
    if (GenerateLibItem* parent = m_Parent.get()) parent->OnDeleteGenerateObjectHandle(m_ObjectConfig);
}

void GenerateLibOjbectItem::Reflect(engine::FieldVisitor& v) {
    v.Field("titleText", titleText);
    v.Field("typeDropdown", typeDropdown);
    v.Field("conditionInput", conditionInput);
    v.Field("conditionInput2", conditionInput2);
    v.Field("maxCountInput", maxCountInput);
    v.Field("deleteButton", deleteButton);
}
