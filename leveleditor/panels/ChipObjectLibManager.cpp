/*
 * Edits the current level's chip objects in place: rows, inputs and pickers write straight into
 * the shared config records. Choosing a row sets m_SelectedChipObjectItem, and the settings pane
 * with its property, buff and container lists is rebuilt from that row's record; later edits find
 * their target through the selection. Buffs and containers share one set of functions, told apart
 * by a ChildList. Opening takes an input block from the level editor, and Hide or destruction
 * gives it back. Adding or removing a record rebuilds its whole list, which also drops that list's
 * selection.
 */
#include "leveleditor/panels/ChipObjectLibManager.h"

#include <algorithm>
#include <utility>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/ChipObjectItem.h"
#include "leveleditor/panels/GenerateLibSettingManager.h"
#include "leveleditor/panels/PropertyItem.h"
#include "leveleditor/panels/PropertyList.h"
#include "leveleditor/panels/RowList.h"
#include "leveleditor/panels/TerrainSettingManager.h"
#include "leveleditor/panels/TypeItem.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

namespace LevelEditor {

// Rows look the dialog up here when clicked; the dialog created last takes it over.
engine::Ref<ChipObjectLibManager> ChipObjectLibManager::instance;

namespace {

// Type key of a chip that takes no buffs: the add-buff button is locked for it, and retyping a
// chip to it clears the buffs.
constexpr const char* kEmptyType = "Empty";

void SetCaption(engine::ui::Button* button, const std::string& text) {
    if (!button) return;
    if (auto* label = button->Owner().GetComponentInChildren<engine::ui::Text>(true)) label->SetText(text);
}

void SetInteractable(engine::ui::Button* button, bool on) {
    if (button) button->Interactable(on);
}

}  // namespace

// One of the chip object's two lists of typed records.
struct ChipObjectLibManager::ChildList {
    // Row callbacks keep this flag and not the struct: they run later, when the struct's raw
    // container pointers could be stale, so they build a fresh ChildList from the flag.
    bool buffs;
    const char* key;       // the catalogue of the records' types
    const PropMap& types;  // its names -> display names
    // Says which vector of ChipConfig to use and is no vector itself: it is applied to the edited
    // chip object at each use, so it holds for whichever one is chosen.
    std::vector<std::shared_ptr<CustomDataConfig>> ChipConfig::*records;
    engine::ui::RectTransform* container;
    engine::ui::RectTransform* propertyContainer;
    std::vector<engine::Ref<TypeItem>>& rows;
    std::vector<engine::Ref<PropertyItem>>& propertyRows;
    // A reference to the dialog's own field, like the row vectors above, so assigning through a
    // const ChildList still changes the dialog's selection.
    engine::Ref<TypeItem>& selected;
};

// The values are matched to ChildList's fields by position, so both must keep the same order. The
// records behind the buff list are `attachs`.
ChipObjectLibManager::ChildList ChipObjectLibManager::Buffs() {
    return {true,
            LevelEditorDataManager::CHIP_CHILD_INFO_CONFIG,
            LevelEditorManager::Data().chipChildTypeDic,
            &ChipConfig::attachs,
            buffContainer.get(),
            buffPropertyContainer.get(),
            m_BuffItems,
            m_BuffPropertyItems,
            m_SelectedBuffItem};
}

// Key, record vector and row vectors must all belong to the containers, or rows of one list would
// be looked up in the other's catalogue.
ChipObjectLibManager::ChildList ChipObjectLibManager::Containers() {
    return {false,
            LevelEditorDataManager::CHIP_CONTAINER_INFO_CONFIG,
            LevelEditorManager::Data().containerTypeDic,
            &ChipConfig::containers,
            containerContainer.get(),
            containerPropertyContainer.get(),
            m_ContainerItems,
            m_ContainerPropertyItems,
            m_SelectedContainerItem};
}

// ---------------------------------------------------------------- lifecycle

void ChipObjectLibManager::OnCreate() {
    instance = this;
    engine::Ref<ChipObjectLibManager> self(this);
    // Wires one button and queues the matching removal for OnDestroyed. The handler tests its
    // reference first, so a click arriving after the dialog is gone does nothing; a button not set
    // in the scene is passed over.
    auto click = [&](const engine::Ref<engine::ui::Button>& button, void (ChipObjectLibManager::*handler)()) {
        if (!button) return;
        uint64_t token = button->onClick.AddListener([self, handler] {
            if (self) (self.get()->*handler)();
        });
        m_unwire.push_back([button, token] {
            if (button) button->onClick.RemoveListener(token);
        });
    };
    click(addChipObjectButton, &ChipObjectLibManager::OnAddChipObjectClick);
    click(closeButton, &ChipObjectLibManager::Hide);
    click(chipTypeSelectButton, &ChipObjectLibManager::OnChipTypeSelectClick);
    click(addBuffButton, &ChipObjectLibManager::OnAddBuffClick);
    click(addContainerButton, &ChipObjectLibManager::OnAddContainerClick);
    // The name input is wired apart from the buttons because its event carries the text, which
    // `click` has no place for.
    if (engine::Ref<engine::ui::InputField> name = chipDisplayNameInput) {
        uint64_t token = name->onValueChanged.AddListener([self](const std::string& text) {
            if (self) self->OnChipDisplayNameValueChanged(text);
        });
        m_unwire.push_back([name, token] {
            if (name) name->onValueChanged.RemoveListener(token);
        });
    }
    // Starts closed. Hide would also refresh the board and other panels, so the two objects are
    // just switched off here.
    if (settingPanel) settingPanel->SetActive(false);
    Owner().SetActive(false);
}

// A dialog destroyed while open still holds its input block, which has to go back or the board
// would stay blocked.
void ChipObjectLibManager::OnDestroyed() {
    ReleaseBlock();
    for (const auto& unwire : m_unwire)
        unwire();
    m_unwire.clear();
    // Another dialog may have taken over `instance` since; its reference must stay.
    if (instance.get() == this) instance = nullptr;
}

bool ChipObjectLibManager::IsShown() const {
    return Owner().ActiveSelf();
}

// ---------------------------------------------------------------- opening and closing

void ChipObjectLibManager::Show(SelectedCallback callback) {
    OpenShown();
    m_SelectedCallback = std::move(callback);
    // Read at each opening, so the rows edit the level that is current now and not the one of an
    // earlier opening.
    m_LevelConfig = LevelEditorManager::Data().currentLevel;
    RefreshChipObjectList();
}

// Opens straight on the settings of one chip object. If no row has the id, the list is shown with
// no row chosen.
void ChipObjectLibManager::Show(int id) {
    OpenShown();
    m_SelectedCallback = nullptr;
    m_LevelConfig = LevelEditorManager::Data().currentLevel;
    RefreshChipObjectList();
    // A copy, so the loop stays valid even if choosing a row leads to a change of the dialog's own
    // list.
    const std::vector<engine::Ref<ChipObjectItem>> rows = m_ChipObjectItems;
    for (const auto& row : rows)
        if (row && row->config && row->config->id == id) ChooseChipObject(row.get());
}

// In front and active before the rows are made, so each row is created (takes its label) as it is cloned.
void ChipObjectLibManager::OpenShown() {
    Owner().SetAsLastSibling();
    Owner().SetActive(true);
    // Show may be called while the dialog is already open. The flag allows one block per opening,
    // to match the single removal in ReleaseBlock; without it, two Shows and one Hide would leave
    // a block behind.
    if (m_Blocking) return;
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) {
        manager->AddInputBlock();
        // Set only when a block was really taken; with no level editor there is none to give back.
        m_Blocking = true;
    }
}

