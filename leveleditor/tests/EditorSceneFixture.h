#pragma once
// The editor scene for one test, built in code over a fresh authoring tree (EditorFolderTest): one object per
// scene setting of the controller, named after it, so paths are stable ("Editor/Board/Terrain/Terrain_1x2",
// "Editor/Top/SaveLevel", "Editor/Tips"). The board lies at the bottom-left of an overlay canvas, so a cell's
// screen point is its board point: cell (x, y) is centred at (x + 0.5, y + 0.5) x ItemSize. Every sprite name
// resolves to a small sprite of that name, so tests read which sprite a view shows by name. RunLevel's Lua calls
// are recorded.
//
// Actions work the editor as a designer would: board presses go through engine input and a frame (the event
// system sees the pointer first, then the controller), widget actions through the UI driver.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Sprite.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "leveleditor/board/BigBlockItem.h"
#include "leveleditor/board/BossChessBoardItem.h"
#include "leveleditor/board/CoverItem.h"
#include "leveleditor/board/EditorSprites.h"
#include "leveleditor/board/RailwayTransportSetting.h"
#include "leveleditor/board/SeparatorItem.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/data/LevelJsonFile.h"
#include "leveleditor/scene/LevelEditorManager.h"
#include "leveleditor/scene/LuaCalls.h"
#include "leveleditor/scene/TipsManager.h"
#include "leveleditor/tests/EditorFolderFixture.h"
#include "testkit/UiDriver.h"

namespace leveltest {

// RunLevel's calls, in order: "set <key>=<value>" and "call <name>(<args>)".
class RecordingLuaCalls : public LevelEditor::LuaCalls {
public:
    bool hasState = true;
    std::vector<std::string> calls;
    void SetSetting(const std::string& key, const std::string& value) override {
        calls.push_back("set " + key + "=" + value);
    }
    bool CallGlobal(const std::string& name, const std::vector<std::string>& args) override {
        std::string joined;
        for (const auto& a : args) joined += (joined.empty() ? "" : ",") + a;
        calls.push_back("call " + name + "(" + joined + ")");
        return hasState;
    }
};

class EditorScene : public EditorFolderTest {
protected:
    static constexpr double kFrame = 1.0 / 64;
    static constexpr float kCell = 96;

    void SetUp() override {
        EditorFolderTest::SetUp();
        engine::ResetDevice(root.path());
        engine::Device().screenWidth = 1920;
        engine::Device().screenHeight = 1080;
        WriteCatalogues();
        LevelEditor::EditorSprites::SetSource([](const std::string& name) {
            auto* sprite = engine::NewAsset<engine::Sprite>(nullptr, engine::Rect{0, 0, 40, 8});
            sprite->Name(name);
            return sprite;
        });
        LevelEditor::LevelEditorManager::UseData(store.get());
        lua = std::make_shared<RecordingLuaCalls>();
        LevelEditor::LevelEditorManager::UseLuaCalls(lua);
        player = std::make_unique<engine::Player>();
        player->Scenes().Register("LevelEditor", [](engine::Scene&) { Build(); });
    }
    void TearDown() override {
        player.reset();
        LevelEditor::LevelEditorManager::UseData(nullptr);
        LevelEditor::LevelEditorManager::UseLuaCalls(nullptr);
        LevelEditor::EditorSprites::SetSource({});
        engine::ResetDevice();
    }

