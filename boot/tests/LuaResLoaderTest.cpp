// The Lua host's script lookup: downloaded file, then built-in text resource, then the Lua bundles; the
// naming rule of the bundles through `require`; and the text of a failed lookup.
#include <gtest/gtest.h>

#include "boot/luahost/LuaConst.h"
#include "boot/luahost/LuaResLoader.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "testkit/boot/LuaHostFixture.h"

namespace {

// Each test calls Start itself, so files put before it are seen by the scripts that run at
// start-up, and files put after it only by later lookups.
class ScriptLookup : public boottest::LuaHostTest {
protected:
    // The name is joined as it stands, extension included, so "../outside.lua" yields a path
    // beside the folder; one test relies on that.
    std::string Downloaded(const std::string& name) const { return LuaConst::luaResDir() + "/" + name; }
    // The name carries the "Lua/" folder and the ".bytes" suffix, although the lookup's own text
    // names the same resource without the suffix.
    std::string Resource(const std::string& name) const {
        return engine::Device().dataPath + "/Resources/" + name;
    }
    // Starts the host on the usual game plus the extra scripts.
    void Start(const std::map<std::string, std::string>& extra) {
        auto scripts = boottest::GameScripts();
        // An extra script with the path of a usual one replaces it. Packing comes before Init so
        // that the host starts on bundles that already hold the extras.
        for (const auto& [path, text] : extra)
            scripts[path] = text;
        PackScripts(scripts);
        // A fatal assertion leaves only this helper; the calling test goes on after a failed
        // start.
        ASSERT_TRUE(host->Init()) << host->StartError();
    }
    std::string Required(const std::string& module) {
        // Lua keeps a loaded module in package.loaded and would answer the next require from
        // there. Clearing the entry makes every call go through the lookup again.
        L().DoString("package.loaded['" + module + "'] = nil");
        return Eval<std::string>("require('" + module + "')").value_or("<none>");
    }
    static size_t LiveTextAssets() { return engine::AllObjectsOfType<engine::TextAsset>().size(); }
};

TEST_F(ScriptLookup, ADownloadedFileComesBeforeABuiltInResourceWhichComesBeforeTheBundles) {
    // The same module exists in all three places with a different return value, so the value tells
    // which place answered. Deleting the winner uncovers the next one.
    Start({{"a/b.lua", "return 'bundle'"}});
    Put(Downloaded("a/b.lua"), "return 'file'");
    Put(Resource("Lua/a/b.lua.bytes"), "return 'resource'");
    EXPECT_EQ(Required("a.b"), "file");
    engine::files::DeleteFile(Downloaded("a/b.lua"));
    EXPECT_EQ(Required("a.b"), "resource");
    engine::files::DeleteFile(Resource("Lua/a/b.lua.bytes"));
    EXPECT_EQ(Required("a.b"), "bundle");
    // With this bundle gone no place can answer for the folder a, and require has to raise a Lua
    // error rather than return nil.
    lua::ScriptReader::Current()->RemoveSearchBundle("lua_a");
    EXPECT_THROW(L().DoString("require 'a.nothere'"), lua::LuaError);
}

TEST_F(ScriptLookup, ADownloadedMainLuaOverridesTheBundledOne) {
    // Main runs while the host starts, so the file has to be there before Start. The single record
    // also shows that the bundled Main did not run as well.
    Put(Downloaded("Main.lua"), "function Main() HostRecord('downloaded Main') end");
    Start({});
    EXPECT_EQ(boottest::Records(), std::vector<std::string>{"downloaded Main"});
}

TEST_F(ScriptLookup, ReleaseBuildsCanLeaveTheDownloadedFolderOut) {
    Start({{"a/b.lua", "return 'bundle'"}});
    Put(Downloaded("a/b.lua"), "return 'file'");
    LuaResLoader* loader = static_cast<LuaResLoader*>(lua::ScriptReader::Current());
    EXPECT_TRUE(loader->ReadsDownloaded());  // the tests' build keeps the folder
    LuaResLoader release(false);
    // The registered bundle is empty, so every place the release loader reads comes up without the
    // script. It must then give nullopt although the downloaded file exists.
    release.AddSearchBundle("lua_a", std::make_shared<lua::MemoryBundle>());
    EXPECT_EQ(release.ReadDownLoadFile("a/b"), std::nullopt);
    EXPECT_EQ(release.ReadFile("a/b"), std::nullopt);
    // The same file is found with the flag set, so the nullopt above comes from the flag and not
    // from a wrong path.
    EXPECT_TRUE(LuaResLoader(true).ReadDownLoadFile("a/b").has_value());
}

TEST_F(ScriptLookup, CodeRegisteredResourcesAreFoundAndEveryReadUnloadsItsAsset) {
    Start({{"game/inbundle.lua", "return 'in bundle'"}});
    // The resource is registered without ".bytes", and the function makes a new asset each time it
    // is called.
    engine::resources::Register("Lua/game/builtin.lua", [] {
        return std::make_unique<engine::TextAsset>(engine::ToBytes("return 'built in'"));
    });
    // Counted after Start, so assets that start-up leaves alive do not disturb the comparison.
    const size_t before = LiveTextAssets();
    EXPECT_EQ(Required("game.builtin"), "built in");
    EXPECT_EQ(Required("game.inbundle"), "in bundle");
    EXPECT_EQ(LiveTextAssets(), before);
    for (engine::AssetBundle* bundle : engine::AssetBundle::AllOpen())
        EXPECT_TRUE(bundle->LoadedAssets().empty() || bundle->Name() == "luaconfig") << bundle->Name();
}

TEST_F(ScriptLookup, AbsoluteNamesAreReadAsTheyStandAndNamesLeavingTheFolderNowhere) {
    Start({});
    Put(root / "elsewhere.lua", "return 'absolute'");
    // The file really exists outside the folder, so the nullopt for "../outside" means a refusal
    // and not a file that is absent.
    Put(Downloaded("../outside.lua"), "return 'outside'");
    auto& reader = *lua::ScriptReader::Current();
    EXPECT_EQ(engine::ToText(*reader.ReadFile(root / "elsewhere")), "return 'absolute'");
    EXPECT_EQ(reader.ReadFile("../outside"), std::nullopt);
    // One step in and two steps up also ends outside, so looking at the start of the name alone
    // would not be enough.
    EXPECT_EQ(reader.ReadFile("a/../../outside"), std::nullopt);
    EXPECT_EQ(reader.ReadFile(""), std::nullopt);
}

// The folders are lower-cased and joined to "lua" with underscores, while the file name keeps its
// case and gains ".bytes": "UI/Main.lua" gives bundle "lua_ui" and asset "Main.lua.bytes". A null
// module limits the row to the Locate check.
struct NamingCase {
    const char* packedAs;  // the script's path below the scripts' root
    const char* module;    // the name `require` is given
    const char* bundle;
    const char* asset;
};

TEST_F(ScriptLookup, TheNamingRulePutsEachScriptWhereRequireLooks) {
    const NamingCase cases[] = {
        {"Main.lua", nullptr, "lua", "Main.lua.bytes"},
        {"ui/login/panel.lua", "ui.login.panel", "lua_ui_login", "panel.lua.bytes"},
        {"UI/Main.lua", "UI.Main", "lua_ui", "Main.lua.bytes"},
        {"a/b.lua", "a.b", "lua_a", "b.lua.bytes"},
        {"x/lua.lua", "x.lua", "lua_x", "lua.lua.bytes"},  // `require "x.lua"` reads x/lua.lua
        {"Deep/Er/Folder/mod.lua", "Deep.Er.Folder.mod", "lua_deep_er_folder", "mod.lua.bytes"},
        {"top.lua", "top", "lua", "top.lua.bytes"},
    };
    std::map<std::string, std::string> scripts;
    // The row without a module is not packed, because a Main.lua that only returns a text would
    // replace the game's own.
    for (const NamingCase& c : cases)
        if (c.module) scripts[c.packedAs] = std::string("return '") + c.packedAs + "'";
    Start(scripts);
    for (const NamingCase& c : cases) {
        SCOPED_TRACE(c.packedAs);
        lua::BundleLocation at = lua::ScriptReader::Locate(c.packedAs);
        EXPECT_EQ(at, (lua::BundleLocation{c.bundle, c.asset}));
        if (!c.module) continue;
        std::string path = c.module;
        // Turning dots into slashes makes "x.lua" into "x/lua", and Locate then adds the
        // extension. Given "x.lua" directly, it would take ".lua" as the extension already there.
        std::replace(path.begin(), path.end(), '.', '/');
        EXPECT_EQ(lua::ScriptReader::Locate(path), at);
        EXPECT_EQ(Required(c.module), c.packedAs);
    }
    EXPECT_EQ(lua::ScriptReader::Locate("/Main"), (lua::BundleLocation{"lua", "Main.lua.bytes"}));
}

// The text names the places the lookup reads, in its order, and nothing it never reads (search paths are not
// read by this reader).
TEST_F(ScriptLookup, AFailedLookupSaysWhereItLooked) {
    // A loader made here, without starting the host, has no bundles, which gives the "among the 0
    // registered" wording.
    LuaResLoader reader;
    const std::string downloaded = engine::Device().persistentDataPath + "/Android/Lua";
    const std::string resources = engine::resources::Folder();
    EXPECT_EQ(reader.FindFileError("ui/login/panel"),
              "\n\tno file '" + downloaded +
                  "/ui/login/panel.lua'\n\tno built-in resource 'Lua/ui/login/panel.lua' in " + resources +
                  "\n\tno bundle 'lua_ui_login' among the 0 registered Lua bundles (for the asset "
                  "'panel.lua.bytes')");
    reader.AddSearchPath("/scripts/?.lua");
    reader.AddSearchBundle("lua", std::make_shared<lua::MemoryBundle>());
    // The extension in the name is not doubled. Now that the bundle is registered, the last line
    // speaks of a missing asset instead of a missing bundle.
    EXPECT_EQ(reader.FindFileError("Main.lua"),
              "\n\tno file '" + downloaded + "/Main.lua'\n\tno built-in resource 'Lua/Main.lua' in " +
                  resources + "\n\tno asset 'Main.lua.bytes' in bundle 'lua'");
    EXPECT_EQ(reader.FindFileError("/abs/name.lua"), "/abs/name.lua");
    // The name would end inside the folder again, at "b", yet the ".." step alone gets it refused.
    EXPECT_EQ(reader.FindFileError("a/../b"), "\n\tnot looked up: the name leaves its folder");
    LuaResLoader release(false);
    EXPECT_EQ(release.FindFileError("m"),
              "\n\tno built-in resource 'Lua/m.lua' in " + resources +
                  "\n\tno bundle 'lua' among the 0 registered Lua bundles (for the "
                  "asset 'm.lua.bytes')");
}

TEST_F(ScriptLookup, AMissingScriptRunByNameOrRequiredCarriesTheLookupText) {
    Start({});
    const std::string places = "\n\tno file '" + engine::Device().persistentDataPath +
                               "/Android/Lua/ui/none.lua'\n\tno built-in resource 'Lua/ui/none.lua' in " +
                               engine::resources::Folder() +
                               "\n\tno asset 'none.lua.bytes' in bundle 'lua_ui'";
    try {
        L().DoFile("ui/none.lua");
        FAIL() << "DoFile of a missing script did not fail";
    } catch (const lua::LuaError& e) {
        EXPECT_EQ(e.Message(), "cannot open ui/none.lua: No such file or directory" + places);
    }
    // pcall returns false and then the error, so select(2, ...) picks the text. Both ways of
    // running a script must end in the same list of places.
    EXPECT_EQ(Eval<std::string>("select(2, pcall(require, 'ui.none'))"),
              "module 'ui.none' not found:\n\tno field package.preload['ui.none']" + places);
}

TEST_F(ScriptLookup, LuaConstFollowsTheDevice) {
    const engine::DeviceFacts& d = engine::Device();
    EXPECT_EQ(LuaConst::luaResDir(), d.persistentDataPath + "/Android/Lua");
    // Of the three folders, this one ends in a slash; code that appends to the others has to add
    // its own.
    EXPECT_EQ(LuaConst::zbsDir(), d.persistentDataPath + "/Android/Lua/mobdebug/");
    EXPECT_EQ(LuaConst::luaDir(), d.dataPath + "/Lua");
    EXPECT_STREQ(LuaConst::osDir, "Android");
    EXPECT_FALSE(LuaConst::openLuaDebugger);
    EXPECT_TRUE(LuaConst::openCJson);
}

}  // namespace
