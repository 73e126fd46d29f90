/*
 * Edits one boss skill in place: its name, the entity it creates with that entity's properties,
 * and where the entity goes. Init shows the skill and then wires the controls, after which each
 * handler writes directly into the shared skill record, with no save step. The entity kind picks
 * the catalogue, the chosen type is looked up in it, and the type's entry decides which property
 * rows appear, so a change at one level resets those below it. Fixed cells are copied from the
 * board selection, and holding the show button marks them on the board until it is released.
 * Removal goes through the panel, which rebuilds all rows.
 */
#include "leveleditor/panels/BossSkillObjectItem.h"

#include <algorithm>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/text/Format.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "leveleditor/MatchUtils.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/BossSkillEditManager.h"
#include "leveleditor/panels/PropertyItem.h"
#include "leveleditor/panels/PropertyList.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

namespace LevelEditor {

namespace {

// Caption of the entity button after a change of kind, until a type is chosen.
constexpr const char* kNoEntity = "选择物体";

void SetCaption(engine::ui::Button* button, const std::string& text) {
    if (!button) return;
    if (auto* label = button->Owner().GetComponentInChildren<engine::ui::Text>(true)) label->SetText(text);
}

// Ids and display names of a type list, in catalogue order.
void Fill(const std::vector<UITypeConfig>& types, std::vector<int32_t>& ids,
          std::vector<std::string>& names) {
    // Cleared first so that ids and names start out level and stay parallel: the same index names
    // one type in both.
    ids.clear();
    names.clear();
    for (const UITypeConfig& type : types) {
        ids.push_back(type.id);
        names.push_back(type.displayName.value_or(""));
    }
}

// An unknown id falls back to position 0: with ids 1, 2, 5 the id 5 gives 2, while 9 gives 0. Only
// the dropdown shows the first type then; the skill's own id is not changed.
int PositionOf(int32_t id, const std::vector<int32_t>& ids) {
    auto at = std::find(ids.begin(), ids.end(), id);
    return at == ids.end() ? 0 : static_cast<int>(at - ids.begin());
}

}  // namespace

void BossSkillObjectItem::OnCreate() {
    LevelEditorDataManager& data = LevelEditorManager::Data();
    Fill(data.bossSkillEntityType, m_EntityTypeIDs, m_EntityTypeDisPlayNames);
    Fill(data.bossSkillLocationType, m_LocationTypeIDs, m_LocationTypeDisPlayNames);
    if (dropdownEntityType) {
        // Options already in the dropdown are removed, otherwise positions would be shifted
        // against the id list and a choice would store the wrong type.
        dropdownEntityType->ClearOptions();
        dropdownEntityType->AddOptions(m_EntityTypeDisPlayNames);
    }
    if (dropdownLocationType) {
        dropdownLocationType->ClearOptions();
        dropdownLocationType->AddOptions(m_LocationTypeDisPlayNames);
    }
    // Press and release arrive as named messages and not through the controls' events, so they
    // have no entry in m_unwire.
    OnMessage("OnBttnShowLocationPointerDown",
              [this](const std::string&) { OnBttnShowLocationPointerDown(); });
    OnMessage("OnBttnShowLocationPointerUp", [this](const std::string&) { OnBttnShowLocationPointerUp(); });
}

void BossSkillObjectItem::OnDestroyed() {
    HideTargets();  // a rebuild while the control is held must not leave the marks on
    // Each stored closure removes one listener. Clearing the list afterwards keeps a second call
    // from removing them again.
    for (const auto& unwire : m_unwire)
        unwire();
    m_unwire.clear();
}

// Values are shown before the listeners exist. The emptiness test keeps a second Init from wiring
// the controls twice, which would run every handler two times per edit; the handlers read m_Config
// when called, so they follow the new skill without being wired again.
void BossSkillObjectItem::Init(std::shared_ptr<BossSkillConfig> skill) {
    m_Config = std::move(skill);
    ShowSkill();
    if (m_unwire.empty()) Connect();
}

// Rebinds the skill but refreshes only the two dropdowns. Use Init when the name, properties and
// location controls must follow as well.
void BossSkillObjectItem::skillConfig(std::shared_ptr<BossSkillConfig> skill) {
    m_Config = std::move(skill);
    ShowKinds();
}

// A skill may lack its entity or location part; the matching dropdown then keeps its position.
void BossSkillObjectItem::ShowKinds() {
    if (!m_Config) return;
    if (dropdownEntityType && m_Config->entityConfig)
        dropdownEntityType->SetValueWithoutNotify(
            PositionOf(m_Config->entityConfig->entityTypeId, m_EntityTypeIDs));
    if (dropdownLocationType && m_Config->locationConfig)
        dropdownLocationType->SetValueWithoutNotify(
            PositionOf(m_Config->locationConfig->locationTypeId, m_LocationTypeIDs));
}

void BossSkillObjectItem::Connect() {
    engine::Ref<BossSkillObjectItem> self(this);
    // Records how to undo one listener. The event is held by reference and lives inside its
    // control, so the closure tests the control first and touches the event only while the control
    // exists. The control is passed by value so that the closure owns its own Ref.
    auto keep = [this](auto& event, uint64_t token, auto control) {
        m_unwire.push_back([control, token, &event] {
            if (control) event.RemoveListener(token);
        });
    };
    if (engine::Ref<engine::ui::InputField> c = inputFieldName)
        keep(c->onValueChanged, c->onValueChanged.AddListener([self](const std::string& text) {
            if (self) self->OnNameValueChanged(text);
        }),
             c);
    // Buttons share one shape of handler, a member function without arguments, so they are wired
    // through this helper. A button not set in the scene is skipped.
    auto click = [&](const engine::Ref<engine::ui::Button>& c, void (BossSkillObjectItem::*handler)()) {
        if (!c) return;
        keep(c->onClick, c->onClick.AddListener([self, handler] {
            if (self) (self.get()->*handler)();
        }),
             c);
    };
    click(bttnRemove, &BossSkillObjectItem::OnRemoveClick);
    if (engine::Ref<engine::ui::Dropdown> c = dropdownEntityType)
        keep(c->onValueChanged, c->onValueChanged.AddListener([self](int position) {
            if (self) self->OnEntityTypeValueChanged(position);
        }),
             c);
    click(bttnSelecteEntity, &BossSkillObjectItem::OnSelectEntityClick);
    if (engine::Ref<engine::ui::Dropdown> c = dropdownLocationType)
        keep(c->onValueChanged, c->onValueChanged.AddListener([self](int position) {
            if (self) self->OnLocationTypeValueChanged(position);
        }),
             c);
    click(bttnSelectLocation, &BossSkillObjectItem::OnSelectLocationClick);
    if (engine::Ref<engine::ui::InputField> c = inputFieldRandomCount)
        keep(c->onValueChanged, c->onValueChanged.AddListener([self](const std::string& text) {
            if (self) self->OnRandomCountValueChanged(text);
        }),
             c);
    if (engine::Ref<engine::ui::Toggle> c = toggleAvoidProp)
        keep(c->onValueChanged, c->onValueChanged.AddListener([self](bool on) {
            if (self) self->OnAvoidPropValueChanged(on);
        }),
             c);
}

// Fills every control without notification, so showing a skill does not edit it. The kind comes
// before the type because both describe the same entity record.
void BossSkillObjectItem::ShowSkill() {
    if (!m_Config) return;
    if (inputFieldName) inputFieldName->SetTextWithoutNotify(m_Config->displayName.value_or(""));
    ShowKinds();
    const BossSkillGeneEntityConfig* entity = m_Config->entityConfig.get();
    const std::string type = entity ? entity->type.value_or("") : "";
    // A skill without a chosen type keeps the caption and property rows as they are, since there
    // is nothing to look up.
    if (!type.empty()) {
        // When the catalogue lacks the type, the caption stays but the property list is still
        // refreshed, with a null entry.
        std::shared_ptr<UIInfoConfig> entry = GetUIInfoConfig(type);
        if (entry) SetCaption(bttnSelecteEntity.get(), entry->displayName);
        RefreshEntityPropertyList(entry);
    }
    RefreshLocationInputs();
    if (toggleAvoidProp && m_Config->locationConfig)
        toggleAvoidProp->SetIsOnWithoutNotify(m_Config->locationConfig->avoidProp);
}

// The same name is searched in a different catalogue depending on the skill's current entity kind,
// so the kind must be stored before this is called. A kind other than the three handled gives
// null, which callers take as an entry without caption or properties.
std::shared_ptr<UIInfoConfig> BossSkillObjectItem::GetUIInfoConfig(const std::string& name) const {
    if (!m_Config || !m_Config->entityConfig) return nullptr;
    const char* key = nullptr;
    switch (m_Config->entityConfig->entityTypeId) {
        case kEntityChip:
            key = LevelEditorDataManager::CHIP_INFO_CONFIG;
            break;
        case kEntityBlock:
            key = LevelEditorDataManager::BLOCK_INFO_CONFIG;
            break;
        case kEntityChipChild:
            key = LevelEditorDataManager::CHIP_CHILD_INFO_CONFIG;
            break;
        default:
            return nullptr;
    }
    return LevelEditorManager::Data().GetUIInfoConfigByName(key, name);
}

// The entry says which properties exist and the skill's ps holds their values, so the two are
// passed together. Without an entity the entry is replaced by null and the values by an empty map.
// Edits in the rows come back through OnEntityPropertyUpdate.
void BossSkillObjectItem::RefreshEntityPropertyList(const std::shared_ptr<UIInfoConfig>& entry) {
    const BossSkillGeneEntityConfig* entity = m_Config ? m_Config->entityConfig.get() : nullptr;
    engine::Ref<BossSkillObjectItem> self(this);
    PropertyList::Refresh(
        m_EntityPropertyItems, entity ? entry : nullptr, entity ? entity->ps : PropMap{},
        entityPsContainer.get(),
        {enumPropertyItemObject.get(), floatPropertyItemObject.get(), intPropertyItemObject.get()},
        [self](PropertyItem* row) {
            if (self) self->OnEntityPropertyUpdate(row);
        });
}

// The random count is shown only for random locations. For a location type that is neither fixed
// nor random the container keeps its current visibility.
void BossSkillObjectItem::RefreshLocationInputs() {
    const BossSkillReleaseLocationConfig* location = m_Config ? m_Config->locationConfig.get() : nullptr;
    if (!location) return;
    engine::GameObject* random = randomLocationContainer ? &randomLocationContainer->Owner() : nullptr;
    if (location->locationTypeId == kLocationFixed) {
        if (random) random->SetActive(false);
    } else if (location->locationTypeId == kLocationRandom) {
        if (random) random->SetActive(true);
        // The count is written to the field each time the random type is shown, so switching to
        // fixed cells and back brings the stored number up again.
        if (inputFieldRandomCount)
            inputFieldRandomCount->SetTextWithoutNotify(std::to_string(location->randomCount));
    }
}

// ---------------------------------------------------------------- edits

void BossSkillObjectItem::OnNameValueChanged(const std::string& text) {
    // Written on every change of the text, and an empty text is stored as an empty name.
    if (m_Config) m_Config->displayName = text;
}

void BossSkillObjectItem::OnEntityTypeValueChanged(int position) {
    if (!m_Config || !m_Config->entityConfig) return;
    // The lower bound is tested before the cast, as -1 would turn into a very large index.
    if (position < 0 || static_cast<size_t>(position) >= m_EntityTypeIDs.size()) return;
    BossSkillGeneEntityConfig& entity = *m_Config->entityConfig;
    entity.entityTypeId = m_EntityTypeIDs[static_cast<size_t>(position)];
    // The old type and its properties belong to the previous kind's catalogue, so both are dropped
    // with the rows that edited them. Keeping them would leave a chip's name to be looked up among
    // blocks, for example.
    entity.ps.Clear();
    entity.type = "";
    SetCaption(bttnSelecteEntity.get(), kNoEntity);
    PropertyList::Clear(m_EntityPropertyItems);
}

// The choices depend on the kind stored in the skill. Chips and chip children come from ready-made
// dictionaries, while blocks are gathered here because they need a size filter.
void BossSkillObjectItem::OnSelectEntityClick() {
    if (!m_Config || !m_Config->entityConfig) return;
    LevelEditorDataManager& data = LevelEditorManager::Data();
    PropMap choices;
    switch (m_Config->entityConfig->entityTypeId) {
        case kEntityChip:
            choices = data.chipTypeDic;
            break;
        case kEntityChipChild:
            choices = data.chipChildTypeDic;
            break;
        case kEntityBlock:
            // A skill creates blocks on single cells, so a 1 x 1 block is offered and a 2 x 1
            // block is not.
            for (const auto& block : data.blockInfos)
                if (block && block->sizeConfig.x == 1 && block->sizeConfig.y == 1)
                    choices.TryAdd(block->name, block->displayName);
            break;
        default:
            return;  // a kind without a catalogue has nothing to choose
    }
    TypeSelectManager* picker = TypeSelectManager::instance.get();
    if (!picker) return;
    picker->Show(choices, [self = engine::Ref<BossSkillObjectItem>(this)](const std::string& name) {
        if (self) self->OnEntitySelectedHandle(name);
    });
}

void BossSkillObjectItem::OnEntitySelectedHandle(const std::string& name) {
    if (!m_Config || !m_Config->entityConfig) return;
    BossSkillGeneEntityConfig& entity = *m_Config->entityConfig;
    // Values of the previous type are cleared before the defaults are set, otherwise properties
    // the new type lacks would stay in the skill.
    entity.ps.Clear();
    entity.type = name;
    std::shared_ptr<UIInfoConfig> entry = GetUIInfoConfig(name);
    // Every property gets its default at once, so the skill is complete even if the user edits
    // nothing. It also creates the keys that OnEntityPropertyUpdate requires. The key used is the
    // property's own name, not the key of the catalogue map.
    if (entry)
        for (const auto& [key, property] : entry->properties)
            if (property) entity.ps.Set(property->name, property->defaultValue);
    // An unknown type blanks the caption, although its name is still stored in the skill.
    SetCaption(bttnSelecteEntity.get(), entry ? entry->displayName : "");
    RefreshEntityPropertyList(entry);
}

void BossSkillObjectItem::OnEntityPropertyUpdate(PropertyItem* row) {
    if (!row || !m_Config || !m_Config->entityConfig) return;
    PropMap& ps = m_Config->entityConfig->ps;
    const std::string key = row->GetKey();
    // Only keys already present are updated, so a row cannot add a property that the chosen type
    // did not bring.
    if (ps.Contains(key)) ps.Set(key, row->GetValue());
}

void BossSkillObjectItem::OnLocationTypeValueChanged(int position) {
    if (!m_Config || !m_Config->locationConfig) return;
    if (position < 0 || static_cast<size_t>(position) >= m_LocationTypeIDs.size()) return;
    // Cells and random count are both kept when the type changes, so switching back loses neither.
    m_Config->locationConfig->locationTypeId = m_LocationTypeIDs[static_cast<size_t>(position)];
    RefreshLocationInputs();
}

void BossSkillObjectItem::OnRandomCountValueChanged(const std::string& text) {
    if (!m_Config || !m_Config->locationConfig) return;
    std::optional<int32_t> count = engine::text::TryParseInt32(text);
    // The old count stays while the text is no integer. The field is not rewritten, so the user
    // can go on typing.
    if (!count) {
        engine::log::Warning("BossSkillObjectItem: randomCount is not an integer: \"" + text + "\"");
        return;
    }
    m_Config->locationConfig->randomCount = *count;
}

void BossSkillObjectItem::OnAvoidPropValueChanged(bool on) {
    if (m_Config && m_Config->locationConfig) m_Config->locationConfig->avoidProp = on;
}

void BossSkillObjectItem::OnSelectLocationClick() {
    if (!m_Config || !m_Config->locationConfig) return;
    std::vector<Coord>& coords = m_Config->locationConfig->coords;
    // The list is replaced, not extended: choosing again with nothing selected leaves the skill
    // without fixed cells. The coords are copies, so later changes to the board selection do not
    // reach the skill.
    coords.clear();
    if (LevelEditorManager* manager = LevelEditorManager::instance.get())
        for (const auto& view : manager->GetSelectedTerrainItems())
            if (view) coords.push_back(view->coord);
}

// The panel drops all rows while rebuilding, this one included, so nothing may touch the row after
// the call.
void BossSkillObjectItem::OnRemoveClick() {
    if (BossSkillEditManager* panel = BossSkillEditManager::instance.get())
        panel->OnRemoveBossSkillObject(this);
}

void BossSkillObjectItem::OnBttnShowLocationPointerDown() {
    // Marks from an earlier press are taken off first, so two presses without a release between
    // them cannot leave icons behind.
    HideTargets();
    LevelEditorManager* manager = LevelEditorManager::instance.get();
    if (!manager || !m_Config || !m_Config->locationConfig) return;
    for (Coord c : m_Config->locationConfig->coords)
        if (TerrainItem* view = manager->GetTerrainItemByCoord(c)) {  // cells off the board are skipped
            view->ShowSkillTargetIcon();
            // The marked views themselves are remembered, not the coords, so the release unmarks
            // the right cells even if the skill's coords were changed meanwhile.
            m_ShownTargets.emplace_back(view);
        }
}

void BossSkillObjectItem::OnBttnShowLocationPointerUp() {
    HideTargets();
}

// The list is emptied by the swap before any view is touched, so calling this again, as a press or
// the destruction of the row does, finds nothing left to hide. Views that have gone since are
// skipped.
void BossSkillObjectItem::HideTargets() {
    std::vector<engine::Ref<TerrainItem>> shown;
    shown.swap(m_ShownTargets);
    for (const auto& view : shown)
        if (view) view->HideSkillTargetIcon();
}

// Lists only the controls and row templates set in the scene. The bound skill, the type lists and
// the listeners are left out because they are filled at run time.
void BossSkillObjectItem::Reflect(engine::FieldVisitor& v) {
    v.Field("inputFieldName", inputFieldName);
    v.Field("bttnRemove", bttnRemove);
    v.Field("dropdownEntityType", dropdownEntityType);
    v.Field("bttnSelecteEntity", bttnSelecteEntity);
    v.Field("entityPsContainer", entityPsContainer);
    v.Field("dropdownLocationType", dropdownLocationType);
    v.Field("randomLocationContainer", randomLocationContainer);
    v.Field("bttnSelectLocation", bttnSelectLocation);
    v.Field("inputFieldRandomCount", inputFieldRandomCount);
    v.Field("toggleAvoidProp", toggleAvoidProp);
    v.Field("enumPropertyItemObject", enumPropertyItemObject);
    v.Field("floatPropertyItemObject", floatPropertyItemObject);
    v.Field("intPropertyItemObject", intPropertyItemObject);
}

}  // namespace LevelEditor
