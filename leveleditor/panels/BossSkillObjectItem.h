#pragma once
// LevelEditor::BossSkillObjectItem: the row of one boss skill in the skill panel (BossSkillEditManager). It
// edits the skill's name, its entity (the kind, from "boss_skill_entity_type": 3 a chip of
// "chip_info_config", 4 a one-cell block of "block_info_config", 5 a chip child of "chip_child_info_config";
// the entity chosen through the type picker, and its property rows) and where it lands (the kind, from
// "boss_skill_location_type": 1 shows the random-count input, 2 hides it; the fixed cells taken from the
// board selection, in selection order; the avoid-props toggle). Choosing an entity gives it every property's
// default; changing the entity kind forgets the entity ("选择物体" on its button). A property row writes only
// a key the entity already has. A random count that is no integer keeps the count with a warning.
//
// Holding the show-location control marks the board cells of the fixed cells (their skill target marks) until
// it is released; a row destroyed while it is held takes its marks away. Fixed cells no longer on the board
// are skipped.
//
// The row fills its two kind lists when it is created and connects its controls only after Init has shown
// the skill, so showing a skill never writes into it (a kind id not in its list shows the first entry and
// stays as it is). The show-location control reaches the row as the engine messages
// "OnBttnShowLocationPointerDown" and "OnBttnShowLocationPointerUp" (persistent calls of the template's
// pointer events). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "leveleditor/data/LevelConfig.h"
#include "leveleditor/data/UIInfoConfig.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class Dropdown;
class InputField;
class RectTransform;
class Toggle;
}  // namespace engine::ui

class PropertyItem;
class TerrainItem;

namespace LevelEditor {

class BossSkillObjectItem : public engine::Component {
public:
    // The entity kinds the editor knows, and the location kinds that show and hide the random count.
    static constexpr int32_t kEntityChip = 3;
    static constexpr int32_t kEntityBlock = 4;
    static constexpr int32_t kEntityChipChild = 5;
    static constexpr int32_t kLocationRandom = 1;
    static constexpr int32_t kLocationFixed = 2;

    // ---- set in the scene
    engine::Ref<engine::ui::InputField> inputFieldName, inputFieldRandomCount;
    engine::Ref<engine::ui::Button> bttnRemove, bttnSelecteEntity, bttnSelectLocation;
    engine::Ref<engine::ui::Dropdown> dropdownEntityType, dropdownLocationType;
    engine::Ref<engine::ui::RectTransform> entityPsContainer, randomLocationContainer;
    engine::Ref<engine::ui::Toggle> toggleAvoidProp;
    engine::Ref<engine::GameObject> enumPropertyItemObject, floatPropertyItemObject, intPropertyItemObject;

    // Keeps the skill, shows it, then connects the controls.
    void Init(std::shared_ptr<BossSkillConfig> skill);
    const std::shared_ptr<BossSkillConfig>& skillConfig() const { return m_Config; }
    // Keeps the skill and sets both kind lists to its ids, nothing more.
    void skillConfig(std::shared_ptr<BossSkillConfig> skill);

    // The catalogue entry of the entity kind's catalogue with that name; none for other kinds.
    std::shared_ptr<UIInfoConfig> GetUIInfoConfig(const std::string& name) const;

    // The user's edits.
    void OnNameValueChanged(const std::string& text);
    void OnEntityTypeValueChanged(int position);
    void OnSelectEntityClick();
    void OnEntitySelectedHandle(const std::string& name);
    void OnEntityPropertyUpdate(PropertyItem* row);
    void OnLocationTypeValueChanged(int position);
    void OnRandomCountValueChanged(const std::string& text);
    void OnAvoidPropValueChanged(bool on);
    void OnSelectLocationClick();
    void OnRemoveClick();
    void OnBttnShowLocationPointerDown();
    void OnBttnShowLocationPointerUp();

    const std::vector<int32_t>& EntityTypeIDs() const { return m_EntityTypeIDs; }
    const std::vector<int32_t>& LocationTypeIDs() const { return m_LocationTypeIDs; }
    const std::vector<engine::Ref<PropertyItem>>& EntityPropertyItems() const {
        return m_EntityPropertyItems;
    }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    void ShowSkill();
    void ShowKinds();
    void RefreshEntityPropertyList(const std::shared_ptr<UIInfoConfig>& entry);
    void RefreshLocationInputs();
    void Connect();
    void HideTargets();

    std::shared_ptr<BossSkillConfig> m_Config;
    std::vector<int32_t> m_EntityTypeIDs, m_LocationTypeIDs;  // catalogue order
    std::vector<std::string> m_EntityTypeDisPlayNames, m_LocationTypeDisPlayNames;
    std::vector<engine::Ref<PropertyItem>> m_EntityPropertyItems;
    std::vector<engine::Ref<TerrainItem>> m_ShownTargets;  // marked while the show-location control is held
    std::vector<std::function<void()>> m_unwire;
};

}  // namespace LevelEditor
