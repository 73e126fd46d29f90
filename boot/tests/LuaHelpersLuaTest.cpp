// The Lua helpers exercised from Lua: each script in boot/tests/lua/ returns a table of cases, run here in
// name order through a Lua state with the engine's types and VAvivozozo.LuaUtility bound, in the world of the
// helpers' fixture. Helpers under "Test" step frames, read the log, reach the fixture's objects and the log
// service's test server.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "boot/lua/LuaUtilityLua.h"
#include "boot/luahost/LuaUtility.h"
#include "boot/tests/LuaHelpersFixture.h"
#include "engine/Errors.h"
#include "engine/Random.h"
#include "engine/device/Device.h"
#include "engine/gfx/Renderer.h"
#include "engine/input/Input.h"
#include "engine/io/Files.h"
#include "engine/text/Text.h"
#include "lua/EngineLua.h"
#include "lua/Lua.h"
#include "testkit/lua/LuaCases.h"

namespace luahelperstest {
namespace {

std::string ScriptFolder() {
    return std::string(GH_SOURCE_DIR) + "/boot/tests/lua";
}

class LuaHelpersLua : public LuaHelpersTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        LuaHelpersTest::SetUp();
        testkit::AddLuaTestFolders(reader, ScriptFolder());
        lua::BindEngine(state);
        VAvivozozo::BindLuaHelpers(state);
        BindTestHelpers();
    }
    void TearDown() override {
        state.Dispose();
        LuaHelpersTest::TearDown();
    }

    void BindTestHelpers() {
        lua::GlobalFunction(state, "Test.BeforeCase", [this] {
            log.Clear();
            server.ClearRequests();
            pub.inner = false;
            engine::Device().platform = engine::PlatformKind::Android;
            engine::Device().debugBuild = false;
        });
        lua::GlobalFunction(state, "Test.Step", [this](int frames) {
            for (int i = 0; i < frames; ++i)
                player.Step(1.0 / 64);
        });
        // Whether a line of the engine log of that type ("Error", "Warning", "Log", ...; "" for any) holds
        // the fragment.
        lua::GlobalFunction(state, "Test.Logged", [this](std::string_view type, std::string_view fragment) {
            for (const auto& line : log.Lines())
                if ((type.empty() || type == engine::log::TypeName(line.type)) &&
                    line.message.find(fragment) != std::string::npos)
                    return true;
            return false;
        });
        lua::GlobalFunction(state, "Test.LogText", [this] {
            std::string all;
            for (const auto& line : log.Lines())
                all += line.message + "\n";
            return all;
        });
        lua::GlobalFunction(state, "Test.HostSetSetting", [](std::string_view key, std::string_view value) {
            VAvivozozo::LuaUtility::SetSetting(key, value);
        });
        lua::GlobalFunction(state, "Test.HostGetSetting",
                            [](std::string_view key) { return VAvivozozo::LuaUtility::GetSetting(key); });
        lua::GlobalFunction(state, "Test.Hero", [this] { return hero; });
        lua::GlobalFunction(state, "Test.Animator", [this] { return animator; });
        lua::GlobalFunction(state, "Test.Agent", [this] { return agent; });
        lua::GlobalFunction(state, "Test.UICamera", [this] { return uiCamera; });
        lua::GlobalFunction(state, "Test.UIRoot", [this] { return uiRoot; });
        lua::GlobalFunction(state, "Test.CrossFade", [this](std::string_view stateName, float duration) {
            animator->CrossFade(stateName, duration);
        });
        lua::GlobalFunction(state, "Test.Layer", [](engine::GameObject& go) { return go.Layer(); });
        lua::GlobalFunction(state, "Test.AddRenderer",
                            [](engine::GameObject& go) { go.AddComponent<engine::MeshRenderer>(); });
        lua::GlobalFunction(state, "Test.Sorting", [](engine::GameObject& go) {
            auto* r = go.GetComponent<engine::Renderer>();
            return r ? std::make_tuple(r->sortingLayerName, r->sortingOrder)
                     : std::make_tuple(std::string(), -1);
        });
        lua::GlobalFunction(state, "Test.Scroll", [](float x, float y) {
            engine::input::ScrollMouse({x, y});
        });
        lua::GlobalFunction(state, "Test.Seed", [](int seed) { engine::rnd::Seed(seed); });
        lua::GlobalFunction(state, "Test.SetPlatform", [](std::string_view name) {
            engine::Device().platform = engine::PlatformFromName(name).value();
        });
        lua::GlobalFunction(state, "Test.SetDebugBuild", [](bool on) { engine::Device().debugBuild = on; });
        lua::GlobalFunction(state, "Test.SetInnerNet", [this](bool inner) { pub.inner = inner; });
        lua::GlobalFunction(state, "Test.WriteLog", [this](std::string name) { WriteLog(name); });
        // The names of the files the log service received since the case began, sorted, joined by ",".
        lua::GlobalFunction(state, "Test.Uploaded", [this] {
            std::string joined;
            for (const std::string& name : Uploaded())
                joined += (joined.empty() ? "" : ",") + name;
            server.ClearRequests();
            return joined;
        });
        // The access tokens of the requests since the last Test.Uploaded, once every upload has finished.
        lua::GlobalFunction(state, "Test.Passports", [this] {
            EXPECT_TRUE(StepUntil([] { return PendingRequests() == 0; }));
            std::string joined;
            for (const auto& r : server.Requests())
                joined += (joined.empty() ? "" : ",") + r.Field("passport").value_or("?");
            return joined;
        });
        // A shipped setting's value, from the settings file (the scripts never copy one).
        lua::GlobalFunction(state, "Test.Secret",
                            [](std::string_view name) { return VAvivozozo::Secrets::Get(name); });
        // The save file of a text and password as an independent writer makes it, in lower-case hexadecimal.
        lua::GlobalFunction(state, "Test.SaveFileHex", [](std::string text, std::string password) {
            return engine::text::HexLower(OpenSslSaveFile(text, password));
        });
        // The bytes of a file under the persistent data folder as lower-case hexadecimal; nil when absent.
        lua::GlobalFunction(
            state, "Test.FileHex", [](std::string_view relative) -> std::optional<std::string> {
                std::string path = engine::Device().persistentDataPath + "/" + std::string(relative);
                if (!engine::files::FileExists(path)) return std::nullopt;
                return engine::text::HexLower(engine::files::ReadAllBytes(path));
            });
    }