    // The catalogues every editor test needs; tests overwrite single files before Open.
    void WriteCatalogues() {
        for (const char* key : {"chip_container_info_config", "chip_child_info_config", "block_info_config",
                                "surface_info_config", "level_bg_config"})
            WriteCatalogue(std::string(key) + ".xml", "<list/>");
        WriteCatalogue("terrain_info_config.xml",
                       "<list><t name=\"ground\" display_name=\"Ground\"/>"
                       "<t name=\"railway\" display_name=\"Railway\"/></list>");
        WriteCatalogue("chip_info_config.xml", "<list><chip name=\"Empty\" display_name=\"Empty\"/></list>");
        WriteCatalogue("color_info_config.xml",
                       "<list><color name=\"red\" display_name=\"Red\" main_property=\"1,0,0\"/>"
                       "<color name=\"blue\" display_name=\"Blue\" main_property=\"0,0,1\"/></list>");
        for (const char* key : {"generate_type_config", "generate_lib_type_config", "target_type_config",
                                "limitation_type_config", "difficulty_type_config", "boss_skill_event_type",
                                "boss_skill_entity_type", "boss_skill_location_type"})
            WriteCatalogue(std::string(key) + ".xml", "<list><type id=\"1\" display_name=\"One\"/></list>");
        WriteCatalogue("level_type_config.xml",
                       "<list><type id=\"1\" display_name=\"Normal\"/>"
                       "<type id=\"2\" display_name=\"Activity\"/></list>");
        WriteCatalogue("separator_object_config.json",
                       R"([{"id": 1, "type": "wall", "rotation": 0, "resource": "sep_wall"}])");
    }

    // A level file of type 1 (or 2) as the editor writes it.
    void WriteLevel(const LevelConfig& level) {
        engine::files::WriteAllText(JsonPath(level.t, level.id), LevelEditor::LevelJsonFile::Write(level));
    }
    void WriteLevel(int type, int id, int w, int h) { WriteLevel(LevelConfig(type, id, w, h)); }

    // Boots the editor scene and runs its first frame.
    void Open() {
        player->Boot("LevelEditor");
        Frames(1);
    }

