// The resource manager as the Lua scripts see it: asynchronous loads calling Lua back with the object,
// Preload, FreeObj, the constants, and errors reaching Lua as catchable errors.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/assets/TextAsset.h"
#include "framework/lua/ResourceMgrLua.h"
#include "lua/Lua.h"
#include "testkit/framework/ResourceFixture.h"

namespace {

using namespace VAvivozozo;

// Runs Lua chunks against the bound resource manager and checks from C++ what they leave in Lua
// globals, which Eval reads back. SetUp builds the asset folder, binds the few engine types the
// scripts touch, then the manager, and stores its instance in the global mgr. The manifest is left
// to each test, because some checks need it absent. An error in a chunk becomes a test failure in
// Run unless the chunk catches it with pcall. Results of asynchronous loads can be read only after
// Settle, except for what is loaded already.
class LuaResourceTest : public restest::ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        testkit::AssetFolder abs;
        abs.Bundle("ui_main")
            .Template("Panel", R"({"children": [{"name": "Title"}]})")
            .Sprite("icon")
            .Text("tips", "hello")
            .DependsOn({"common"});
        abs.Bundle("common").Text("shared", "shared text");
        abs.Bundle("movie__intro").Video("intro");
        abs.Bundle("gone").Missing();
        abs.Write();
        // A minimal binding of the engine types the scripts receive here.
        lua::Class<engine::Object>(state, "engine.Object").Property("name", [](engine::Object& o) {
            return o.Name();
        });
        // Naming engine::Object as the base lets scripts read name on a clone, though the property
        // is bound on the base only.
        lua::Class<engine::GameObject, engine::Object>(state, "engine.GameObject")
            .Property("parent", [](engine::GameObject& g) -> engine::Object* { return g.Parent(); })
            .Property("x", [](engine::GameObject& g) { return g.GetTransform().Position().x; });
        lua::Class<engine::TextAsset, engine::Object>(state, "engine.TextAsset")
            .Property("text", [](engine::TextAsset& t) { return t.Text(); });
        // Destroys an object without telling the manager, so a test can make a clone whose
        // reference was not given back.
        lua::GlobalFunction(state, "Test.Destroy", [](engine::Object* o) { engine::DestroyImmediate(o); });
        lua::GlobalFunction(state, "Test.NewObject", [](std::string name) -> engine::Object* {
            return engine::GameObject::Create(name);
        });
        BindResources(state);
        Run("mgr = VAvivozozo.ResourceMgr.Instance");
    }
    void TearDown() override {
        // Disposed before the base fixture is torn down, because chunks leave loaded objects and
        // the manager itself in Lua globals.
        state.Dispose();
        ResourceTest::TearDown();
    }

    // Records a script error as a failure without ending the test, so the checks that follow still
    // run on whatever globals were set.
    void Run(std::string_view chunk) {
        try {
            state.DoString(chunk, "test");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // Defines the expression as the body of the global function __eval and invokes it for a T:
    // Eval<int>("#got") runs "return #got". An empty result is recorded as a failure and T{} is
    // returned, so the caller needs no check of its own.
    template <class T>
    T Eval(std::string_view expression) {
        Run("function __eval() return " + std::string(expression) + " end");
        std::optional<T> r = state.GetFunction("__eval").Invoke<T>();
        EXPECT_TRUE(r.has_value()) << expression;
        return r.value_or(T{});
    }

    engine::log::Capture engineLog;
    lua::ScriptReader reader;
    // Declared after reader, which it is built from.
    lua::State state{reader};
};

TEST_F(LuaResourceTest, AsynchronousLoadsCallLuaBackWithTheObject) {
    mgr->InitManifest();
    // The overloads differ in what stands before the function: nothing, a table that comes back as
    // the callback's first argument, a parent object, both of these, or a position and a rotation
    // table. The last of the ten calls has no function at all.
    Run(R"(
        got = {}
        local owner = {tag = "owner"}
        parent = Test.NewObject("Parent")
        mgr:LoadPrefabAsync("ui_main", "Panel", function(clone) got[#got + 1] = "plain " .. clone.name end)
        mgr:LoadPrefabAsync("ui_main", "Panel", owner, function(t, clone) got[#got + 1] = t.tag .. " " .. clone.name end)
        mgr:LoadPrefabAsync("ui_main", "Panel", parent, function(clone)
            got[#got + 1] = "child of " .. clone.parent.name end)
        mgr:LoadPrefabAsync("ui_main", "Panel", owner, parent, function(t, clone)
            got[#got + 1] = t.tag .. " child of " .. clone.parent.name end)
        mgr:LoadPrefabAsync("ui_main", "Panel", {x = 4, y = 0, z = 0}, {x = 0, y = 0, z = 0, w = 1}, function(clone)
            got[#got + 1] = "at " .. clone.x end)
        mgr:LoadTextAssetAsync("ui_main", "tips", function(t) got[#got + 1] = "text " .. t.text end)
        mgr:LoadSpriteAsync("common", "shared", owner, function(t, o) got[#got + 1] = "by name " .. o.name end)
        mgr:LoadObjectAsync("ui_main", "tips", function(o) got[#got + 1] = "object " .. o.name end)
        mgr:LoadVideoAsync("movie", "intro", function(v) got[#got + 1] = "video " .. v.name end)
        mgr:LoadPrefabAsync("ui_main", "Panel")  -- no function: nothing handed out
        calledEarly = #got
    )");
    // No bundle is loaded yet, so none of the callbacks may run inside its own call.
    EXPECT_EQ(Eval<int>("calledEarly"), 0);
    Settle();
    // Ten calls give nine answers. The sprite request for shared is among them although shared is
    // a text: an asset asked for while its bundle loads is found by name alone.
    EXPECT_EQ(Eval<int>("#got"), 9);
    // In request order within a bundle; the bundles without dependencies arrive first.
    EXPECT_EQ(Eval<std::string>("table.concat(got, ';')"),
              "by name shared;video intro;plain Panel;owner Panel;child of Parent;owner child of Parent;at 4;"
              "text hello;object tips");
    EXPECT_EQ(mgr->ObjectCount(), 5u + 1 + 1 + 1);  // five clones, the tips (shared once), the text, the clip
    // Loaded already: called back before the call returns.
    Run(R"(
        local before = #got
        mgr:LoadTextAssetAsync("ui_main", "tips", function(t) got[#got + 1] = "again" end)
        inside = #got - before
    )");
    EXPECT_EQ(Eval<int>("inside"), 1);
}

TEST_F(LuaResourceTest, SynchronousLoadsFreeObjAndOmittedDefaults) {
    mgr->InitManifest();
    // The first five frees match the five loads, with the second argument omitted, true and false;
    // the icon was loaded twice and so is freed twice. nil and an object the manager did not make
    // both give false.
    Run(R"(
        local a = mgr:LoadPrefab("ui_main", "Panel")
        local b = mgr:LoadPrefab("UI_MAIN", "Panel", Test.NewObject("Holder"))
        local c = mgr:LoadPrefab("ui_main", "Panel", {x = 2, y = 0, z = 0}, {x = 0, y = 0, z = 0, w = 1})
        names = a.name .. "," .. b.parent.name .. "," .. c.x
        local icon1 = mgr:LoadSprite("ui_main", "icon")
        local icon2 = mgr:LoadSprite("ui_main", "icon")
        same = rawequal(icon1, icon2)
        freed = {mgr:FreeObj(a), mgr:FreeObj(b, true), mgr:FreeObj(c, false), mgr:FreeObj(icon1), mgr:FreeObj(icon2),
                 mgr:FreeObj(nil), mgr:FreeObj(Test.NewObject("Stranger"))}
        missing = mgr:LoadTextAsset("ui_main", "nope") == nil
        text = mgr:LoadTextAsset("ui_main", "tips").text
    )");
    EXPECT_EQ(Eval<std::string>("names"), "Panel,Holder,2");
    EXPECT_TRUE(Eval<bool>("same"));
    // table.concat takes strings and numbers only, so the seven booleans go through tostring
    // first.
    EXPECT_EQ(Eval<std::string>("(function() local s = {} for i = 1, 7 do s[i] = tostring(freed[i]) end "
                                "return table.concat(s, ',') end)()"),
              "true,true,true,true,true,false,false");
    // Only the stranger is reported; nil is refused without a message.
    EXPECT_EQ(logs->Count("FreeObj not resourceMgr create"), 1u);
    EXPECT_TRUE(Eval<bool>("missing"));
    EXPECT_EQ(Eval<std::string>("text"), "hello");

    // A clone destroyed by the script instead of freed: FreeObj gives false, AutoFreeObjs reclaims it.
    Run(R"(
        clone = mgr:LoadPrefab("ui_main", "Panel")
        mgr:FreeObj(mgr:LoadTextAsset("ui_main", "tips"))
        Test.Destroy(clone)
    )");
    // The script sees its destroyed clone as nil, so it can no longer give the reference back
    // itself.
    EXPECT_TRUE(Eval<bool>("clone == nil"));
    EXPECT_FALSE(Eval<bool>("mgr:FreeObj(clone)"));
    EXPECT_EQ(mgr->ObjectCount(), 2u);  // the clone, and the tips text taken above
    Run("mgr:AutoFreeObjs()");
    // Only the entry of the destroyed clone goes, 2 to 1; the tips text still exists and keeps its
    // reference.
    EXPECT_EQ(mgr->ObjectCount(), 1u);
}

TEST_F(LuaResourceTest, PreloadCallsBackWithTheNamesAsListed) {
    mgr->InitManifest();
    Run(R"(
        answers = {}
        mgr:Preload({"Common", "gone"}, function(name, ok) answers[name] = ok end)
    )");
    Settle();
    // The answer comes under the name as the script wrote it, with its capital, although the
    // bundle is called common.
    EXPECT_TRUE(Eval<bool>("answers.Common == true"));
    EXPECT_TRUE(Eval<bool>("answers.gone == false"));
    // A preload hands out no objects, so the script has nothing to free afterwards.
    EXPECT_EQ(mgr->ObjectCount(), 0u);
    Run("mgr:Preload({}, function() end) mgr:Preload(nil, nil)");
    EXPECT_EQ(logs->Count("Preload LuaTable refrences null"), 2u);
    // Three start lines for three calls: the line is written before the list is found to be empty
    // or nil.
    EXPECT_EQ(logs->Count("-----------------Start PreLoad----------------------"), 3u);
}

TEST_F(LuaResourceTest, ErrorsReachLuaAsCatchableErrors) {
    // Before the manifest: the first load raises.
    Run(R"(
        ok, err = pcall(function() return mgr:LoadSprite("ui_main", "icon") end)
        okAsync, errAsync = pcall(function() mgr:LoadSpriteAsync("ui_main", "icon", function() end) end)
        okDeps, errDeps = pcall(function() return mgr:GetDependencies("ui_main") end)
    )");
    EXPECT_FALSE(Eval<bool>("ok"));
    // The text is searched for inside the Lua error, which may carry more around the C++ message.
    EXPECT_NE(Eval<std::string>("err").find("AssetBundleManifest is null"), std::string::npos);
    EXPECT_FALSE(Eval<bool>("okAsync"));
    EXPECT_NE(Eval<std::string>("errAsync").find("AssetBundleManifest is null"), std::string::npos);
    EXPECT_FALSE(Eval<bool>("okDeps"));
    // After the manifest the same call succeeds.
    Run("mgr:InitManifest() icon = mgr:LoadSprite('ui_main', 'icon')");
    // The attempts before the manifest did not mark the bundle as failed, or this load would give
    // nil.
    EXPECT_FALSE(Eval<bool>("icon == nil"));

    // A Lua error inside a callback is logged; the reference stays counted and the object registered.
    Run(R"(mgr:LoadTextAssetAsync("common", "shared", function(t) kept = t error("callback broke") end))");
    Settle();
    // The callback stores the object before it raises, so the script holds the reference and can
    // still free it below.
    EXPECT_TRUE(engineLog.Contains("callback broke"));
    EXPECT_EQ(Eval<std::string>("kept.name"), "shared");
    // The icon loaded above and the kept text.
    EXPECT_EQ(mgr->ObjectCount(), 2u);
    EXPECT_TRUE(Eval<bool>("mgr:FreeObj(kept)"));

    // Wrong arguments and members that are not there.
    EXPECT_FALSE(Eval<bool>("pcall(function() return mgr:LoadSprite() end)"));
    // The constant exists in C++ but is not bound, and reading it raises an error instead of
    // giving nil.
    EXPECT_FALSE(Eval<bool>("pcall(function() return VAvivozozo.ResourceMgr.miniAssetsPackageName end)"));
    EXPECT_FALSE(Eval<bool>("pcall(function() return mgr:GetAsset('ui_main', 'icon') end)"));
}

TEST_F(LuaResourceTest, PathsConstantsManifestAndHousekeeping) {
    // Compared with the C++ values instead of literals, because the folders depend on the device's
    // data path.
    EXPECT_EQ(Eval<std::string>("VAvivozozo.ResourceMgr.AssetsPath"), ResourceMgr::AssetsPath());
    EXPECT_EQ(Eval<std::string>("VAvivozozo.ResourceMgr.PackageTempPath"), ResourceMgr::PackageTempPath());
    EXPECT_EQ(Eval<std::string>("VAvivozozo.ResourceMgr.File_Symbol"), "__");
    EXPECT_EQ(Eval<std::string>("VAvivozozo.ResourceMgr.assetsPackageName"), "k27.zip");
    // ContainsManifest looks for the file and Manifest gives the loaded object, so the first is
    // true while the second is still nil.
    EXPECT_TRUE(Eval<bool>("mgr:ContainsManifest()"));
    EXPECT_TRUE(Eval<bool>("mgr:Manifest() == nil"));
    Run("mgr:InitManifest()");
    EXPECT_EQ(Eval<std::string>("mgr:Manifest().name"), "AssetBundleManifest");
    // Lists reach Lua with zero-based indexes and a Count, unlike Lua tables, which start at 1.
    EXPECT_EQ(Eval<std::string>("mgr:GetDependencies('UI_Main')[0]"), "common");
    EXPECT_EQ(Eval<int>("mgr:GetOrCreateDependencies('ui_main').Count"), 1);
    // The name keeps its capital here, while bundle lookups fold case.
    EXPECT_EQ(Eval<std::string>("mgr:GetFullResourcePath('X')"), ResourceMgr::AssetsPath() + "/X");
    EXPECT_TRUE(Eval<bool>("mgr:LoadTextData(VAvivozozo.ResourceMgr.AssetsPath .. '/none') == nil"));
    EXPECT_EQ(Eval<std::string>("mgr:MoveAssetsOut()"), "");  // no device tools in this test
    EXPECT_FALSE(Eval<bool>("mgr:HasAssetPackageInternal()"));
    Run(R"(
        mgr:LoadSpriteAsync("common", "shared", function() dropped = false end)
        mgr:UnregCallback("common", "shared")
        mgr:Recycle()
    )");
    Settle();
    // The callback would set dropped to false, so nil proves that it did not run.
    EXPECT_TRUE(Eval<bool>("dropped == nil"));
    EXPECT_EQ(logs->Count("待处理----------UnregCallback-----------"), 0u);
    // Called twice because a dependency visited before its dependant is gone stays for the next
    // Recycle.
    Run("VAvivozozo.ResourceMgr.Instance:Recycle() VAvivozozo.ResourceMgr.Instance:Recycle()");
    EXPECT_EQ(mgr->ResourceCount() + mgr->WaitUnloadCount(), 0u);
}

}  // namespace
