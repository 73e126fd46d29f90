#pragma once
// LevelEditor::BossSkillEditManager: the side panel of the level's boss skills. A skill says what a boss
// creates on the board (an entity: a chip, a one-cell block or a chip child, with that thing's properties)
// and where (a number of random cells, or fixed cells); the trigger events of the boss library name skills by
// id. The panel lists every skill of the level's skill library as an editable row (BossSkillObjectItem),
// 240 pixels apart from 120 down, stretched across its container's top edge, adds skills (a new id unique
// among the library's, LevelConfig::NewId) and removes them; the events naming a removed skill keep its id.
// The rows edit their skills directly, so the panel keeps no selection.
//
// It is one of the side panels (siblings in one area, the front one the last sibling): Show brings it to the
// front, takes the current level and rebuilds the rows; the controller's ShowBossSkillEditPanel calls it. It
// does not block the board: a skill's fixed cells are taken from the board selection while it is in front.
// The panel registers itself as `instance` when it is created and wires its add button then. Main thread
// only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "leveleditor/data/LevelConfig.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class RectTransform;
}  // namespace engine::ui

namespace LevelEditor {

class BossSkillObjectItem;

class BossSkillEditManager : public engine::Component {
public:
    static engine::Ref<BossSkillEditManager> instance;

    // Layout: a row every 240 pixels, the first one's centre 120 below the container's top; the container
    // one row taller than its rows.
    static constexpr float kRowStep = 240;
    static constexpr float kFirstRow = 120;

    // ---- set in the scene
    engine::Ref<engine::ui::Button> bttnAddSkill;
    engine::Ref<engine::ui::RectTransform> skillsContainer;
    engine::Ref<engine::GameObject> bossSkillObjectItemObject;

    void Show();
    // The panel is the front one of its area.
    bool IsFront() const;
    void RefreshSkillList();
    void OnAddSkillClick();
    // A row's remove button.
    void OnRemoveBossSkillObject(BossSkillObjectItem* item);

    const std::vector<engine::Ref<BossSkillObjectItem>>& SkillObjectList() const { return m_SkillObjectList; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    std::shared_ptr<LevelConfig> m_LevelConfig;  // taken when the panel is shown
    std::vector<engine::Ref<BossSkillObjectItem>> m_SkillObjectList;
    uint64_t m_addListener = 0;
};

}  // namespace LevelEditor
