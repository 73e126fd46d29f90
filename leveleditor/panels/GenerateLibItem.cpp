/*
 * Shows one generate library of the level as an editable row and writes each edit straight into
 * the shared library record, so no save step exists here. Creation fills the type list and wires
 * the controls, Init then binds a record, and RefreshGenerateObject builds one child row per
 * entry. Adding or deleting an entry changes the record first and then rebuilds the child rows
 * from it. Deleting the whole library is passed to the panel, which owns the list this row stands
 * in.
 */
#include "leveleditor/panels/GenerateLibItem.h"

#include <algorithm>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "leveleditor/MatchUtils.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/ChipObjectLibManager.h"
#include "leveleditor/panels/GenerateLibOjbectItem.h"
#include "leveleditor/panels/GenerateLibSettingManager.h"
#include "leveleditor/panels/PanelListeners.h"
#include "leveleditor/panels/RowList.h"
#include "leveleditor/scene/LevelEditorManager.h"

using LevelEditor::LevelEditorManager;
namespace PanelListeners = LevelEditor::PanelListeners;
using LevelEditor::RowList;

// Fills two parallel lists, so that option n of the type list stands for m_TypeIds[n]; both
// handlers and Init rely on that order. The handlers hold a Ref to the row and test it before each
// call, as a control may report after the row is gone.
void GenerateLibItem::OnCreate() {
    m_TypeIds.clear();
    m_TypeDisplayNames.clear();
    for (const UITypeConfig& type : LevelEditorManager::Data().generateLibTypeConfigs) {
        m_TypeIds.push_back(type.id);
        m_TypeDisplayNames.push_back(type.displayName.value_or(""));
    }
    if (typeDropdown) typeDropdown->AddOptions(m_TypeDisplayNames);

    engine::Ref<GenerateLibItem> self(this);
    auto click = [&](engine::ui::Button* b, void (GenerateLibItem::*handler)()) {
        if (!b) return;
        PanelListeners::Listen(m_unwire, b, b->onClick, [self, handler] {
            if (self) (self.get()->*handler)();
        });
    };
    click(addItemButton.get(), &GenerateLibItem::OnAddItemClick);
    click(deleteLibButton.get(), &GenerateLibItem::OnDeleteLibClick);
    if (auto* f = titleInput.get())
        PanelListeners::Listen(m_unwire, f, f->onEndEdit, [self](const std::string& text) {
            if (self) self->OnTitleEndEdit(text);
        });
    if (auto* d = typeDropdown.get())
        PanelListeners::Listen(m_unwire, d, d->onValueChanged, [self](int option) {
            if (self) self->OnTypeValueChanged(option);
        });
}

void GenerateLibItem::OnDestroyed() {
    PanelListeners::Unwire(m_unwire);
    m_GenerateLibObjects.clear();
}

// Needs OnCreate to have run, since the type is looked up in m_TypeIds. The title is set without
// notifying, so a library with no name shows an empty text and keeps its name unset.
void GenerateLibItem::Init(std::shared_ptr<GenerateLibConfig> lib) {
    libConfig = std::move(lib);
    if (!libConfig) return;
    if (titleInput) titleInput->SetTextWithoutNotify(libConfig->name.value_or(""));
    // Taken before the list is set, because setting it can call OnTypeValueChanged, which
    // overwrites the type and would make an unknown one look known. With ids {1, 2} and type 7,
    // known is false and the type ends as 1.
    const bool known = std::find(m_TypeIds.begin(), m_TypeIds.end(), libConfig->type) != m_TypeIds.end();
    if (typeDropdown) typeDropdown->Value(MatchUtils::GetListIndex(libConfig->type, m_TypeIds));
    if (!known && !m_TypeIds.empty()) libConfig->type = m_TypeIds.front();
    RefreshGenerateObject();
}