void ChipObjectLibManager::Hide() {
    // Names and chip types may have changed: the generate library entries, the board's chips and the terrain
    // settings' caption follow.
    if (GenerateLibSettingManager* libs = GenerateLibSettingManager::instance.get())
        libs->RefreshGenerateLib();
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RefreshAllChip();
    if (TerrainSettingManager* terrain = TerrainSettingManager::instance()) terrain->RefreshChip();
    Owner().SetActive(false);
    if (settingPanel) settingPanel->SetActive(false);
    ReleaseBlock();
    m_SelectedCallback = nullptr;
    // The rows themselves are not dropped here. With the selections gone, a late input or property
    // event finds no record to write to.
    m_SelectedChipObjectItem = nullptr;
    m_SelectedBuffItem = nullptr;
    m_SelectedContainerItem = nullptr;
}

// Both Hide and OnDestroyed call this, and a second call does nothing. The flag is cleared before
// the manager is called, so the block cannot be given back twice.
void ChipObjectLibManager::ReleaseBlock() {
    if (!m_Blocking) return;
    m_Blocking = false;
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RemoveInputBlock();
}

// Answers a picker opening with the chip object's id. When the dialog was opened without a
// callback, the click merely closes it.
void ChipObjectLibManager::OnChipObjectSelectedHandle(ChipObjectItem* item) {
    // A copy, because the callback may close or reopen the dialog, which would replace
    // m_SelectedCallback while it is running.
    SelectedCallback callback = m_SelectedCallback;
    if (callback && item && item->config) {
        try {
            callback(item->config->id);
        } catch (...) {
            Hide();  // never left open with the board blocked
            throw;
        }
    }
    Hide();
}

