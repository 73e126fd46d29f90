#pragma once
// LevelEditor::BossSetting: the boss placement control of the terrain settings. Its select button places an
// entry of the level's boss library on the selected cells when they fill a rectangle exactly whose size is
// that of the entry's boss type (the choice is made in the type picker); its label tells which entry sits on
// the selection ("设置Boss" when none, the entry's name when one, "--" when several; the button is locked
// while any sits there). Its clear button removes every placement touching the selection, whole. The control
// is shown only while the level has bosses.
//
// Placing sorts the controller's selection list itself by row, then column (so the placement's coords run
// from the bottom-left to the top-right corner, the order the overlay reads), whatever the outcome. An empty
// selection, or one that is no full rectangle, says "Invalid Choice!" in the message overlay. An entry whose
// boss type is no longer in the catalogue is not offered (a warning names it). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "leveleditor/data/LevelConfig.h"

class TerrainItem;

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace LevelEditor {

class BossSetting : public engine::Component {
public:
    // ---- set in the scene
    engine::Ref<engine::GameObject> bttnRoot;
    engine::Ref<engine::ui::Button> bttnSelectBoss, bttnClearBoss;

    // Takes the current level and recomputes the buttons (the terrain settings call it for each selection).
    void Refresh();
    void RefreshBttnSelectInfo();
    void OnBttnSelectBossClick();
    void OnSelectedBossLibObjectHandle(const std::string& key);
    void OnBttnClearBossClick();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    void SetSelectBossInfoById(int32_t id);
    void SetLabel(const std::string& text, bool interactable);
    std::vector<engine::Ref<TerrainItem>>* Selection();
    // The placements of the current level holding a selected cell, each once, in list order.
    std::vector<std::shared_ptr<BossObjectConfig>> TouchedPlacements();

    std::shared_ptr<LevelConfig> m_LevelConfig;                               // taken at every refresh
    std::vector<engine::Ref<TerrainItem>>* m_SelectedTerrainItems = nullptr;  // the controller's own list
    uint64_t m_selectListener = 0, m_clearListener = 0;
};

}  // namespace LevelEditor