    lua::ScriptReader reader;
    lua::State state{reader};
};

TEST_P(LuaHelpersLua, ScriptCasesPass) {
    testkit::ExpectLuaCasesPass(state, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Scripts, LuaHelpersLua,
                         ::testing::Values("LuaUtilityTest", "LuaUtilityArgumentsTest"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// A save file written by one run of the scripts is read back by the next: a new process starts with no cached
// password and an empty settings map.
TEST_F(LuaHelpersTest, SaveFilesWrittenFromLuaAreReadBackAfterARestart) {
    auto runInNewState = [](const char* chunk) {
        lua::ScriptReader reader;
        lua::State state(reader);
        lua::BindEngine(state);
        VAvivozozo::BindLuaHelpers(state);
        state.DoString(chunk, "restart");
    };
    runInNewState(R"(
        local U = VAvivozozo.LuaUtility
        U.SetSetting("level_id", "12")
        U.SaveData("Save/player.dat", "coins=120;名字=星", "s3cret-password")
        U.SaveData("Save/options.dat", "music=off", "other password")
    )");
    VAvivozozo::LuaUtility::ResetForTest();
    runInNewState(R"(
        local U = VAvivozozo.LuaUtility
        assert(U.GetSetting("level_id") == "", "the settings map is never kept")
        assert(U.LoadData("Save/options.dat", "other password") == "music=off")
        local ok = pcall(U.LoadData, "Save/player.dat", "wrong")
        assert(not ok, "a wrong password must fail")
        assert(U.LoadData("Save/player.dat", "s3cret-password") == "coins=120;名字=星")
    )");
    // Neither the password nor the key derived from it (the last one used) reaches the log.
    const std::string key = engine::text::HexLower(VAvivozozo::LuaUtility::CacheKey);
    ASSERT_EQ(key.size(), 64u);
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.message.find("s3cret-password"), std::string::npos) << line.message;
        EXPECT_EQ(line.message.find(key), std::string::npos) << line.message;
    }
}

TEST(LuaHelpersBinding, NeedsTheEngineTypesAndBindsOnce) {
    lua::ScriptReader reader;
    lua::State state(reader);
    EXPECT_THROW(VAvivozozo::BindLuaHelpers(state), engine::InvalidOperation);
    lua::BindEngine(state);
    VAvivozozo::BindLuaHelpers(state);
    EXPECT_NO_THROW(VAvivozozo::BindLuaHelpers(state));
    // All 52 members, each a function of the class table.
    state.DoString(R"(
        local names = {"SetSetting", "GetSetting", "IsEditor", "IsMobilePhone", "IsIphone", "IsAndroid",
            "IsDevelopmentBuild", "SetGameObjectPosition", "SetGameObjectPositionByFloat",
            "SetGameObjectLocalPosition", "SetGameObjectLocalPositionByFloat", "SetGameObjectLocalScale",
            "SetGameObjectLocalScaleByFloat", "SetGameObjectLocalEulerAngles",
            "SetGameObjectLocalEulerAnglesByFloat", "SetGameObjectParent", "SetTransformLocalPosition",
            "SetTransformPosition", "SetTransformLocalRotation", "GetPosition", "TransformMoveForward",
            "RotateSelfAngle", "RotateToForwardByPosition", "SetLayer", "SetSorting",
            "SetAnimatorSpeedByAgentVelocity", "Distance", "DistanceVector3", "LookRotation", "Lerp",
            "SignedAngle", "PointInTransformDir", "CheckInPolygon", "GetAnimatorStateShortNameHash",
            "GetAnimatorStateNormalizedTime", "GetAnimatorState_SN_NT", "GetAnimatorNextStateHash",
            "GetAnimatorNextStateNormalizedTime", "GetAnimatorNextState_SN_NT",
            "AnimatorContainsParameter", "GetInputMouseScrollDelta", "WorldToUIPoint",
            "RectTransformWorldToScreenPoint", "RectTransScreenPointToWorldPointInRectangle",
            "RectTransScreenPointToLocalPointInRectangle", "RandomPosition", "RandomNavMeshPosition",
            "CalculatePathDistance", "SaveData", "LoadData", "ClearData", "SendLogFile"}
        assert(#names == 52)
        for _, name in ipairs(names) do
            assert(type(VAvivozozo.LuaUtility[name]) == "function", name)
        end
    )");
}

}  // namespace
}  // namespace luahelperstest
