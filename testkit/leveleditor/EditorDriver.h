#pragma once
// testkit::EditorDriver: works the level editor scene headless as a designer would. Board presses,
// Ctrl-clicks, drags and the editor's keys go through engine input and a frame, so the event system sees the
// pointer first and the controller reads it in its own frame, as on a device; widgets go through the UI
// driver, so a control that is inactive, covered or not interactable refuses (a test failure with the
// reason). Save, delete and run are the top bar's buttons; save and delete then wait until the busy overlay
// has gone. Queries read the editor's state and what each view shows (sprites by name).
//
// The driver steps its own player, which runs whichever editor scene it boots: the scene made in code
// (LevelEditor::EditorSceneBuilder) or the program's scene file. A cell's screen point is its board point
// (the board lies at the bottom-left of an overlay canvas): cell (x, y) is centred at (x + 0.5, y + 0.5) x
// ItemSize.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Player.h"
#include "engine/input/Input.h"
#include "leveleditor/data/LevelConfig.h"
#include "testkit/UiDriver.h"

class TerrainItem;

namespace engine::ui {
class Image;
}
namespace LevelEditor {
class LevelEditorManager;
}

namespace testkit {

class EditorDriver {
public:
    static constexpr double kFrame = 1.0 / 64;

    // The owner makes the player (after setting up the device) and registers the scene it boots.
    EditorDriver();
    virtual ~EditorDriver();

    // Boots the scene and runs its first frame.
    void Boot(const std::string& scene = "LevelEditor");

    // ---- actions
    void Frames(int n);
    void Advance(double seconds);
    // Press and release over the cell's centre (with Left Ctrl held through it when asked).
    void ClickCell(int x, int y, bool ctrl = false);
    // Press on the first cell, held over each next one, release over the last.
    void Drag(const std::vector<std::pair<int, int>>& cells);
    void Key(engine::input::Key key);
    void HoldCtrl();
    void ReleaseCtrl();
    // Widget actions through the UI driver, each followed by a frame.
    void Click(const std::string& path);
    void Type(const std::string& path, const std::string& text);
    void Choose(const std::string& path, const std::string& option);
    void SetToggle(const std::string& path, bool on);
    void TypeLevel(const std::string& text) { Type("Editor/Top/LevelIndexInput", text); }
    // The top bar's save and delete, then frames until the editor is no longer busy (at most two seconds).
    void Save();
    void Delete();
    void RunLevel() { Click("Editor/Top/RunLevel"); }

    // ---- queries
    LevelEditor::LevelEditorManager& Manager();
    LevelConfig& Level();
    TerrainItem* View(int x, int y);
    // The selected cells in selection order, as "(x,y)".
    std::vector<std::string> Selection();
    engine::Vec2 CellCentre(int x, int y);
    static std::string SpriteOf(const engine::ui::Image* image);
    static bool Shown(const engine::ui::Image* image);
    std::string Text(const std::string& path) { return ui.Text(path); }
    bool TipsShown();

    std::unique_ptr<engine::Player> player;
    UiDriver ui;

private:
    void UntilIdle();
};

}  // namespace testkit