// ---------------------------------------------------------------- chip objects

void ChipObjectLibManager::RefreshChipObjectList() {
    RowList::DropAll(m_ChipObjectItems);
    m_SelectedChipObjectItem = nullptr;  // its row is gone
    if (!m_LevelConfig) return;
    const auto& chips = m_LevelConfig->chips;
    // Two rows share a line, rounded up: 5 chip objects give (5 + 1) / 2 = 3 lines, 4 give 2.
    const float lines = static_cast<float>((chips.size() + 1) / 2);
    RowList::ResetSize(chipObjectContainer.get(), {0, lines * kChipObjectStep});
    engine::Ref<ChipObjectLibManager> self(this);
    for (size_t k = 0; k < chips.size(); ++k) {
        // Even positions go left, odd ones right. For k = 3, column is 1 and line is 1: anchors
        // 0.5 to 1, one step down.
        const float column = static_cast<float>(k % 2);
        const float line = static_cast<float>(k / 2);
        auto* row = RowList::CloneRow<ChipObjectItem>(chipObjectItemObject.get(), chipObjectContainer.get(),
                                                      k, {0, -kChipObjectStep * line});
        // Creating a row can run other code; if the dialog went away meanwhile, its members must
        // not be touched again.
        if (!self) return;
        if (!row) continue;
        if (auto* rect = engine::ui::RectTransform::Of(row->Owner())) {
            rect->AnchorMin({0.5f * column, 1});
            rect->AnchorMax({0.5f * column + 0.5f, 1});
        }
        row->Init(chips[k]);
        m_ChipObjectItems.emplace_back(row);
    }
}

// Null when no row is chosen. The pointer is borrowed from the row's shared record, and refreshing
// the list clears the choice, so fetch it again after a refresh.
ChipObjectConfig* ChipObjectLibManager::EditedChipObject() const {
    ChipObjectItem* row = m_SelectedChipObjectItem.get();
    return row ? row->config.get() : nullptr;
}

void ChipObjectLibManager::OnEditChipObject(ChipObjectItem* item) {
    ChooseChipObject(item);
}

// The old highlight is taken off before the new one is set, so choosing the same row twice leaves
// it lit. Passing null clears the choice and hides the settings pane.
void ChipObjectLibManager::ChooseChipObject(ChipObjectItem* item) {
    if (ChipObjectItem* previous = m_SelectedChipObjectItem.get()) previous->CancelHighLight();
    m_SelectedChipObjectItem = item;
    if (item) item->HighLight();
    RefreshSetting();
}