// Rebuilds the entry rows from the record. Three entries give a container height of 40 * 3 + 10 =
// 130 and rows at -25, -65 and -105.
void GenerateLibItem::RefreshGenerateObject() {
    RowList::DropAll(m_GenerateLibObjects);
    engine::ui::RectTransform* container = itemContainer.get();
    if (!container || !libConfig) return;
    const auto& entries = libConfig->objects;
    RowList::ResetHeight(container, kEntryStep * static_cast<float>(entries.size()) + kEntryExtra);
    engine::Ref<GenerateLibItem> self(this);
    // Walks a copy, so a change to the record's list while rows are being built can't invalidate
    // the loop.
    for (const auto& entry : std::vector<std::shared_ptr<GenerateObjectConfig>>(entries)) {
        // Counts the rows made so far, not the entries passed, so an entry whose row can't be
        // cloned leaves no gap.
        const size_t n = m_GenerateLibObjects.size();
        auto* row = RowList::CloneRow<GenerateLibOjbectItem>(
            itemObject.get(), container, n, {0, -kEntryStep * static_cast<float>(n) - kEntryTop});
        // Cloning may run other components' code; if this row was destroyed meanwhile, its members
        // must not be touched again.
        if (!self) return;
        if (!row) continue;
        row->Init(entry, this);
        m_GenerateLibObjects.emplace_back(row);
    }
}

// Matches by record, not by chip object id, so of two entries naming the same chip object only the
// chosen one goes. The reference belongs to the entry row that the refresh drops, so don't read it
// after that call.
void GenerateLibItem::OnDeleteGenerateObjectHandle(const std::shared_ptr<GenerateObjectConfig>& entry) {
    if (!libConfig) return;
    std::erase(libConfig->objects, entry);
    RefreshGenerateObject();
}

void GenerateLibItem::OnTitleEndEdit(const std::string& text) {
    if (libConfig) libConfig->name = text;
}

void GenerateLibItem::OnTypeValueChanged(int option) {
    if (libConfig && option >= 0 && static_cast<size_t>(option) < m_TypeIds.size())
        libConfig->type = m_TypeIds[static_cast<size_t>(option)];
}

void GenerateLibItem::OnAddItemClick() {
    LevelEditor::ChipObjectLibManager* library = LevelEditor::ChipObjectLibManager::instance.get();
    if (!library) {
        engine::log::Error("GenerateLibItem: the scene has no ChipObjectLibManager");
        return;
    }
    // The library row is rebuilt when the chip object library closes, after the choice: the choice goes to
    // the library record, and to this row while it stands.
    library->Show([self = engine::Ref<GenerateLibItem>(this), lib = libConfig](int id) {
        if (self && self->libConfig == lib) self->OnChipObjectSelected(id);
    });
}

// Adds an entry for a chip object the library can hold; an id that finds no record, or a record
// with no type configuration, changes nothing.
void GenerateLibItem::OnChipObjectSelected(int id) {
    if (!libConfig) return;
    std::shared_ptr<ChipObjectConfig> chip = LevelEditorManager::Data().GetChipObjectConfigById(id);
    if (!chip || !chip->config || chip->config->type != "simple") return;
    auto entry = std::make_shared<GenerateObjectConfig>();
    // Takes the id of the record found and checked, not the argument, as the lookup may answer
    // with another chip object.
    entry->id = chip->id;
    libConfig->objects.push_back(entry);
    RefreshGenerateObject();
}

// The panel rebuilds its rows during this call, this one included, so nothing of the row may be
// used after it.
void GenerateLibItem::OnDeleteLibClick() {
    if (LevelEditor::GenerateLibSettingManager* panel =
            LevelEditor::GenerateLibSettingManager::instance.get())
        panel->RemoveLibItem(this);
}

void GenerateLibItem::Reflect(engine::FieldVisitor& v) {
    v.Field("addItemButton", addItemButton);
    v.Field("deleteLibButton", deleteLibButton);
    v.Field("titleInput", titleInput);
    v.Field("typeDropdown", typeDropdown);
    v.Field("itemContainer", itemContainer);
    v.Field("itemObject", itemObject);
}
