#pragma once
// LevelEditor::LevelBaseSettingManager: the side panel of the level-wide settings of the current level: the
// board's rows and columns, the limitation (its type and count), the difficulty (through the type picker),
// the charge coefficient, the background, the goals (one LevelTargetItem row each) and the boss switch with
// the buttons that open the boss library and the boss skill editor. Every edit writes the level at once;
// saving is the controller's.
//
// A refresh only sets what the controls show (every control silently), so showing a level never changes it:
// a limitation or background the catalogue lacks shows as its first entry and stays in the level until the
// designer picks one. The sliders take whole numbers from kMinSize to kMaxSize (a larger board still loads
// and shows the slider at its end); each step that changes the size rebuilds the board at once. The charge
// coefficient takes only finite numbers within a float's range ("." only); texts that are no number, and
// empty or non-integer counts, change nothing. Switching the boss off empties the level's placements, boss
// library and skills.
//
// Lifecycle: at creation it registers itself as `instance` and wires its controls; on its first frame it
// fills its limitation and background lists and their dropdowns (before the controller's first refresh,
// which comes last). `Show` brings it in front of its sibling panels without refreshing. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "leveleditor/data/LevelConfig.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class Dropdown;
class InputField;
class RectTransform;
class Slider;
class Text;
class Toggle;
}  // namespace engine::ui

class LevelTargetItem;

namespace LevelEditor {

class LevelBaseSettingManager : public engine::Component {
public:
    static engine::Ref<LevelBaseSettingManager> instance;

    // The range of the rows and columns sliders (whole numbers).
    static constexpr float kMinSize = 1;
    static constexpr float kMaxSize = 30;
    // Goal rows: every 40 pixels from 3 below the container's top, the container 3 taller than its rows.
    static constexpr float kTargetStep = 40;
    static constexpr float kTargetTop = 3;

    // ---- set in the scene
    engine::Ref<engine::ui::Slider> rowSlider, colSlider;
    engine::Ref<engine::ui::Dropdown> limitationDropdown;
    engine::Ref<engine::ui::InputField> limitationInput, chargeCoeInput;
    engine::Ref<engine::ui::Button> difficultyButton;
    engine::Ref<engine::ui::Text> difficultyText;
    engine::Ref<engine::ui::Button> addTargetButton;
    engine::Ref<engine::ui::RectTransform> levelTargetContainer;
    engine::Ref<engine::GameObject> levelTargetItemObject;
    engine::Ref<engine::ui::Toggle> bossActiveToggle;
    engine::Ref<engine::ui::Button> bttnEditBoss, bttnEditSkill;
    engine::Ref<engine::ui::Dropdown> levelBgDropdown;

    void Show();
    void Refresh();
    void RefreshLevelTarget();
    void RefreshBoss();

    // A new goal (target object 1, target type 1, count 1), then the rows rebuilt.
    void AddLevelTarget();
    // One row for an existing goal, placed after the rows made.
    void AddLevelTarget(std::shared_ptr<LevelTargetConfig> config);
    void RemoveLevelTarget(LevelTargetItem* row);

    // ---- edits of the controls
    void OnRowValueChanged(float value);
    void OnColValueChanged(float value);
    void OnLimitationDropdownValueChanged(int option);
    void OnLimitationInputValueChanged(const std::string& text);
    void OnChargeCoeValueChanged(const std::string& text);
    void OnSelectDifficultyClick();
    void OnBossActiveToggleValueChange(bool on);
    void OnBttnEditBossClick();
    void OnLevelBgChanged(int option);
    // The picker's callback: the chosen difficulty id as text.
    void OnSelectedDifficultyHandle(const std::string& key);

    // The charge coefficient as the panel shows it: the shortest text that reads back to the same value.
    static std::string ChargeCoeText(float value);
    // A charge coefficient as typed: a finite decimal number within a float's range, else none.
    static std::optional<float> ParseChargeCoe(const std::string& text);

    const std::vector<engine::Ref<LevelTargetItem>>& LevelTargets() const { return m_LevelTargets; }
    const std::vector<int32_t>& LimitationIds() const { return m_LimitationIds; }
    const std::vector<std::string>& LevelBgs() const { return m_levelBgs; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    LevelConfig* Level() const;
    void Wire();
    void Resize(int32_t LevelConfig::*field, float value);

    std::vector<engine::Ref<LevelTargetItem>> m_LevelTargets;
    std::vector<int32_t> m_LimitationIds;
    std::vector<std::string> m_LimitationDisplayNames;
    std::vector<std::string> m_levelBgs, m_levelBgDisplayNames;
    std::vector<std::function<void()>> m_unwire;
};

}  // namespace LevelEditor