void ChipObjectLibManager::RefreshSetting() {
    ChipObjectConfig* chipObject = EditedChipObject();
    if (!chipObject || !chipObject->config) {
        if (settingPanel) settingPanel->SetActive(false);
        return;
    }
    if (settingPanel) settingPanel->SetActive(true);
    // Set without notifying, as the change event would write the shown text back into the record
    // and turn a missing name into an empty one.
    if (chipDisplayNameInput) chipDisplayNameInput->SetTextWithoutNotify(chipObject->name.value_or(""));
    const std::string type = chipObject->config->type.value_or("");
    std::shared_ptr<UIInfoConfig> entry =
        LevelEditorManager::Data().GetUIInfoConfigByName(LevelEditorDataManager::CHIP_INFO_CONFIG, type);
    // A type without a catalogue entry gives a blank caption; the record keeps its type.
    SetCaption(chipTypeSelectButton.get(), entry ? entry->displayName : "");
    SetInteractable(addBuffButton.get(), type != kEmptyType);
    RefreshChipPropertyList();
    RefreshBuffList();
    RefreshContainerList();
}

void ChipObjectLibManager::RefreshChipPropertyList() {
    ChipObjectConfig* chipObject = EditedChipObject();
    if (!chipObject || !chipObject->config) {
        PropertyList::Clear(m_ChipPropertyItems);
        return;
    }
    const ChipConfig& config = *chipObject->config;
    engine::Ref<ChipObjectLibManager> self(this);
    PropertyList::Refresh(
        m_ChipPropertyItems,
        LevelEditorManager::Data().GetUIInfoConfigByName(LevelEditorDataManager::CHIP_INFO_CONFIG,
                                                         config.type.value_or("")),
        config.ps, chipPropertyContainer.get(),
        {enumPropertyItemObject.get(), floatPropertyItemObject.get(), intPropertyItemObject.get()},
        [self](PropertyItem* row) {
            // The callback goes through the dialog and does not capture `config`, a reference that
            // belongs to this call. The chip object is looked up again when a value changes.
            if (self) self->OnChipPropertyUpdate(row);
        });
}

// The picker answers later, when the dialog may be gone or the choice changed. That is why the
// reference is tested here and the handlers check their chip object again.
void ChipObjectLibManager::OpenPicker(const PropMap& choices,
                                      void (ChipObjectLibManager::*handler)(const std::string&)) {
    TypeSelectManager* picker = TypeSelectManager::instance.get();
    if (!picker) return;
    picker->Show(choices, [self = engine::Ref<ChipObjectLibManager>(this), handler](const std::string& key) {
        if (self) (self.get()->*handler)(key);
    });
}

void ChipObjectLibManager::OnAddChipObjectClick() {
    OpenPicker(LevelEditorManager::Data().chipTypeDic, &ChipObjectLibManager::OnAddChipObjectSelectedHandle);
}

void ChipObjectLibManager::OnAddChipObjectSelectedHandle(const std::string& name) {
    if (!m_LevelConfig) return;
    LevelEditorDataManager& data = LevelEditorManager::Data();
    std::shared_ptr<UIInfoConfig> entry =
        data.GetUIInfoConfigByName(LevelEditorDataManager::CHIP_INFO_CONFIG, name);
    SetInteractable(addBuffButton.get(), name != kEmptyType);
    auto chipObject = std::make_shared<ChipObjectConfig>();
    // The level hands out the id because picker callbacks and Show(int) identify a chip object by
    // its id alone.
    chipObject->id = m_LevelConfig->NewId(LevelIdKind::ChipObject);
    const std::string* shown = data.chipTypeDic.Find(name);
    // Falls back in steps: the entry's display name, then the name in the type list, then the raw
    // key. A type without an entry so still gets a label.
    chipObject->name = entry ? entry->displayName : shown ? *shown : name;
    chipObject->config->type = name;
    if (entry) {
        // An entry with an empty color id adds no "color_id" key at all.
        if (!entry->colorId.empty()) chipObject->config->ps.Set("color_id", entry->colorId);
        for (const auto& [key, property] : entry->properties)
            if (property) chipObject->config->ps.Set(property->name, property->defaultValue);
    }
    // The record must be in the level before the refresh, since rows are made from `chips`. The
    // new row is then found by comparing record pointers, and opened for editing.
    m_LevelConfig->chips.push_back(chipObject);
    RefreshChipObjectList();
    for (const auto& row : m_ChipObjectItems)
        if (row && row->config == chipObject) {
            ChooseChipObject(row.get());
            break;
        }
}

