// The audio components as the scripts see them: framework/tests/lua/AudioTest.lua returns a table of cases,
// run here in name order, each with a fresh manager ("SoundEffect" with 2 agents, "Music" with 1) reached
// through VAvivozozo.AudioMgr.Instance. Helpers under "Test" step frames, press keys, make agents, cameras
// and positional sounds, and read back what the scripts cannot see (agents' volumes, the resource manager's
// hand-outs, warnings).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Renderer.h"
#include "engine/input/Input.h"
#include "engine/text/Json.h"
#include "framework/FrameworkInstall.h"
#include "framework/audio/GameObject3DSound.h"
#include "framework/lua/AudioLua.h"
#include "framework/tests/AudioFixture.h"
#include "lua/Binders.h"
#include "lua/EngineLua.h"
#include "lua/Lua.h"
#include "testkit/lua/LuaCases.h"

namespace audiotest {
namespace {

using VAvivozozo::AudioMgr;
using VAvivozozo::SoundAgent;

engine::input::Key KeyNamed(std::string_view name) {
    for (int k = 0; k < static_cast<int>(engine::input::Key::Count); ++k)
        if (engine::input::KeyName(static_cast<engine::input::Key>(k)) == name)
            return static_cast<engine::input::Key>(k);
    throw engine::ArgumentError("no key named " + std::string(name));
}

class AudioLua : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        testkit::AddLuaTestFolders(reader, std::string(GH_SOURCE_DIR) + "/framework/tests/lua");
        lua::BindEngine(state);
        VAvivozozo::BindAudio(state);
        BindTestHelpers();
    }
    void TearDown() override {
        state.Dispose();
        AudioTest::TearDown();
    }

    void Fresh() {
        for (AudioMgr* m : engine::scene::FindAll<AudioMgr>(true))
            engine::DestroyImmediate(&m->Owner());
        for (GameObject3DSound* s : engine::scene::FindAll<GameObject3DSound>(true))
            engine::DestroyImmediate(&s->Owner());
        for (engine::Camera* c : engine::scene::FindAll<engine::Camera>(true))
            engine::DestroyImmediate(&c->Owner());
        for (SoundAgent* a : engine::scene::FindAll<SoundAgent>(true))
            engine::DestroyImmediate(&a->Owner());
        engine::input::Reset();
        Step();
        engineLog.Clear();
        MakeStandardManager();
    }

    void BindTestHelpers() {
        lua::GlobalFunction(state, "Test.BeforeCase", [this] { Fresh(); });
        lua::GlobalFunction(
            state, "Test.Step", [this](int frames) { Step(frames); }, lua::Defaults{1});
        lua::GlobalFunction(state, "Test.PressKey",
                            [](std::string_view key) { engine::input::PressKey(KeyNamed(key)); });
        lua::GlobalFunction(state, "Test.ReleaseKey",
                            [](std::string_view key) { engine::input::ReleaseKey(KeyNamed(key)); });
        lua::GlobalFunction(state, "Test.HandOuts", [this] { return static_cast<int>(HandOuts()); });
        lua::GlobalFunction(state, "Test.Warned",
                            [this](std::string_view exact) { return static_cast<int>(Warnings(exact)); });
        // What the host knows of the agent holding the serial id (nil when none does).
        lua::GlobalFunction(state, "Test.Agent", [](int32_t serial) -> std::optional<engine::Json> {
            AudioMgr* m = AudioMgr::Instance();
            SoundAgent* a = m ? AgentOf(m, serial) : nullptr;
            if (!a) return std::nullopt;
            engine::Json j = engine::Json::object();
            j["name"] = a->Owner().Name();
            j["fullName"] = a->FullName();
            j["volume"] = a->Volume();
            j["rate"] = a->VolumeRate();
            j["sourceVolume"] = a->Source()->Volume();
            j["mute"] = a->Mute();
            j["loop"] = a->Loop();
            j["playing"] = a->IsPlaying();
            j["paused"] = a->Paused();
            j["time"] = a->Time();
            j["hasClip"] = a->Clip() != nullptr;
            return j;
        });
        // The number of live agents of a group, -1 for an unknown group.
        lua::GlobalFunction(state, "Test.AgentCount", [](std::string_view group) {
            AudioMgr* m = AudioMgr::Instance();
            VAvivozozo::SoundGroup* g = m ? m->GetSoundGroup(group) : nullptr;
            return g ? g->SoundAgentCount() : -1;
        });
        lua::GlobalFunction(state, "Test.GroupMuted", [](std::string_view group) {
            AudioMgr* m = AudioMgr::Instance();
            VAvivozozo::SoundGroup* g = m ? m->GetSoundGroup(group) : nullptr;
            return g && g->Mute();
        });
        lua::GlobalFunction(state, "Test.GroupVolume", [](std::string_view group) {
            AudioMgr* m = AudioMgr::Instance();
            VAvivozozo::SoundGroup* g = m ? m->GetSoundGroup(group) : nullptr;
            return g ? g->Volume() : -1.0f;
        });
        // A sound agent on a new object, outside any group.
        lua::GlobalFunction(state, "Test.NewAgent", [](std::string name) {
            return engine::GameObject::Create(std::move(name))->AddComponent<SoundAgent>();
        });
        lua::GlobalFunction(state, "Test.DestroyNow", [](engine::Object* o) {
            if (auto* c = dynamic_cast<engine::Component*>(o)) o = &c->Owner();
            engine::DestroyImmediate(o);
        });
        // An orthographic main camera at the origin looking down +z, 10 units of screen height.
        lua::GlobalFunction(state, "Test.MakeCamera", [] {
            engine::GameObject* go = engine::GameObject::Create("Main Camera");
            go->Tag("MainCamera");
            auto* c = go->AddComponent<engine::Camera>();
            c->orthographic = true;
            c->orthographicSize = 5;
        });
        // A positional sound on an object with a renderer at (x, y, z); the script sets what it plays.
        lua::GlobalFunction(state, "Test.Make3DSound", [](float x, float y, float z) {
            engine::GameObject* go = engine::GameObject::Create("Positional", nullptr, false);
            go->GetTransform().Position({x, y, z});
            go->AddComponent<engine::MeshRenderer>();
            auto* s = go->AddComponent<GameObject3DSound>();
            go->SetActive(true);
            return s;
        });
        lua::GlobalFunction(state, "Test.AudioIdOf", [](GameObject3DSound& s) { return s.AudioId(); });
    }

    lua::ScriptReader reader;
    lua::State state{reader};
};

TEST_F(AudioLua, ScriptCasesPass) {
    testkit::ExpectLuaCasesPass(state, "AudioTest");
}

// The framework's install registers the audio components for templates and the binding entry for the Lua
// host.
TEST(AudioInstall, InstallFrameworkRegistersTheComponentsAndTheBinding) {
    engine::Player player;
    VAvivozozo::InstallFramework();
    for (const char* type : {"VAvivozozo.AudioMgr", "VAvivozozo.SoundAgent", "VAvivozozo.PlacedSoundAgent",
                             "GameObjectSound", "GameObject3DSound", "VAvivozozo.AnimationSoundEvent"})
        EXPECT_NE(engine::FindComponentFactory(type), nullptr) << type;
    lua::ScriptReader reader;
    lua::State state(reader);
    lua::RunBinders(state);
    state.DoString(R"(
        assert(VAvivozozo.AudioMgr.Instance == nil, "no manager in the scene")
        assert(type(VAvivozozo.AudioMgr.PlaySound) == "function")
        assert(GameObject3DSound.SoundGroup == "SoundEffect")
    )");
}

}  // namespace
}  // namespace audiotest
