/*
 * Feeds input events or UI driver calls to the editor and steps the player after them, so that a
 * query made next sees what those frames did. The owner must set the player before Boot, which
 * dereferences it at once. Board actions and queries reach the editor through Manager(), which
 * throws until a scene with a controller is up. Left Ctrl stays down from HoldCtrl to ReleaseCtrl,
 * across whatever actions come between.
 */
#include "testkit/leveleditor/EditorDriver.h"

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

namespace testkit {

EditorDriver::EditorDriver() = default;

EditorDriver::~EditorDriver() = default;

void EditorDriver::Boot(const std::string& scene) {
    player->Boot(scene);
    Frames(1);
}

void EditorDriver::Frames(int n) {
    for (int i = 0; i < n; ++i)
        player->Step(kFrame);
}

void EditorDriver::Advance(double seconds) {
    // Rounds up to whole frames: 0.5 s is exactly 32 frames of 1/64 s, 0.02 s takes 2, and zero or
    // less takes none.
    for (double t = 0; t < seconds; t += kFrame)
        player->Step(kFrame);
}

engine::Vec2 EditorDriver::CellCentre(int x, int y) {
    // With an ItemSize of 100, cell (2, 0) gives (250, 50).
    const float a = Manager().ItemSize;
    return {(static_cast<float>(x) + 0.5f) * a, (static_cast<float>(y) + 0.5f) * a};
}

void EditorDriver::ClickCell(int x, int y, bool ctrl) {
    if (ctrl) HoldCtrl();
    engine::input::MoveMouse(CellCentre(x, y));
    engine::input::PressMouse(0);
    // Press and release get a frame each; without this one both would fall into the same frame.
    Frames(1);
    engine::input::ReleaseMouse(0);
    Frames(1);
    if (ctrl) ReleaseCtrl();
}

void EditorDriver::Drag(const std::vector<std::pair<int, int>>& cells) {
    // The list must hold at least one cell, as the first is read unchecked. The pointer jumps
    // straight from cell to cell, so list each cell the drag should pass over.
    engine::input::MoveMouse(CellCentre(cells[0].first, cells[0].second));
    engine::input::PressMouse(0);
    Frames(1);
    for (size_t i = 1; i < cells.size(); ++i) {
        engine::input::MoveMouse(CellCentre(cells[i].first, cells[i].second));
        Frames(1);
    }
    engine::input::ReleaseMouse(0);
    Frames(1);
}

void EditorDriver::Key(engine::input::Key key) {
    engine::input::PressKey(key);
    Frames(1);
    engine::input::ReleaseKey(key);
    Frames(1);
}

void EditorDriver::HoldCtrl() {
    engine::input::PressKey(engine::input::Key::LeftControl);
    Frames(1);
}

void EditorDriver::ReleaseCtrl() {
    engine::input::ReleaseKey(engine::input::Key::LeftControl);
    Frames(1);
}

void EditorDriver::Click(const std::string& path) {
    // A refusal is recorded as a test failure but does not stop the test: the frame still runs and
    // the caller goes on.
    EXPECT_TRUE(ui.Click(path)) << ui.Why();
    Frames(1);
}

void EditorDriver::Type(const std::string& path, const std::string& text) {
    EXPECT_TRUE(ui.Type(path, text)) << ui.Why();
    Frames(1);
}

void EditorDriver::Choose(const std::string& path, const std::string& option) {
    EXPECT_TRUE(ui.Choose(path, option)) << ui.Why();
    Frames(1);
}

void EditorDriver::SetToggle(const std::string& path, bool on) {
    EXPECT_TRUE(ui.SetToggle(path, on)) << ui.Why();
    Frames(1);
}

void EditorDriver::UntilIdle() {
    // Counts simulated time, at most 128 frames. Running out is not reported, so the editor may
    // still be busy on return.
    for (double t = 0; t < 2 && Manager().isBusy(); t += kFrame)
        player->Step(kFrame);
}

void EditorDriver::Save() {
    Click("Editor/Top/SaveLevel");
    UntilIdle();
}

void EditorDriver::Delete() {
    Click("Editor/Top/DeleteLevel");
    UntilIdle();
}

LevelEditor::LevelEditorManager& EditorDriver::Manager() {
    LevelEditor::LevelEditorManager* manager = LevelEditor::LevelEditorManager::instance.get();
    if (!manager) throw std::logic_error("the editor scene has no controller");
    return *manager;
}

LevelConfig& EditorDriver::Level() {
    LevelConfig* level = LevelEditor::LevelEditorManager::Data().currentLevel.get();
    if (!level) throw std::logic_error("the editor shows no level");
    return *level;
}

TerrainItem* EditorDriver::View(int x, int y) {
    return Manager().GetTerrainItemByCoord({x, y});
}

std::vector<std::string> EditorDriver::Selection() {
    std::vector<std::string> out;
    for (const auto& v : Manager().GetSelectedTerrainItems())
        out.push_back(v ? v->coord.ToString() : "?");
    return out;
}

std::string EditorDriver::SpriteOf(const engine::ui::Image* image) {
    // No image and an image without a sprite both give "".
    return image && image->sprite ? image->sprite->Name() : "";
}

bool EditorDriver::Shown(const engine::ui::Image* image) {
    return image && image->Owner().ActiveSelf();
}

bool EditorDriver::TipsShown() {
    engine::GameObject* tips = engine::scene::Find("Editor/Tips", true);
    return tips && tips->ActiveSelf();
}

}  // namespace testkit
