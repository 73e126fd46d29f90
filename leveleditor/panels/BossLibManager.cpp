/*
 * Runs a modal dialog that edits the boss library of the current level in place. Show takes the
 * level and builds the entry rows from its library; the selected row is the only record of what is
 * being edited, and EditedEntry derives the entry from it for the settings pane and the input
 * handlers. Additions and removals go to the level's records first, then the affected list is
 * destroyed and rebuilt from them. Rebuilding the entry list drops the selection, so a caller that
 * wants one must select a row afterwards.
 */
#include "leveleditor/panels/BossLibManager.h"

#include <algorithm>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Format.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/BossLibObjectItem.h"
#include "leveleditor/panels/BossSetting.h"
#include "leveleditor/panels/BossSkillEventObjectItem.h"
#include "leveleditor/panels/RowList.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

namespace LevelEditor {

engine::Ref<BossLibManager> BossLibManager::instance;

namespace {

// Destroys the rows at once, so a list rebuilt in the same frame holds only its new rows.
template <class T>
void DestroyRows(std::vector<engine::Ref<T>>& rows) {
    // The list is emptied before the first row is destroyed, so code that runs during the
    // destruction finds no half-destroyed rows in it and cannot disturb this loop.
    std::vector<engine::Ref<T>> old;
    old.swap(rows);
    for (const auto& row : old)
        if (row) engine::DestroyImmediate(&row->Owner());
}

}  // namespace

void BossLibManager::OnCreate() {
    instance = this;
    engine::Ref<BossLibManager> self(this);
    // Gives 0 when the scene has no such button, and OnDestroyed reads 0 as "nothing to remove".
    // The listener holds a Ref and tests it, since the button may still fire after the dialog is
    // gone.
    auto click = [&](engine::ui::Button* button, void (BossLibManager::*handler)()) {
        if (!button) return uint64_t{0};
        return static_cast<uint64_t>(button->onClick.AddListener([self, handler] {
            if (self) (self.get()->*handler)();
        }));
    };
    m_addBossListener = click(bttnAddBoss.get(), &BossLibManager::OnAddBossClick);
    m_closeListener = click(bttnClose.get(), &BossLibManager::Hide);
    m_addEventListener = click(bttnAddTriggerEvent.get(), &BossLibManager::OnAddTriggerEventClick);
    if (inputFieldDisplayName)
        m_nameListener = inputFieldDisplayName->onValueChanged.AddListener([self](const std::string& text) {
            if (self) self->OnDisplayNameValueChanged(text);
        });
    if (inputFieldLife)
        m_lifeListener = inputFieldLife->onValueChanged.AddListener([self](const std::string& text) {
            if (self) self->OnLifeValueChanged(text);
        });
    m_SelectedBossObjectItem = nullptr;
    if (settingPanel) settingPanel->SetActive(false);
    Owner().SetActive(false);
}

void BossLibManager::OnDestroyed() {
    // A dialog destroyed while open never passes through Hide, so its input block has to be given
    // back here.
    ReleaseBlock();
    if (bttnAddBoss && m_addBossListener) bttnAddBoss->onClick.RemoveListener(m_addBossListener);
    if (bttnClose && m_closeListener) bttnClose->onClick.RemoveListener(m_closeListener);
    if (bttnAddTriggerEvent && m_addEventListener)
        bttnAddTriggerEvent->onClick.RemoveListener(m_addEventListener);
    if (inputFieldDisplayName && m_nameListener)
        inputFieldDisplayName->onValueChanged.RemoveListener(m_nameListener);
    if (inputFieldLife && m_lifeListener) inputFieldLife->onValueChanged.RemoveListener(m_lifeListener);
    // Cleared only while it still points here, so that a dialog created later and registered in
    // the meantime stays registered.
    if (instance.get() == this) instance = nullptr;
}

bool BossLibManager::IsShown() const {
    return Owner().ActiveSelf();
}

void BossLibManager::Show() {
    Owner().SetAsLastSibling();
    // The level is shared from here on: if currentLevel is replaced while the dialog is open, the
    // edits still go to this one until the next Show.
    m_LevelConfig = LevelEditorManager::Data().currentLevel;
    RefreshBossObjectList();
    Owner().SetActive(true);
    // Calling Show twice must not take two blocks, because Hide gives back just one. Without a
    // manager no block is taken and the flag stays false, so none is released later.
    if (!m_Blocking)
        if (LevelEditorManager* manager = LevelEditorManager::instance.get()) {
            manager->AddInputBlock();
            m_Blocking = true;
        }
}

void BossLibManager::Hide() {
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RefreshBoss();
    // The placement control shows which entry sits on the selection: its names may have changed.
    if (BossSetting* placement = engine::scene::FindFirst<BossSetting>()) placement->Refresh();
    Owner().SetActive(false);
    if (settingPanel) settingPanel->SetActive(false);
    ReleaseBlock();
    m_SelectedBossObjectItem = nullptr;
}

void BossLibManager::ReleaseBlock() {
    if (!m_Blocking) return;
    // The flag falls before the call out, so a nested call cannot release the block twice.
    m_Blocking = false;
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RemoveInputBlock();
}

void BossLibManager::RefreshBossObjectList() {
    DestroyRows(m_bossObjectList);
    m_SelectedBossObjectItem = nullptr;  // its row is gone
    engine::ui::RectTransform* container = bossListContainer.get();
    if (!container || !m_LevelConfig || !m_LevelConfig->bossInfoConfig) return;
    const auto& library = m_LevelConfig->bossInfoConfig->bossLib;
    // One extra step of height is added: three entries give 75 * 3 + 75 = 300, with rows at 0, -75
    // and -150. An empty library still gets 75.
    RowList::ResetHeight(container, kEntryStep * static_cast<float>(library.size()) + kEntryStep);
    if (!bossObjectItemObject) return;
    engine::Ref<BossLibManager> self(this);
    for (size_t i = 0; i < library.size(); ++i) {
        auto* row = RowList::CloneRow<BossLibObjectItem>(bossObjectItemObject.get(), container, i,
                                                         {0, -kEntryStep * static_cast<float>(i)});
        // Cloning may run code that destroys this dialog; after that no member may be touched, nor
        // the library reached through m_LevelConfig.
        if (!self) return;
        if (!row) continue;
        if (auto* rect = engine::ui::RectTransform::Of(row->Owner())) {
            // Both anchors lie on the container's top edge and span its width, so the row
            // stretches sideways and its negative offset counts down from the top.
            rect->AnchorMin({0, 1});
            rect->AnchorMax({1, 1});
        }
        row->Init(library[i]);
        m_bossObjectList.emplace_back(row);
    }
}

void BossLibManager::OnAddBossClick() {
    TypeSelectManager* picker = TypeSelectManager::instance.get();
    if (!picker) return;
    PropMap choices;
    // The key is the type's id as decimal text, so id 7 is offered as "7";
    // OnSelectedBossTypeHandle parses it back into the id.
    for (const auto& type : LevelEditorManager::Data().bossTypeObjectConfigs)
        if (type) choices.TryAdd(std::to_string(type->id), type->display_name.value_or(""));
    picker->Show(choices, [self = engine::Ref<BossLibManager>(this)](const std::string& key) {
        if (self) self->OnSelectedBossTypeHandle(key);
    });
}

void BossLibManager::OnSelectedBossTypeHandle(const std::string& key) {
    std::optional<int32_t> id = engine::text::TryParseInt32(key);
    if (!id || !m_LevelConfig || !m_LevelConfig->bossInfoConfig) return;
    std::shared_ptr<BossTypeObjectConfig> type = LevelEditorManager::Data().GetBossTypeObjectConfigById(*id);
    if (!type) return;  // the picker offers only catalogue types
    auto entry = std::make_shared<BossLibObjectConfig>();
    entry->id = m_LevelConfig->NewId(LevelIdKind::BossLib);
    entry->name = type->display_name.value_or("");
    entry->type = type->type;
    entry->bossTypeId = type->id;
    entry->life = 0;
    auto& library = m_LevelConfig->bossInfoConfig->bossLib;
    library.push_back(entry);
    RefreshBossObjectList();
    // The new row is found by its entry and not by position: a row that could not be cloned is
    // left out of the list, so row and library indexes may differ.
    for (const auto& row : m_bossObjectList)
        if (row && row->config == entry) {
            OnEidtBossObject(row.get());
            break;
        }
}

void BossLibManager::OnEidtBossObject(BossLibObjectItem* item) {
    SelectBossObject(item);
}

void BossLibManager::SelectBossObject(BossLibObjectItem* item) {
    // The old highlight goes first, so pressing the edit button of the row already selected leaves
    // it highlighted. A null item clears the selection and hides the settings pane.
    if (BossLibObjectItem* previous = m_SelectedBossObjectItem.get()) previous->CancelHighLight();
    m_SelectedBossObjectItem = item;
    if (item) item->HighLight();
    RefreshSettingPanel();
}

// Null when no row is selected or the selected row has been destroyed, which makes the input
// handlers do nothing. The pointer is borrowed from the row, so it should not be kept across a
// rebuild of the list.
BossLibObjectConfig* BossLibManager::EditedEntry() const {
    BossLibObjectItem* row = m_SelectedBossObjectItem.get();
    return row ? row->config.get() : nullptr;
}

void BossLibManager::RefreshSettingPanel() {
    BossLibObjectConfig* entry = EditedEntry();
    if (!entry) {
        if (settingPanel) settingPanel->SetActive(false);
        return;
    }
    if (settingPanel) settingPanel->SetActive(true);
    // Filling the inputs must not count as typing: a notification would run
    // OnDisplayNameValueChanged and turn a name that is none into an empty text merely by
    // selecting the entry.
    if (inputFieldDisplayName) inputFieldDisplayName->SetTextWithoutNotify(entry->name.value_or(""));
    if (inputFieldLife) inputFieldLife->SetTextWithoutNotify(std::to_string(entry->life));
    RefreshSkillTriggerEventList();
}

void BossLibManager::RefreshSkillTriggerEventList() {
    DestroyRows(m_bossSkillTriggerObjectList);
    engine::ui::RectTransform* container = triggerEventListContainer.get();
    BossLibObjectConfig* entry = EditedEntry();
    if (!container || !entry) return;
    // The rows share the entry with the selected row, which outlives them.
    std::shared_ptr<BossLibObjectConfig> owner = m_SelectedBossObjectItem->config;
    const auto& events = entry->skillEventList;
    // Two events give 60 * 2 + 35 = 155, with rows at -35 and -95. With no events the height is
    // 35.
    RowList::ResetHeight(container, kEventStep * static_cast<float>(events.size()) + kEventTop);
    if (!bossSkillTriggerObjectItemObject) return;
    engine::Ref<BossLibManager> self(this);
    // Stands in for the three row callbacks this dialog has no use for; only the fourth, which
    // removes the event, does any work.
    auto nothing = [](BossSkillEventObjectItem*) {};
    for (size_t i = 0; i < events.size(); ++i) {
        auto* row = RowList::CloneRow<BossSkillEventObjectItem>(
            bossSkillTriggerObjectItemObject.get(), container, i,
            {kEventLeft, -kEventStep * static_cast<float>(i) - kEventTop});
        if (!self) return;
        if (!row) continue;
        row->Init(events[i], nothing, nothing, nothing, [self, owner](BossSkillEventObjectItem* removed) {
            if (!self || !removed) return;
            // The event is taken from the entry the row was built for, held by the captured owner,
            // and not from whatever is selected when the button is pressed.
            std::erase(owner->skillEventList, removed->config());
            self->RefreshSkillTriggerEventList();
        });
        m_bossSkillTriggerObjectList.emplace_back(row);
    }
}

void BossLibManager::OnAddTriggerEventClick() {
    BossLibObjectConfig* entry = EditedEntry();
    if (!entry) return;
    entry->skillEventList.push_back(std::make_shared<BossSkillEventConfig>());
    RefreshSkillTriggerEventList();
}

void BossLibManager::OnDisplayNameValueChanged(const std::string& text) {
    BossLibObjectConfig* entry = EditedEntry();
    if (!entry) return;
    entry->name = text;
    // The selected row is certain to exist here, because EditedEntry gave an entry. Only that row
    // is redrawn; rebuilding the list would drop the selection in the middle of typing.
    m_SelectedBossObjectItem->Refresh();
}

void BossLibManager::OnLifeValueChanged(const std::string& text) {
    BossLibObjectConfig* entry = EditedEntry();
    if (!entry) return;
    std::optional<int32_t> life = engine::text::TryParseInt32(text);
    // The input's text is left alone: with a life of 20, typing "2x" keeps 20 in the entry while
    // the field goes on showing "2x".
    if (!life) {
        engine::log::Warning("BossLibManager: life is not an integer: \"" + text + "\"");
        return;
    }
    entry->life = *life;
}

void BossLibManager::OnRemoveBossObjectItem(BossLibObjectItem* item) {
    if (!item || !m_LevelConfig || !m_LevelConfig->bossInfoConfig) return;
    // Shared ownership is taken before anything is erased: the entry's id is still needed for the
    // placements, and the rebuild below destroys the row that item points to.
    std::shared_ptr<BossLibObjectConfig> entry = item->config;
    BossInfoConfig& info = *m_LevelConfig->bossInfoConfig;
    // The library is matched by pointer, the placements by id: removing the entry with id 3 also
    // drops each placement whose libId is 3. Null placements stay.
    std::erase(info.bossLib, entry);
    if (entry)
        std::erase_if(info.bossList, [&entry](const std::shared_ptr<BossObjectConfig>& placement) {
            return placement && placement->libId == entry->id;
        });
    RefreshBossObjectList();
    m_SelectedBossObjectItem = nullptr;
    // The selection is gone by now, so this hides the settings pane, even when the entry being
    // edited was not the one removed.
    RefreshSettingPanel();
}

void BossLibManager::OnBossObjectSelectedHandle(BossLibObjectItem*) {
    // The select button chooses nothing in this dialog.
}

// Visits only the references set in the scene. The rows, the selection, the level and the listener
// ids are run-time state and are left out.
void BossLibManager::Reflect(engine::FieldVisitor& v) {
    v.Field("settingPanel", settingPanel);
    v.Field("bossListContainer", bossListContainer);
    v.Field("triggerEventListContainer", triggerEventListContainer);
    v.Field("bttnAddBoss", bttnAddBoss);
    v.Field("bttnClose", bttnClose);
    v.Field("bttnAddTriggerEvent", bttnAddTriggerEvent);
    v.Field("inputFieldDisplayName", inputFieldDisplayName);
    v.Field("inputFieldLife", inputFieldLife);
    v.Field("bossObjectItemObject", bossObjectItemObject);
    v.Field("bossSkillTriggerObjectItemObject", bossSkillTriggerObjectItemObject);
}

}  // namespace LevelEditor