void ChipObjectLibManager::OnChipTypeSelectClick() {
    if (!EditedChipObject()) return;
    OpenPicker(LevelEditorManager::Data().chipTypeDic, &ChipObjectLibManager::OnChipTypeSelectedHandle);
}

// Retypes the chip object in place: its id, name and containers stay. Old property values are
// dropped even where the new type has a property of the same name.
void ChipObjectLibManager::OnChipTypeSelectedHandle(const std::string& name) {
    ChipObjectConfig* chipObject = EditedChipObject();
    if (!chipObject || !chipObject->config) return;
    ChipConfig& config = *chipObject->config;
    if (name == kEmptyType) {
        SetInteractable(addBuffButton.get(), false);
        // The buffs are removed from the record at once; switching back to another type does not
        // bring them back.
        config.attachs.clear();
        RefreshBuffList();
    } else {
        SetInteractable(addBuffButton.get(), true);
    }
    std::shared_ptr<UIInfoConfig> entry =
        LevelEditorManager::Data().GetUIInfoConfigByName(LevelEditorDataManager::CHIP_INFO_CONFIG, name);
    SetCaption(chipTypeSelectButton.get(), entry ? entry->displayName : "");
    config.ps.Clear();
    if (entry)
        for (const auto& [key, property] : entry->properties)
            if (property) config.ps.Set(property->name, property->defaultValue);
    // Must precede the refresh, which looks the entry up by config.type; with the old type, the
    // rows would not match the new properties.
    config.type = name;
    RefreshChipPropertyList();
}

void ChipObjectLibManager::OnChipDisplayNameValueChanged(const std::string& text) {
    ChipObjectConfig* chipObject = EditedChipObject();
    if (!chipObject) return;
    chipObject->name = text;
    // The row needs no null test: EditedChipObject found the record through it.
    m_SelectedChipObjectItem->Refresh();
}

void ChipObjectLibManager::RemoveChipObjectItem(ChipObjectItem* item) {
    // Chip object 0 is refused here too, so the rule does not rest on the row's locked button
    // alone.
    if (!item || !item->config || item->config->id == 0 || !m_LevelConfig) return;
    // Compares pointers, so another chip object with equal contents stays. It comes before the
    // refresh, which drops the rows and `item` with them.
    std::erase(m_LevelConfig->chips, item->config);
    RefreshChipObjectList();
    PropertyList::Clear(m_ChipPropertyItems);
    m_SelectedChipObjectItem = nullptr;
    // No row is chosen any more, so this hides the pane, even when the chip object being edited
    // was not the one removed.
    RefreshSetting();
}

void ChipObjectLibManager::OnChipPropertyUpdate(PropertyItem* row) {
    ChipObjectConfig* chipObject = EditedChipObject();
    if (!row || !chipObject || !chipObject->config) return;
    chipObject->config->SetProperty(row->GetKey(), row->GetValue());
}

// ---------------------------------------------------------------- buffs and containers

void ChipObjectLibManager::RefreshBuffList() {
    RefreshChildList(Buffs());
}

void ChipObjectLibManager::RefreshContainerList() {
    RefreshChildList(Containers());
}