    // The scene: an event system first (so its pointer step runs before the controller's frame), then the
    // editor under an inactive root; the controller is added last, then the root is activated.
    static void Build() {
        using namespace engine;
        using namespace engine::ui;
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        GameObject* editor = GameObject::Create("Editor", nullptr, false);
        editor->AddComponent<RectTransform>();
        editor->AddComponent<Canvas>();
        editor->AddComponent<GraphicRaycaster>();

        auto rect = [](GameObject* o, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
            auto* r = o->GetOrAddComponent<RectTransform>();
            r->AnchorMin(anchor);
            r->AnchorMax(anchor);
            r->Pivot(pivot);
            r->AnchoredPosition(pos);
            r->SizeDelta(size);
            return r;
        };
        auto child = [&](GameObject* parent, const char* name, bool active = true) {
            GameObject* o = GameObject::Create(name, parent, active);
            rect(o, {0, 0}, {0.5f, 0.5f}, {0, 0}, {kCell, kCell});
            return o;
        };
        auto image = [&](GameObject* parent, const char* name, bool active = false) {
            return child(parent, name, active)->AddComponent<Image>();
        };
        auto label = [&](GameObject* parent, const char* name) {
            GameObject* o = child(parent, name);
            return o->AddComponent<engine::ui::Text>();
        };

        // The board: five layers over one rectangle at the canvas's bottom-left.
        GameObject* board = GameObject::Create("Board", editor);
        rect(board, {0, 0}, {0, 0}, {0, 0}, {0, 0});
        auto layer = [&](const char* name) {
            GameObject* o = GameObject::Create(name, board);
            return rect(o, {0, 0}, {0, 0}, {0, 0}, {0, 0});
        };
        RectTransform* terrain = layer("Terrain");
        terrain->Owner().AddComponent<Image>()->color = Color{1, 1, 1, 0};  // the board counts as UI
        RectTransform* covers = layer("Covers");
        RectTransform* bigBlocks = layer("BigBlocks");
        RectTransform* separators = layer("Separators");
        RectTransform* bosses = layer("Bosses");

        // The top bar, clear of the board.
        GameObject* top = GameObject::Create("Top", editor);
        rect(top, {0, 1}, {0, 1}, {0, 0}, {1920, 60});
        float x = 10;
        auto place = [&](GameObject* o) { rect(o, {0, 0}, {0, 0}, {x, 10}, {90, 40}), x += 100; };
        GameObject* inputObject = GameObject::Create("LevelIndexInput", top);
        place(inputObject);
        inputObject->AddComponent<Image>();
        auto* input = inputObject->AddComponent<InputField>();
        input->textComponent = label(inputObject, "Text");
        GameObject* totalObject = GameObject::Create("TotalLevelCount", top);
        place(totalObject);
        auto* total = totalObject->AddComponent<engine::ui::Text>();
        GameObject* dropObject = GameObject::Create("drop_levelType", top);
        place(dropObject);
        dropObject->AddComponent<Image>();
        auto* dropdown = dropObject->AddComponent<Dropdown>();

        // The templates, inactive.
        GameObject* templates = GameObject::Create("Templates", editor, false);
        GameObject* cell = child(templates, "ItemObject");
        cell->AddComponent<BoxCollider2D>()->size = {kCell, kCell};
        auto* view = cell->AddComponent<TerrainItem>();
        GameObject* content = child(cell, "content", false);
        view->content = content;
        view->coverColorTip = image(content, "coverColorTip");
        view->terrainIcon = image(content, "terrainIcon");
        view->platformIcon = image(content, "platformIcon");
        GameObject* transportObject = child(content, "transport");
        auto* transport = transportObject->AddComponent<RailwayTransportSetting>();
        transport->top = image(transportObject, "top");
        transport->bottom = image(transportObject, "bottom");
        transport->left = image(transportObject, "left");
        transport->right = image(transportObject, "right");
        view->transport = transport;
        view->surfaceContainer = child(content, "surfaceContainer")->GetComponent<RectTransform>();
        view->GravityIcon = image(content, "GravityIcon", true);
        view->GeneratorIcon = image(content, "GeneratorIcon");
        view->TeleportIcon = image(content, "TeleportIcon");
        view->PuddingIcon = image(content, "PuddingIcon");
        view->LadybirdIcom = image(content, "LadybirdIcom");
        view->BanSkillIcon = image(content, "BanSkillIcon");
        view->GlassWindowIcon = image(content, "GlassWindowIcon");
        view->BanPropGeneOnLeveStartIcon = image(content, "BanPropGeneOnLeveStartIcon");
        view->blockContainer = child(content, "blockContainer")->GetComponent<RectTransform>();
        view->ChipIcon = image(content, "ChipIcon");
        view->chipChildContainer = child(content, "chipChildContainer")->GetComponent<RectTransform>();
        view->containerContainer = child(content, "containerContainer")->GetComponent<RectTransform>();
        GameObject* step = child(content, "StepNumberText", false);
        view->StepNumberText = step->AddComponent<engine::ui::Text>();
        view->SkillTargetIcon = image(cell, "SkillTargetIcon", true);
        view->SkillTargetIcon->Enabled(false);
        view->selectedIcon = child(cell, "selectedIcon", false);
        auto overlay = [&](const char* name, auto* component) {
            GameObject* o = child(templates, name);
            auto* c = o->AddComponent<std::remove_pointer_t<decltype(component)>>();
            c->image = image(o, "image", true);
            return o;
        };
        GameObject* coverObject = overlay("coverObject", static_cast<CoverItem*>(nullptr));
        GameObject* bigBlockObject = overlay("bigBlockObject", static_cast<BigBlockItem*>(nullptr));
        GameObject* separatorObject = overlay("separatorObject", static_cast<SeparatorItem*>(nullptr));
        GameObject* bossObject = overlay("bossChessBoardObject", static_cast<BossChessBoardItem*>(nullptr));

        // The message overlay, in front.
        GameObject* tipsObject = GameObject::Create("Tips", editor);
        rect(tipsObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 200});
        auto* tips = tipsObject->AddComponent<LevelEditor::TipsManager>();
        tips->tipsText = label(tipsObject, "tipsText");
        GameObject* close = GameObject::Create("closeBtn", tipsObject);
        rect(close, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {100, 40});
        close->AddComponent<Image>();
        tips->closeBtn = close->AddComponent<Button>();

