// The framework's Lua face exercised from Lua: each script in framework/tests/lua/ returns a table of cases,
// run here in name order through a Lua state with the engine's and the framework's types bound. A few
// helpers under "Test" let the scripts step frames, read the engine log and schedule host calls of Lua
// functions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/device/Device.h"
#include "engine/io/Settings.h"
#include "framework/Utility.h"
#include "framework/log/DefaultLogHelper.h"
#include "framework/log/Log.h"
#include "framework/lua/FrameworkLua.h"
#include "framework/lua/SingletonLua.h"
#include "framework/resources/ResourceMgr.h"
#include "framework/sdk/keychain/KeychainAndroidWrapper.h"
#include "lua/EngineLua.h"
#include "lua/Lua.h"
#include "testkit/framework/FrameworkFixture.h"
#include "testkit/lua/LuaCases.h"

namespace fwluatest {

// A plain singleton that counts its constructions, Init and Destroy calls; Init fails while `failInit` is
// set.
class CountingManager : public VAvivozozo::Singleton<CountingManager> {
public:
    CountingManager() : serial(++made) {}
    void Init() override {
        ++inits;
        if (failInit) throw engine::InvalidOperation("CountingManager could not start");
    }
    void Destroy() override { ++destroys; }

    static inline int made = 0;
    static inline int inits = 0;
    static inline int destroys = 0;
    static inline bool failInit = false;
    int serial;
};

// A JSON record for Utility.ToObject's typed form.
struct Tip {
    std::string text;
    int32_t weight = 0;
    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("text", &Tip::text), Field("weight", &Tip::weight)};
    }
};

// An SDK singleton that counts Init and UnInit.
class SdkCounter : public KVPublic::Singleton<SdkCounter> {
public:
    SdkCounter() : serial(++made) {}
    void Init() override { ++inits; }
    void UnInit() override { ++uninits; }

    static inline int made = 0;
    static inline int inits = 0;
    static inline int uninits = 0;
    int serial;
};

// A component singleton standing for the scene managers the scripts reach through Instance.
class SoundBoard : public VAvivozozo::MonoSingleton<SoundBoard> {
public:
    int plays = 0;
};

// Runs the host's scheduled calls of Lua functions and counts the calls that returned to the host.
class CallRunner : public engine::Component {
public:
    int returned = 0;
};

void ResetCounters() {
    CountingManager::DestroyInstance();
    SdkCounter::DestroyInstance();
    CountingManager::made = CountingManager::inits = CountingManager::destroys = 0;
    CountingManager::failInit = false;
    SdkCounter::made = SdkCounter::inits = SdkCounter::uninits = 0;
}