// Makes the rows anew from the edited chip object's records. With no chip object the list ends up
// empty; in both cases no row is selected afterwards.
void ChipObjectLibManager::RefreshChildList(const ChildList& list) {
    RowList::DropAll(list.rows);
    ChipObjectConfig* chipObject = EditedChipObject();
    if (chipObject && chipObject->config) {
        // Copies the pointers, not the records: creating rows may run code that alters the vector,
        // and the loop must not depend on it.
        const std::vector<std::shared_ptr<CustomDataConfig>> records = (*chipObject->config).*list.records;
        RowList::ResetHeight(list.container, kRowStep * static_cast<float>(records.size()) + kListExtra);
        engine::Ref<ChipObjectLibManager> self(this);
        const bool buffs = list.buffs;
        auto of = [buffs](ChipObjectLibManager& dialog) {
            return buffs ? dialog.Buffs() : dialog.Containers();
        };
        for (size_t i = 0; i < records.size(); ++i) {
            // Row 0 sits at -kRowInset and row 2 at -(2 * kRowStep + kRowInset); the step must
            // match the one in the height above.
            const float y = -kRowStep * static_cast<float>(i) - kRowInset;
            auto* row = RowList::CloneRow<TypeItem>(typeItemObject.get(), list.container, i, {kRowInset, y});
            if (!self) return;
            if (!row) continue;
            row->index = static_cast<int>(i);
            // A retyped row's record has new properties: the list starts again without property rows.
            row->Init(
                list.key,
                [self, of](TypeItem*) {
                    if (self) self->RefreshChildList(of(*self));
                },
                [self, of](TypeItem* r) {
                    if (self) self->EditChild(of(*self), r);
                },
                [self, of](TypeItem* r) {
                    if (self) self->RemoveChild(of(*self), r);
                });
            row->config(records[i]);
            list.rows.emplace_back(row);
        }
    }
    // These property rows belonged to a row that has just been dropped; kept, they would show a
    // record that is no longer selected.
    PropertyList::Clear(list.propertyRows);
    list.selected = nullptr;
}

void ChipObjectLibManager::OnAddBuffClick() {
    if (!EditedChipObject()) return;
    OpenPicker(LevelEditorManager::Data().chipChildTypeDic, &ChipObjectLibManager::OnAddBuffSelectedHandle);
}

void ChipObjectLibManager::OnAddBuffSelectedHandle(const std::string& name) {
    AddChild(Buffs(), name);
}

void ChipObjectLibManager::OnAddContainerClick() {
    if (!EditedChipObject()) return;
    OpenPicker(LevelEditorManager::Data().containerTypeDic,
               &ChipObjectLibManager::OnAddContainerSelectedHandle);
}

void ChipObjectLibManager::OnAddContainerSelectedHandle(const std::string& name) {
    AddChild(Containers(), name);
}

// Appends a record carrying the catalogue's defaults. A type without an entry still gets a record,
// holding its type and no properties.
void ChipObjectLibManager::AddChild(const ChildList& list, const std::string& name) {
    ChipObjectConfig* chipObject = EditedChipObject();
    if (!chipObject || !chipObject->config) return;
    auto record = std::make_shared<CustomDataConfig>();
    record->type = name;
    if (std::shared_ptr<UIInfoConfig> entry =
            LevelEditorManager::Data().GetUIInfoConfigByName(list.key, name))
        for (const auto& [key, property] : entry->properties)
            if (property) record->SetProperty(property->name, property->defaultValue);
    ((*chipObject->config).*list.records).push_back(record);
    // The refresh clears the selection, so the new record is listed but not opened for editing.
    RefreshChildList(list);
}

void ChipObjectLibManager::RemoveChild(const ChildList& list, TypeItem* row) {
    ChipObjectConfig* chipObject = EditedChipObject();
    if (!row || !chipObject || !chipObject->config) return;
    // Erases by pointer, so of two records with the same type only this row's goes. The record is
    // read from the row before the refresh drops it.
    std::erase((*chipObject->config).*list.records, row->config());
    RefreshChildList(list);
}

