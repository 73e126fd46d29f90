// The language tables as the Lua scripts see them: framework/tests/lua/LanguageTest.lua returns a table of
// cases (lookups, codes, switches refreshing items, sprites, the bundle merge, errors), run here through a
// state with the engine's, the resource manager's and the language tables' types bound. Helpers under "Test"
// make localised items, lay out the downloaded bundles and read the framework log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/io/Settings.h"
#include "engine/ui/Text.h"
#include "framework/language/LanguageMgr.h"
#include "framework/language/LanguageTextItem.h"
#include "framework/lua/LanguageLua.h"
#include "framework/lua/ResourceMgrLua.h"
#include "framework/tests/LanguageFixture.h"
#include "lua/EngineLua.h"
#include "lua/Lua.h"
#include "testkit/lua/LuaCases.h"

namespace {

using namespace VAvivozozo;

class LanguageLua : public langtest::LanguageTest {
protected:
    void SetUp() override {
        LanguageTest::SetUp();
        testkit::AddLuaTestFolders(reader, std::string(GH_SOURCE_DIR) + "/framework/tests/lua");
        lua::BindEngine(state);
        BindResources(state);
        BindLanguage(state);
        BindLanguage(state);  // a second time does nothing
        BindHelpers();
    }
    void TearDown() override {
        DestroyMade();
        state.Dispose();
        LanguageTest::TearDown();
    }

    void DestroyMade() {
        for (auto& o : made)
            if (engine::GameObject* g = o.get()) engine::DestroyImmediate(g);
        made.clear();
    }

    void BindHelpers() {
        lua::GlobalFunction(state, "Test.BeforeCase", [this] {
            DestroyMade();
            LanguageMgr::Reset();
            engine::settings::DeleteAll();
            mgr->Recycle();
            std::filesystem::remove_all(ResourceMgr::AssetsPath());  // no downloaded bundles
            abs = testkit::AssetFolder();
            logs->Clear();
        });
        lua::GlobalFunction(state, "Test.Step", [this] { Step(); });
        // A text item under the given key on a new object with a text widget; the item component.
        lua::GlobalFunction(state, "Test.MakeTextItem",
                            [this](std::string name, std::string key) -> engine::Object* {
                                engine::GameObject* g = engine::GameObject::Create(name);
                                made.emplace_back(g);
                                g->SetActive(false);
                                g->AddComponent<engine::ui::Text>();
                                g->AddComponent<LanguageTextItem>()->key = key;
                                g->SetActive(true);
                                return g->GetComponent<LanguageTextItem>();
                            });
        lua::GlobalFunction(state, "Test.NewObject", [this](std::string name) -> engine::Object* {
            engine::GameObject* g = engine::GameObject::Create(name);
            made.emplace_back(g);
            return g;
        });
        // The text its widget shows.
        lua::GlobalFunction(state, "Test.Shown", [](engine::Object* item) {
            auto* c = dynamic_cast<engine::Component*>(item);
            auto* text = c ? c->Owner().GetComponent<engine::ui::Text>() : nullptr;
            return text ? text->GetText() : std::string("<no text>");
        });
        lua::GlobalFunction(state, "Test.DestroyImmediate",
                            [](engine::Object* o) { engine::DestroyImmediate(o); });
        lua::GlobalFunction(state, "Test.Downloaded", [this] {
            Downloaded().Write();
            mgr->InitManifest();
        });
        lua::GlobalFunction(state, "Test.Store", [](std::string key, std::string value) {
            engine::settings::SetString(key, value);
        });
        lua::GlobalFunction(state, "Test.Stored", [](std::string key) -> std::optional<std::string> {
            if (!engine::settings::HasKey(key)) return std::nullopt;
            return engine::settings::GetString(key);
        });
        lua::GlobalFunction(state, "Test.ShipBuiltIn", [](std::string code, std::string json) {
            ShipBuiltIn(code, json);
            engine::resources::Reset();
        });
        lua::GlobalFunction(state, "Test.ObjectCount",
                            [this] { return static_cast<int>(mgr->ObjectCount()); });
        lua::GlobalFunction(state, "Test.ItemCount",
                            [] { return static_cast<int>(LanguageMgr::ItemCount()); });
        // How many framework error lines are exactly the text.
        lua::GlobalFunction(state, "Test.Errors",
                            [this](std::string exact) { return static_cast<int>(logs->Count(exact)); });
        lua::GlobalFunction(state, "Test.ErrorCount",
                            [this] { return static_cast<int>(logs->Errors().size()); });
    }

    std::vector<engine::Ref<engine::GameObject>> made;
    lua::ScriptReader reader;
    lua::State state{reader};
};

TEST_F(LanguageLua, ScriptCasesPass) {
    testkit::ExpectLuaCasesPass(state, "LanguageTest");
}

}  // namespace
