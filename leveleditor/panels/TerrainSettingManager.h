#pragma once
// LevelEditor::TerrainSettingManager: the side panel that shows and edits the selected board cells. It shows
// a value when every selected cell has it and a mixed form ("--", an off toggle, an empty field) when they
// disagree; each control writes its value into every selected cell's record at once and asks the board for
// the redraw the change needs. Its controls: activity, terrain type, gravity, the five cell flags, the chip,
// the step count, teleport pairs and covers.
//
// A refresh only sets what the controls show (every control silently), so showing a level or a selection
// never changes the level. The panel keeps no copy of cell data: it reads the controller's selection list
// itself at every refresh. The editing group (ContentSetting) is visible only while at least one cell is
// selected and all selected cells are active; the activity toggle stays outside it, so inactive cells can be
// switched on.
//
// Lifecycle: at creation it builds its gravity choices; on its first frame it wires its controls, fills the
// terrain types from "terrain_info_config" and refreshes. The panel is found on first use (instance()); a
// scene without exactly one active panel logs an error. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
class Text;
class Toggle;
}  // namespace engine::ui

class TerrainItem;

namespace LevelEditor {

class TerrainSettingManager : public engine::Component {
public:
    using Selection = std::vector<engine::Ref<TerrainItem>>;

    // The panel of the scene, found on first use; none (with an error) when the scene has no active panel.
    static TerrainSettingManager* instance();

    // ---- set in the scene
    engine::Ref<engine::GameObject> ContentSetting;  // the editing group
    engine::Ref<engine::ui::Text> terrainCoord;
    engine::Ref<engine::ui::Toggle> ActiveToggle;
    engine::Ref<engine::ui::Dropdown> terrainType;
    engine::Ref<engine::ui::Button> gravitySelect;  // buttons show their caption in a child text
    engine::Ref<engine::ui::Toggle> puddingToggle, ladybirdToggle, SkillSpawnToggle, GlassWindowToggle,
        PropGeneOnLevelStartToggle;
    engine::Ref<engine::ui::Button> chipSelect;
    engine::Ref<engine::GameObject> stepCount;  // the row of the step count field
    engine::Ref<engine::ui::InputField> stepCountInputField;
    engine::Ref<engine::ui::Button> transportSelect;
    engine::Ref<engine::ui::Text> transportText;
    engine::Ref<engine::ui::Button> coverSelect;
    engine::Ref<engine::GameObject> railwaySetting, bossSetting;  // the sub-panels

    // ---- state
    Selection& SelectedTerrainItems();
    // Gravity choices: "1" Top, "2" Bottom, "4" Left, "3" Right.
    const PropMap& Directions() const { return m_Directions; }
    const std::vector<std::string>& TerrainTypeNames() const { return m_TerrainTypeNames; }
    const std::shared_ptr<ChipObjectConfig>& ChipObject() const { return m_ChipObjectConfig; }

    // ---- refreshes
    // Brings the panel in front of its sibling panels and refreshes it.
    void Show();
    // Refreshes only while the panel is the front one.
    void Check2Refresh();
    void Refresh();
    void RefreshChip();
    void RefreshBossSetting();
    void RefreshStepCount();
    void RefreshTransport();
    void RefreshCover();

    // ---- edits of the controls
    void OnActiveValueChanged(bool on);
    void OnTerrainTypeValueChanged(int option);
    void OnGravitySelectClick();
    void OnPuddingValueChanged(bool on);
    void OnLadybirdValueChanged(bool on);
    void OnSkillSpawnValueChanged(bool on);
    void OnGlassWindowValueChange(bool on);
    void OnPropGeneOnLevelStartValueChanged(bool on);
    void OnChipSelectClick();
    // At the end of an edit of the field.
    void OnStepCountChanged(const std::string& text);
    void OnTransportClick();
    void OnCoverSelectClick();

    // ---- commands of the panel's buttons
    void OnEditChipClick();
    void ClearTransport();
    void ClearCover();

    // ---- picker callbacks (the chosen key)
    void OnGravitySelectFinish(const std::string& key);
    void OnSelectedChipHandle(const std::string& key);
    void OnSelectedCoverHandle(const std::string& key);

    // The common-value test over a cell member by its name (TerrainItem::ReadByName): true when there are
    // cells and every cell's value equals the first one's; `value` is the first cell's value.
    static bool IsHasSameProperty(const Selection& items, std::string_view name, std::string& value);
    static bool IsHasSameField(const Selection& items, std::string_view name, std::string& value);
    // The first cell's chip type when every cell has that type; false for a first cell without chip type.
    static bool IsSameChipType(const Selection& items, std::string& chipType);
    // The cover templates that fit somewhere inside the marked cells of a w x h board (each id once, in the
    // order found: x, then y, then catalogue order): id as text -> display name.
    static PropMap CoverOffers(const std::vector<std::shared_ptr<CoverObjectConfig>>& templates, int w, int h,
                               const std::vector<Coord>& marked);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    void ShowContent();
    void Wire();
    // The covers of the level that hold a selected cell, each once, in level order.
    std::vector<std::shared_ptr<CoverConfig>> SelectedCovers() const;
    void ForEachSelected(const std::function<void(TerrainItem&)>& edit);

    PropMap m_Directions;
    std::vector<std::string> m_TerrainTypeNames, m_TerrainTypeDisplayNames;
    std::shared_ptr<ChipObjectConfig> m_ChipObjectConfig;
    Selection m_Empty;                           // the selection while there is no controller
    std::vector<std::function<void()>> m_unwire;  // removes the handlers wired on the first frame
};

}  // namespace LevelEditor