// Selects the row and shows its record's properties. The previous highlight goes first, so editing
// the same row again leaves it lit.
void ChipObjectLibManager::EditChild(const ChildList& list, TypeItem* row) {
    if (!row) return;
    if (TypeItem* previous = list.selected.get()) previous->CancelHighLight();
    list.selected = row;
    row->HighLight();
    const std::shared_ptr<CustomDataConfig>& record = row->config();
    engine::Ref<ChipObjectLibManager> self(this);
    const bool buffs = list.buffs;
    // A row without a record is given no entry and an empty PropMap, so nothing from the
    // previously selected row is passed on.
    PropertyList::Refresh(
        list.propertyRows,
        record ? LevelEditorManager::Data().GetUIInfoConfigByName(list.key, record->type.value_or(""))
               : nullptr,
        record ? record->ps : PropMap{}, list.propertyContainer,
        {enumPropertyItemObject.get(), floatPropertyItemObject.get(), intPropertyItemObject.get()},
        [self, buffs](PropertyItem* r) {
            if (!self) return;
            buffs ? self->OnBuffPropertyUpdate(r) : self->OnContainerPropertyUpdate(r);
        });
}

// The record is shared with the chip object's ChipConfig, so a change here is in the level at
// once. With no row selected the value is ignored.
void ChipObjectLibManager::SetChildProperty(const ChildList& list, PropertyItem* row) {
    TypeItem* selected = list.selected.get();
    if (!row || !selected || !selected->config()) return;
    selected->config()->SetProperty(row->GetKey(), row->GetValue());
}

// Takes the same path as the row's own edit callback, with the ChildList filled in.
void ChipObjectLibManager::OnEditBuff(TypeItem* row) {
    EditChild(Buffs(), row);
}
void ChipObjectLibManager::OnRemoveBuff(TypeItem* row) {
    RemoveChild(Buffs(), row);
}
void ChipObjectLibManager::OnEditContainer(TypeItem* row) {
    EditChild(Containers(), row);
}
void ChipObjectLibManager::OnRemoveContainer(TypeItem* row) {
    RemoveChild(Containers(), row);
}
// Reached from the callback that EditChild gives the property rows, which picks this or the
// container version by its flag.
void ChipObjectLibManager::OnBuffPropertyUpdate(PropertyItem* row) {
    SetChildProperty(Buffs(), row);
}
void ChipObjectLibManager::OnContainerPropertyUpdate(PropertyItem* row) {
    SetChildProperty(Containers(), row);
}

void ChipObjectLibManager::Reflect(engine::FieldVisitor& v) {
    v.Field("settingPanel", settingPanel);
    v.Field("chipObjectContainer", chipObjectContainer);
    v.Field("chipPropertyContainer", chipPropertyContainer);
    v.Field("buffContainer", buffContainer);
    v.Field("buffPropertyContainer", buffPropertyContainer);
    v.Field("containerContainer", containerContainer);
    v.Field("containerPropertyContainer", containerPropertyContainer);
    v.Field("addContainerButton", addContainerButton);
    v.Field("addBuffButton", addBuffButton);
    v.Field("addChipObjectButton", addChipObjectButton);
    v.Field("closeButton", closeButton);
    v.Field("chipTypeSelectButton", chipTypeSelectButton);
    v.Field("chipDisplayNameInput", chipDisplayNameInput);
    v.Field("chipObjectItemObject", chipObjectItemObject);
    v.Field("typeItemObject", typeItemObject);
    v.Field("enumPropertyItemObject", enumPropertyItemObject);
    v.Field("floatPropertyItemObject", floatPropertyItemObject);
    v.Field("intPropertyItemObject", intPropertyItemObject);
}

}  // namespace LevelEditor