class FrameworkLua : public fwtest::FrameworkTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ResetCounters();
        engine::DeviceFacts& d = engine::Device();
        d.platform = engine::PlatformKind::LinuxPlayer;  // the keychain's primary store is the settings store
        engine::files::CreateFolder(d.persistentDataPath);
        engine::settings::Open(d.persistentDataPath);
        KVPublic::Keychain::Android::KeychainAndroidWrapper::Backend(nullptr);
        VAvivozozo::Log::SetLogHelperForTest(std::make_shared<VAvivozozo::DefaultLogHelper>());
        // Stands for the boot side's JSON-to-Lua converter (InstallBoot installs the real one): a chunk
        // giving back the text and the flag it received; a text that is not an object is a format error.
        VAvivozozo::Utility::SetJson2Lua([](std::string_view json, bool prettyPrint) -> std::string {
            if (json.empty() || json.front() != '{')
                throw engine::FormatError("not a JSON object: " + std::string(json));
            return "return {json = [[" + std::string(json) +
                   "]], pretty = " + (prettyPrint ? "true" : "false") + "}";
        });

        VAvivozozo::Utility::AddJsonType<Tip>("Test.Tip");
        engine::RegisterComponent<SoundBoard>();
        player.Scenes().Register("Menu", [](engine::Scene&) { engine::GameObject::Create("MenuRoot"); });
        player.Scenes().Register("Level", [](engine::Scene&) {
            engine::GameObject* root = engine::GameObject::Create("LevelRoot");
            engine::GameObject::Create("Board", root);
        });
        player.Boot("Menu");
        runner = engine::GameObject::Create("CallRunner")->AddComponent<CallRunner>();
        engine::KeepAcrossSceneLoads(&runner->Owner());

        testkit::AddLuaTestFolders(reader, std::string(GH_SOURCE_DIR) + "/framework/tests/lua");
        lua::BindEngine(state);
        VAvivozozo::BindFramework(state);
        BindTestTypes();
    }
    void TearDown() override {
        state.Dispose();
        VAvivozozo::ResourceMgr::DestroyInstance();
        ResetCounters();
        VAvivozozo::Log::SetLogHelperForTest();
        VAvivozozo::Utility::SetJson2Lua(nullptr);
        FrameworkTest::TearDown();
    }

    void BindTestTypes() {
        VAvivozozo::BindSingleton<CountingManager>(state, "Test.CountingManager")
            .StaticField("made", &CountingManager::made)
            .StaticField("inits", &CountingManager::inits)
            .StaticField("destroys", &CountingManager::destroys)
            .StaticField("failInit", &CountingManager::failInit)
            .Field("serial", &CountingManager::serial);
        KVPublic::BindSingleton<SdkCounter>(state, "Test.SdkCounter")
            .StaticField("made", &SdkCounter::made)
            .StaticField("inits", &SdkCounter::inits)
            .StaticField("uninits", &SdkCounter::uninits)
            .Field("serial", &SdkCounter::serial);
        VAvivozozo::BindMonoSingleton<SoundBoard>(state).Field("plays", &SoundBoard::plays);

        lua::GlobalFunction(state, "Test.Step", [this](int frames) {
            for (int i = 0; i < frames; ++i)
                player.Step(1.0 / 64);
        });
        lua::GlobalFunction(state, "Test.ClearLog", [this] { log.Clear(); });
        // Every case starts with an empty log, no counting singleton and no returned call.
        lua::GlobalFunction(state, "Test.BeforeCase", [this] {
            ResetCounters();
            runner->returned = 0;
            log.Clear();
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
        lua::GlobalFunction(state, "Test.LogCount", [this] { return static_cast<int>(log.Lines().size()); });
        // The host calls fn after `delay` seconds of game time, then counts one returned call.
        lua::GlobalFunction(state, "Test.Schedule", [this](std::function<void()> fn, float delay) {
            runner->Schedule(
                [this, fn] {
                    fn();
                    ++runner->returned;
                },
                delay);
        });
        lua::GlobalFunction(state, "Test.ReturnedCalls", [this] { return runner->returned; });
        lua::GlobalFunction(state, "Test.FileExists", [](std::string_view relative) {
            return engine::files::FileExists(engine::Device().persistentDataPath + "/" +
                                             std::string(relative));
        });
        lua::GlobalFunction(state, "Test.WriteFile", [](std::string_view relative, std::string_view content) {
            const std::string path = engine::Device().persistentDataPath + "/" + std::string(relative);
            engine::files::CreateFolder(engine::files::FolderName(path));
            engine::files::WriteAllBytes(path, engine::AsBytes(content));
        });
        // Assets as the host hands them to the scripts.
        lua::GlobalFunction(state, "Test.MakeTexture", [](int width, int height) {
            auto* t = engine::NewAsset<engine::Texture2D>(width, height);
            t->Name("picture");
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    t->SetPixel(
                        x, y,
                        engine::Color32{static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 40), 7, 255});
            return t;
        });
        lua::GlobalFunction(state, "Test.MakeTextAsset", [](std::string name, std::string_view text) {
            auto* a = engine::NewAsset<engine::TextAsset>(engine::ToBytes(text));
            a->Name(std::move(name));
            return a;
        });
        lua::GlobalFunction(state, "Test.MakeAudioClip", [](std::string name, int samples, int frequency) {
            auto* a = engine::NewAsset<engine::AudioClip>(samples, 1, frequency);
            a->Name(std::move(name));
            return a;
        });
        lua::GlobalFunction(state, "Test.MakeSprite", [](std::string name, engine::Texture2D* texture) {
            auto* s = engine::NewAsset<engine::Sprite>(texture, engine::Rect{0, 0, 2, 2});
            s->Name(std::move(name));
            return s;
        });
        lua::GlobalFunction(state, "Test.LooseAssets",
                            [] { return static_cast<int>(engine::LooseAssetCount()); });
    }

    engine::log::Capture log;
    engine::Player player;
    CallRunner* runner = nullptr;
    lua::ScriptReader reader;
    lua::State state{reader};
};

TEST_P(FrameworkLua, ScriptCasesPass) {
    testkit::ExpectLuaCasesPass(state, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Scripts, FrameworkLua,
                         ::testing::Values("EngineTypesTest", "SingletonTest", "UtilityTest",
                                           "FileHelperTest", "SceneLoadAgentTest", "KeychainTest",
                                           "HostRulesTest"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// The component singletons derive from engine types, so the engine's types are bound first.
TEST(FrameworkLuaBinding, ComponentSingletonsNeedTheEngineTypes) {
    lua::ScriptReader reader;
    lua::State state(reader);
    EXPECT_THROW(VAvivozozo::BindMonoSingleton<fwluatest::SoundBoard>(state), engine::InvalidOperation);
    lua::BindEngine(state);
    EXPECT_NO_THROW(VAvivozozo::BindMonoSingleton<fwluatest::SoundBoard>(state));
}

}  // namespace fwluatest
