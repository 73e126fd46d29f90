#pragma once
// RailwaySetting: the railway sub-panel of the terrain settings. Its buttons, toggle and dropdown act on the
// board selection, in selection order, and touch only the selected cells that hold a railway record: the rail
// direction, the platform, a rail jump from the first to the second selected cell, the jump's colour, and
// clearing jumps. The board is redrawn through the scene controller's railway refreshes. Refresh shows the
// state of the first selected railway cell without changing any record.
//
// A jump is a pair of references (the source's `rt`, the landing cell's `rts`). Linking a cell that already
// had a jump first cuts the old partner's reference back to it, and a jump whose partner is no railway cell
// (a hand-edited level) is cleared or recoloured on its own side only, with a warning, so the level never
// keeps one-sided pairs. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine::ui {
class Button;
class Dropdown;
class Text;
class Toggle;
}  // namespace engine::ui

struct RailwayTerrainConfig;

namespace LevelEditor {

class RailwaySetting : public engine::Component {
public:
    // ---- set in the scene, in declaration order
    engine::Ref<engine::ui::Button> setUp, setDown, setLeft, setRight;
    engine::Ref<engine::ui::Toggle> setPlatform;
    engine::Ref<engine::ui::Button> setJump;
    engine::Ref<engine::ui::Text> jumpInfo;
    engine::Ref<engine::ui::Dropdown> setColor;
    engine::Ref<engine::ui::Button> clearJump;

    // The colour catalogue, filled on start: display names and names, in catalogue order.
    std::vector<std::string> colorDisplayName;
    std::vector<std::string> colorName;

    void Refresh();

    // What the controls do (the scene's controls call them).
    void SetDirection(int dir);
    void OnPlatformValueChanged(bool on);
    void OnJumpClick();
    void OnColorValueChanged(int position);
    void OnClearJumpClick();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    std::vector<RailwayTerrainConfig*> SelectedRailways() const;

    std::vector<std::function<void()>> m_detach;  // removes the handlers attached on start
};

}  // namespace LevelEditor
