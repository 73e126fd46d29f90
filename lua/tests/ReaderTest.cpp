// The script reader: the naming rule, search paths, bundles and the failure text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lua/ScriptReader.h"
#include "testkit/TempFolder.h"

namespace {

// Folders are lowercased and joined to lua with underscores to name the bundle, while the asset
// keeps its case and gets .lua.bytes. So GObject/LayoutAnim/LayoutAnimController is
// LayoutAnimController.lua.bytes in lua_gobject_layoutanim. A leading slash before a folder leaves
// an empty part, hence lua__ui.
TEST(ScriptReader, NamingRule) {
    struct Case {
        const char* name;
        const char* bundle;
        const char* asset;
    } cases[] = {
        {"Main.lua", "lua", "Main.lua.bytes"},
        {"Main", "lua", "Main.lua.bytes"},
        {"/Main", "lua", "Main.lua.bytes"},
        {"ui/login/panel", "lua_ui_login", "panel.lua.bytes"},
        {"UI/Main", "lua_ui", "Main.lua.bytes"},
        {"GObject/LayoutAnim/LayoutAnimController", "lua_gobject_layoutanim",
         "LayoutAnimController.lua.bytes"},
        {"a/b.lua", "lua_a", "b.lua.bytes"},
        {"/ui/x", "lua__ui", "x.lua.bytes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lua::ScriptReader::Locate(c.name), (lua::BundleLocation{c.bundle, c.asset})) << c.name;
}

TEST(ScriptReader, BundlesAreFoundByKeyAndALaterRegistrationReplacesTheEarlier) {
    lua::ScriptReader reader;
    reader.BundleMode(true);
    auto first = std::make_shared<lua::MemoryBundle>();
    first->Add("panel.lua.bytes", engine::ToBytes("first"));
    auto second = std::make_shared<lua::MemoryBundle>();
    second->Add("panel.lua.bytes", engine::ToBytes("second"));
    reader.AddSearchBundle("lua_ui_login", first);
    EXPECT_EQ(reader.ReadFile("ui/login/panel"), engine::ToBytes("first"));
    // The folder's case and a trailing .lua make no difference, since both spellings lead to the
    // same bundle and asset.
    EXPECT_EQ(reader.ReadFile("UI/Login/panel.lua"), engine::ToBytes("first"));
    reader.AddSearchBundle("lua_ui_login", second);
    EXPECT_EQ(reader.ReadFile("ui/login/panel"), engine::ToBytes("second"));
    EXPECT_EQ(reader.ReadFile("ui/login/other"), std::nullopt);
    // A name with .. is not found even though login/panel would look harmless once resolved.
    EXPECT_EQ(reader.ReadFile("ui/../login/panel"), std::nullopt);
    // A bundle that did not open is an empty entry.
    reader.AddSearchBundle("lua_ui_login", nullptr);
    // The key stays registered although nothing can be read from it, until it is removed.
    EXPECT_TRUE(reader.HasSearchBundle("lua_ui_login"));
    EXPECT_EQ(reader.ReadFile("ui/login/panel"), std::nullopt);
    reader.RemoveSearchBundle("lua_ui_login");
    EXPECT_FALSE(reader.HasSearchBundle("lua_ui_login"));
}

TEST(ScriptReader, SearchPathsInFileMode) {
    testkit::TempFolder dir;
    std::filesystem::create_directories(dir / "game/ui");
    std::ofstream(dir / "game/ui/panel.lua") << "return 1";
    std::ofstream(dir / "outside.lua") << "return 2";
    lua::ScriptReader reader;
    reader.AddSearchPath(dir / "game");
    reader.AddSearchPath(dir / "game");  // once
    EXPECT_EQ(reader.SearchPaths().size(), 1u);
    EXPECT_EQ(reader.ReadFile("ui/panel"), engine::ToBytes("return 1"));
    EXPECT_EQ(reader.ReadFile("ui/panel.lua"), engine::ToBytes("return 1"));
    // The file does exist one level up, so this shows that a relative name cannot climb out of a
    // search path.
    EXPECT_EQ(reader.ReadFile("../outside"), std::nullopt);
    EXPECT_EQ(reader.ReadFile(dir / "outside"), engine::ToBytes("return 2"));  // absolute
    reader.BundleMode(true);
    EXPECT_EQ(reader.ReadFile("ui/panel"), std::nullopt);  // bundle mode reads no file
}

TEST(ScriptReader, FailureText) {
    lua::ScriptReader reader;
    // With no search path there is no place to list, so the text is empty.
    EXPECT_EQ(reader.FindFileError("ui/panel.lua"), "");
    reader.AddSearchPath("/game/?.lua");
    reader.AddSearchPath("/more");
    // The .lua is taken off the name before it replaces the question mark, or it would appear
    // twice. A path without a question mark, such as /more, is treated as /more/?.lua.
    EXPECT_EQ(reader.FindFileError("ui/panel.lua"),
              "\n\tno file '/game/ui/panel.lua'\n\tno file '/more/ui/panel.lua'");
    // An absolute name is not combined with the search paths, so the text is the name itself.
    EXPECT_EQ(reader.FindFileError("/abs/name.lua"), "/abs/name.lua");
    // Bundle mode reads no search path, so the text names only the bundle.
    reader.BundleMode(true);
    EXPECT_EQ(reader.FindFileError("Main"),
              "\n\tno bundle 'lua' among the 0 registered Lua bundles (for the asset 'Main.lua.bytes')");
    reader.AddSearchBundle("lua", std::make_shared<lua::MemoryBundle>());
    EXPECT_EQ(reader.FindFileError("Main"), "\n\tno asset 'Main.lua.bytes' in bundle 'lua'");
    EXPECT_EQ(reader.FindFileError("../Main"), "\n\tnot looked up: the name leaves its folder");
}

TEST(ScriptReader, TheNewestReaderIsCurrent) {
    // Held by pointer so that the test can end its life before the scope ends.
    auto a = std::make_unique<lua::ScriptReader>();
    EXPECT_EQ(lua::ScriptReader::Current(), a.get());
    {
        lua::ScriptReader b;
        EXPECT_EQ(lua::ScriptReader::Current(), &b);
        // Makes the older reader current while the newer one is alive. The newer one then dies
        // without being current, and its destructor must leave the pointer alone.
        a->MakeCurrent();
    }
    EXPECT_EQ(lua::ScriptReader::Current(), a.get());
    a.reset();
    // Destroying the current reader must clear the pointer, or it would dangle.
    EXPECT_EQ(lua::ScriptReader::Current(), nullptr);
}

}  // namespace
