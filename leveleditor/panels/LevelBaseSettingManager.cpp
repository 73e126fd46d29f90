/*
 * Moves values between the current level and the panel's controls, with the two directions kept
 * apart: Refresh and its helpers push the level into the controls silently, and the handlers bound
 * in Wire write each change of a control into the level. The level is looked up at each use, so a
 * switch of level needs no new wiring. Dropdown options stand for catalogue entries by position in
 * the lists that OnFirstFrame fills, so that has to run before Refresh can select the right entry.
 * Goals are changed in `level->targets` first, and the rows are then rebuilt from it.
 */
#include "leveleditor/panels/LevelBaseSettingManager.h"

#include <cmath>
#include <limits>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Format.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "leveleditor/MatchUtils.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/BossLibManager.h"
#include "leveleditor/panels/BossSetting.h"
#include "leveleditor/panels/LevelTargetItem.h"
#include "leveleditor/panels/PanelListeners.h"
#include "leveleditor/panels/RowList.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

namespace LevelEditor {

engine::Ref<LevelBaseSettingManager> LevelBaseSettingManager::instance;

// Can be null while no level is current, so each caller tests the result before using it.
LevelConfig* LevelBaseSettingManager::Level() const {
    return LevelEditorManager::Data().currentLevel.get();
}

// ---------------------------------------------------------------- lifecycle

void LevelBaseSettingManager::OnCreate() {
    instance = this;
    m_LevelTargets.clear();
    Wire();
}

void LevelBaseSettingManager::OnFirstFrame() {
    const LevelEditorDataManager& data = LevelEditorManager::Data();
    m_LimitationIds.clear();
    m_LimitationDisplayNames.clear();
    // Id and display name are pushed in pairs, so option i of the dropdown stands for
    // m_LimitationIds[i]. The handler and Refresh both rely on this match.
    for (const UITypeConfig& type : data.limitationTypeConfigs) {
        m_LimitationIds.push_back(type.id);
        m_LimitationDisplayNames.push_back(type.displayName.value_or(""));
    }
    m_levelBgs.clear();
    m_levelBgDisplayNames.clear();
    for (const auto& bg : data.levelBgConfig) {
        // A null entry is left out of both lists, which keeps the positions matched: a catalogue
        // of {a, null, b} gives options 0 and 1, and option 1 maps to b.
        if (!bg) continue;
        m_levelBgs.push_back(bg->name);
        m_levelBgDisplayNames.push_back(bg->displayName);
    }
    if (limitationDropdown) {
        // Cleared first, so that options already in the dropdown do not shift the positions of the
        // catalogue's entries.
        limitationDropdown->ClearOptions();
        limitationDropdown->AddOptions(m_LimitationDisplayNames);
    }
    if (levelBgDropdown) {
        levelBgDropdown->ClearOptions();
        levelBgDropdown->AddOptions(m_levelBgDisplayNames);
    }
}

void LevelBaseSettingManager::OnDestroyed() {
    PanelListeners::Unwire(m_unwire);
    m_LevelTargets.clear();
    // Cleared only while it still points here; a panel created later has already registered itself
    // and has to stay registered.
    if (instance.get() == this) instance = nullptr;
}

void LevelBaseSettingManager::Wire() {
    engine::Ref<LevelBaseSettingManager> self(this);
    // Generic over the control, its event and the value type, so float, int, bool and text events
    // share one binding. The captured Ref is tested at each call, so a late event finds an empty
    // Ref and does nothing.
    auto wire = [&](auto* control, auto& event, auto handler) {
        PanelListeners::Listen(m_unwire, control, event, [self, handler](auto value) {
            if (self) (self.get()->*handler)(value);
        });
    };
    auto click = [&](engine::ui::Button* b, void (LevelBaseSettingManager::*handler)()) {
        if (!b) return;
        PanelListeners::Listen(m_unwire, b, b->onClick, [self, handler] {
            if (self) (self.get()->*handler)();
        });
    };
    using P = LevelBaseSettingManager;
    // The null test has to come before the call, because the argument `s->onValueChanged` already
    // dereferences the control. A control not set in the scene is just left unwired.
    if (auto* s = rowSlider.get()) wire(s, s->onValueChanged, &P::OnRowValueChanged);
    if (auto* s = colSlider.get()) wire(s, s->onValueChanged, &P::OnColValueChanged);
    if (auto* d = limitationDropdown.get()) wire(d, d->onValueChanged, &P::OnLimitationDropdownValueChanged);
    if (auto* f = limitationInput.get()) wire(f, f->onValueChanged, &P::OnLimitationInputValueChanged);
    if (auto* f = chargeCoeInput.get()) wire(f, f->onValueChanged, &P::OnChargeCoeValueChanged);
    if (auto* t = bossActiveToggle.get()) wire(t, t->onValueChanged, &P::OnBossActiveToggleValueChange);
    if (auto* d = levelBgDropdown.get()) wire(d, d->onValueChanged, &P::OnLevelBgChanged);
    click(difficultyButton.get(), &P::OnSelectDifficultyClick);
    // AddLevelTarget is overloaded; the cast picks the form without arguments, which makes a new
    // goal.
    click(addTargetButton.get(), static_cast<void (P::*)()>(&P::AddLevelTarget));
    click(bttnEditBoss.get(), &P::OnBttnEditBossClick);
}

// ---------------------------------------------------------------- showing

void LevelBaseSettingManager::Show() {
    Owner().SetAsLastSibling();
}

std::string LevelBaseSettingManager::ChargeCoeText(float value) {
    return engine::text::Shortest(value);
}

std::optional<float> LevelBaseSettingManager::ParseChargeCoe(const std::string& text) {
    std::optional<double> value = engine::text::TryParseDouble(text);
    // The range is tested on the double before the cast, since converting a double beyond a
    // float's range is undefined. A parsed 1e39 is above the float maximum of about 3.4e38 and
    // gives none, while 0.25 passes.
    if (!value || !std::isfinite(*value) || std::fabs(*value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*value);
}

void LevelBaseSettingManager::Refresh() {
    LevelConfig* level = Level();
    if (!level) return;
    LevelEditorDataManager& data = LevelEditorManager::Data();
    if (difficultyText) {
        // A difficulty id that the catalogue lacks is shown as an empty label; the level keeps the
        // id.
        std::optional<UITypeConfig> difficulty = data.GetDifficultyTypeConfigById(level->difficulty);
        difficultyText->SetText(difficulty ? difficulty->displayName.value_or("") : "");
    }
    if (chargeCoeInput) chargeCoeInput->SetTextWithoutNotify(ChargeCoeText(level->chargeCoe));
    // The silent setter matters most here: a level with h = 40 is shown at the slider's end, 30,
    // and a notification would write that 30 into the level and rebuild the board just because it
    // was shown.
    if (rowSlider) rowSlider->SetValueWithoutNotify(static_cast<float>(level->h));
    if (colSlider) colSlider->SetValueWithoutNotify(static_cast<float>(level->w));
    if (limitationInput) limitationInput->SetTextWithoutNotify(std::to_string(level->limitCount));
    // The inverse of the handler's lookup: with ids {1, 3, 7}, a limit of 3 selects option 1.
    if (limitationDropdown)
        limitationDropdown->SetValueWithoutNotify(MatchUtils::GetListIndex(level->limit, m_LimitationIds));
    if (levelBgDropdown)
        levelBgDropdown->SetValueWithoutNotify(MatchUtils::GetListIndex(level->bg.value_or(""), m_levelBgs));
    RefreshLevelTarget();
    RefreshBoss();
}

void LevelBaseSettingManager::RefreshBoss() {
    LevelConfig* level = Level();
    // No level, no boss config and a config with `hasBoss` false are all shown alike: toggle off
    // and both buttons hidden.
    const bool on = level && level->bossInfoConfig && level->bossInfoConfig->hasBoss;
    if (bossActiveToggle) bossActiveToggle->SetIsOnWithoutNotify(on);
    if (bttnEditBoss) bttnEditBoss->Owner().SetActive(on);
    if (bttnEditSkill) bttnEditSkill->Owner().SetActive(on);
}

// ---------------------------------------------------------------- goals

void LevelBaseSettingManager::RefreshLevelTarget() {
    // Rows are dropped before the tests below, so without a current level the list ends up empty
    // instead of showing the goals of the level before.
    RowList::DropAll(m_LevelTargets);
    LevelConfig* level = Level();
    engine::ui::RectTransform* container = levelTargetContainer.get();
    if (!level || !container) return;
    // Four goals give a height of 40 * 4 + 3 = 163. The height is set once here, for the whole
    // list; adding a single row does not change it.
    RowList::ResetHeight(container, kTargetStep * static_cast<float>(level->targets.size()) + kTargetTop);
    // Walks a copy of the list, so a change to `targets` while a row is being made cannot
    // invalidate the loop's iterators. The copied pointers still refer to the level's own goals.
    for (const auto& goal : std::vector<std::shared_ptr<LevelTargetConfig>>(level->targets))
        AddLevelTarget(goal);
}

void LevelBaseSettingManager::AddLevelTarget(std::shared_ptr<LevelTargetConfig> config) {
    // The place follows from the rows made so far: the first row is at y = -3 and the third, with
    // n = 2, at -3 - 80 = -83. A row that cannot be cloned is not added, so the next one takes its
    // place and no gap appears.
    const size_t n = m_LevelTargets.size();
    auto* row = RowList::CloneRow<LevelTargetItem>(levelTargetItemObject.get(), levelTargetContainer.get(), n,
                                                   {0, -kTargetTop - kTargetStep * static_cast<float>(n)});
    if (!row) return;
    row->config(std::move(config));
    m_LevelTargets.emplace_back(row);
}

void LevelBaseSettingManager::AddLevelTarget() {
    LevelConfig* level = Level();
    if (!level) return;
    LevelEditorDataManager& data = LevelEditorManager::Data();
    auto goal = std::make_shared<LevelTargetConfig>();
    // These two values stand when the catalogue has no entry 1; the goal is then still added, with
    // a warning and without the copied fields.
    goal->id = 1;
    goal->type = 1;
    if (auto object = data.GetLevelTargetObjectConfigById(1)) {
        // The object's tags, resource and name are copied into the goal beside its id, so the goal
        // carries them itself.
        goal->id = object->id;
        goal->tags = object->tags;
        goal->resource = object->resource;
        goal->display_name = object->display_name;
    } else {
        engine::log::Warning("LevelBaseSettingManager: the catalogue has no target object 1");
    }
    if (std::optional<UITypeConfig> type = data.GetTargetTypeConfigById(1))
        goal->type_name = type->displayName;
    else
        engine::log::Warning("LevelBaseSettingManager: the catalogue has no target type 1");
    goal->count = 1;
    goal->arriveNoGenerate = false;
    level->targets.push_back(goal);
    // A full rebuild, not one appended row, because the container's height has to grow with the
    // list.
    RefreshLevelTarget();
}

void LevelBaseSettingManager::RemoveLevelTarget(LevelTargetItem* row) {
    LevelConfig* level = Level();
    if (!level || !row) return;
    // Shared pointers compare by address, so another goal with the same type, object and count
    // stays in the level.
    std::erase(level->targets, row->config());
    // The rebuild drops `row` along with the others, so neither this method nor its caller may use
    // it afterwards.
    RefreshLevelTarget();
}

// ---------------------------------------------------------------- edits

void LevelBaseSettingManager::Resize(int32_t LevelConfig::*field, float value) {
    LevelConfig* level = Level();
    // NaN and infinity are turned away because casting them to an integer is undefined.
    if (!level || !std::isfinite(value)) return;
    const auto n = static_cast<int32_t>(std::trunc(value));
    // Compared after truncation, so a slider that reports 8.4 on a board of 8 rows causes no
    // rebuild, while 9.7 sets 9 and does.
    if (n == level->*field) return;
    level->*field = n;
    // The new size is already in the level at this point, so the rebuild can see it. Without a
    // controller the level still keeps the edit.
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RefreshTerrain();
}

// Rows are the level's `h` and columns its `w`; passing the member lets both sliders share the
// checks in Resize.
void LevelBaseSettingManager::OnRowValueChanged(float value) {
    Resize(&LevelConfig::h, value);
}

void LevelBaseSettingManager::OnColValueChanged(float value) {
    Resize(&LevelConfig::w, value);
}

void LevelBaseSettingManager::OnLimitationDropdownValueChanged(int option) {
    LevelConfig* level = Level();
    // Until OnFirstFrame has filled the list it is empty, and this test then rejects every option.
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (!level || option < 0 || static_cast<size_t>(option) >= m_LimitationIds.size()) return;
    level->limit = m_LimitationIds[static_cast<size_t>(option)];
}

void LevelBaseSettingManager::OnLimitationInputValueChanged(const std::string& text) {
    LevelConfig* level = Level();
    if (!level) return;
    // Runs on each change of the text, so a half-typed number must not disturb the level: the last
    // count that parsed stays, and the field keeps what was typed until the next Refresh.
    if (std::optional<int32_t> count = engine::text::TryParseInt32(text)) level->limitCount = *count;
}

void LevelBaseSettingManager::OnChargeCoeValueChanged(const std::string& text) {
    LevelConfig* level = Level();
    if (!level) return;
    if (std::optional<float> value = ParseChargeCoe(text)) level->chargeCoe = *value;
}

void LevelBaseSettingManager::OnSelectDifficultyClick() {
    TypeSelectManager* picker = TypeSelectManager::instance.get();
    if (!picker) {
        engine::log::Error("LevelBaseSettingManager: the scene has no TypeSelectManager");
        return;
    }
    // The choice comes back later through the callback, when the panel may be gone, hence the Ref
    // tested inside it.
    picker->Show(LevelEditorManager::Data().difficultyTypeDic,
                 [self = engine::Ref<LevelBaseSettingManager>(this)](const std::string& key) {
                     if (self) self->OnSelectedDifficultyHandle(key);
                 });
}

void LevelBaseSettingManager::OnSelectedDifficultyHandle(const std::string& key) {
    LevelConfig* level = Level();
    std::optional<int32_t> id = engine::text::TryParseInt32(key);
    if (!level || !id) return;
    std::optional<UITypeConfig> difficulty = LevelEditorManager::Data().GetDifficultyTypeConfigById(*id);
    if (!difficulty) return;  // the picker offers only catalogue entries
    level->difficulty = difficulty->id;
    // Only the label depends on the difficulty here, so it is set directly instead of refreshing
    // the whole panel.
    if (difficultyText) difficultyText->SetText(difficulty->displayName.value_or(""));
}

void LevelBaseSettingManager::OnBossActiveToggleValueChange(bool on) {
    // Done before the level is looked up, so the buttons follow the toggle even without a current
    // level.
    if (bttnEditBoss) bttnEditBoss->Owner().SetActive(on);
    if (bttnEditSkill) bttnEditSkill->Owner().SetActive(on);
    LevelConfig* level = Level();
    if (!level) return;
    // Made on demand for either direction, so that switching off is also recorded, as `hasBoss`
    // false.
    if (!level->bossInfoConfig) level->bossInfoConfig = std::make_shared<BossInfoConfig>();
    BossInfoConfig& info = *level->bossInfoConfig;
    info.hasBoss = on;
    // Switching on only sets the flag. The lists below are emptied when switching off, so a boss
    // switched off and on again starts with none of its former entries.
    if (on) return;
    info.bossList.clear();
    info.bossLib.clear();
    info.skillLib.clear();
    // Both views are refreshed after the lists are emptied, so that they redraw from a level
    // without placements.
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RefreshBoss();
    // The placement control shows its buttons only while the level has a boss.
    if (BossSetting* placement = engine::scene::FindFirst<BossSetting>()) placement->Refresh();
}

void LevelBaseSettingManager::OnBttnEditBossClick() {
    if (BossLibManager* library = BossLibManager::instance.get())
        library->Show();
    else
        engine::log::Error("LevelBaseSettingManager: the scene has no BossLibManager");
}

void LevelBaseSettingManager::OnLevelBgChanged(int option) {
    LevelConfig* level = Level();
    // The background is stored by name, not by position, so the same guard as for the limitation
    // protects the lookup in m_levelBgs.
    if (!level || option < 0 || static_cast<size_t>(option) >= m_levelBgs.size()) return;
    level->bg = m_levelBgs[static_cast<size_t>(option)];
}

// Hands the visitor the controls set in the scene, each under its own name. The id and name lists
// and the goal rows are left out, since they are built at run time.
void LevelBaseSettingManager::Reflect(engine::FieldVisitor& v) {
    v.Field("rowSlider", rowSlider);
    v.Field("colSlider", colSlider);
    v.Field("limitationDropdown", limitationDropdown);
    v.Field("limitationInput", limitationInput);
    v.Field("chargeCoeInput", chargeCoeInput);
    v.Field("difficultyButton", difficultyButton);
    v.Field("difficultyText", difficultyText);
    v.Field("addTargetButton", addTargetButton);
    v.Field("levelTargetContainer", levelTargetContainer);
    v.Field("levelTargetItemObject", levelTargetItemObject);
    v.Field("bossActiveToggle", bossActiveToggle);
    v.Field("bttnEditBoss", bttnEditBoss);
    v.Field("bttnEditSkill", bttnEditSkill);
    v.Field("levelBgDropdown", levelBgDropdown);
}

}  // namespace LevelEditor