        // The controller, last.
        auto* manager = editor->AddComponent<LevelEditor::LevelEditorManager>();
        manager->terrainItemContainer = terrain;
        manager->coverItemContainer = covers;
        manager->bigBlockContainer = bigBlocks;
        manager->separatorItemContainer = separators;
        manager->bossItemContainer = bosses;
        manager->LevelIndexInput = input;
        manager->TotalLevelCount = total;
        manager->drop_levelType = dropdown;
        manager->ItemObject = cell;
        manager->coverObject = coverObject;
        manager->bigBlockObject = bigBlockObject;
        manager->separatorObject = separatorObject;
        manager->bossChessBoardObject = bossObject;
        using M = LevelEditor::LevelEditorManager;
        for (auto [name, op] : std::vector<std::pair<const char*, void (M::*)()>>{
                 {"NewLevel", &M::NewLevel},
                 {"SaveLevel", &M::SaveLevel},
                 {"DeleteLevel", &M::DeleteLevel},
                 {"RunLevel", &M::RunLevel},
                 {"FirstLevel", &M::FirstLevel},
                 {"LastLevel", &M::LastLevel},
                 {"PrevLevel", &M::PrevLevel},
                 {"NextLevel", &M::NextLevel}}) {
            GameObject* b = GameObject::Create(name, top);
            place(b);
            b->AddComponent<Image>();
            b->AddComponent<Button>()->onClick.AddListener([manager = Ref<M>(manager), op = op] {
                if (manager) (manager.get()->*op)();
            });
        }
        editor->SetActive(true);
    }

    // ---- actions
    void Frames(int n) {
        for (int i = 0; i < n; ++i) player->Step(kFrame);
    }
    void Advance(double seconds) {
        for (double t = 0; t < seconds; t += kFrame) player->Step(kFrame);
    }
    static engine::Vec2 CellCentre(int x, int y) { return {(x + 0.5f) * kCell, (y + 0.5f) * kCell}; }
    // Press and release over the cell's centre (with Left Ctrl held through it when asked).
    void ClickCell(int x, int y, bool ctrl = false) {
        if (ctrl) HoldCtrl();
        engine::input::MoveMouse(CellCentre(x, y));
        engine::input::PressMouse(0);
        Frames(1);
        engine::input::ReleaseMouse(0);
        Frames(1);
        if (ctrl) ReleaseCtrl();
    }
    // Press on the first cell, held over each next one, release over the last.
    void Drag(const std::vector<std::pair<int, int>>& cells) {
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
    void Key(engine::input::Key key) {
        engine::input::PressKey(key);
        Frames(1);
        engine::input::ReleaseKey(key);
        Frames(1);
    }
    void HoldCtrl() {
        engine::input::PressKey(engine::input::Key::LeftControl);
        Frames(1);
    }
    void ReleaseCtrl() {
        engine::input::ReleaseKey(engine::input::Key::LeftControl);
        Frames(1);
    }
    void Click(const std::string& path) {
        ASSERT_TRUE(ui.Click(path)) << ui.Why();
        Frames(1);
    }
    void TypeLevel(const std::string& text) {
        ASSERT_TRUE(ui.Type("Editor/Top/LevelIndexInput", text)) << ui.Why();
        Frames(1);
    }

    // ---- queries
    LevelEditor::LevelEditorManager& Manager() { return *LevelEditor::LevelEditorManager::instance.get(); }
    LevelConfig& Level() { return *store->currentLevel; }
    TerrainItem* View(int x, int y) { return Manager().GetTerrainItemByCoord({x, y}); }
    std::vector<std::string> Selection() {
        std::vector<std::string> out;
        for (const auto& v : Manager().GetSelectedTerrainItems()) out.push_back(v ? v->coord.ToString() : "?");
        return out;
    }
    static std::string SpriteOf(const engine::ui::Image* image) {
        return image && image->sprite ? image->sprite->Name() : "";
    }
    static bool Shown(const engine::ui::Image* image) { return image && image->Owner().ActiveSelf(); }
    std::string Text(const std::string& path) { return ui.Text(path); }
    bool TipsShown() { return engine::scene::Find("Editor/Tips", true)->ActiveSelf(); }

    engine::log::Capture log;
    std::unique_ptr<engine::Player> player;
    std::shared_ptr<RecordingLuaCalls> lua;
    testkit::UiDriver ui;
};

}  // namespace leveltest
