// The sound components: a sound while an object is enabled, sounds named by animation events, and the
// positional sound whose loudness follows the object across the screen and goes silent off camera.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animation.h"
#include "engine/assets/Template.h"
#include "engine/device/Device.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Renderer.h"
#include "framework/audio/AnimationSoundEvent.h"
#include "framework/audio/GameObject3DSound.h"
#include "framework/audio/GameObjectSound.h"
#include "framework/tests/AudioFixture.h"

namespace audiotest {
namespace {

using VAvivozozo::AnimationSoundEvent;
using VAvivozozo::AudioMgr;
using VAvivozozo::SoundAgent;

using SoundComponentsTest = AudioTest;

GameObjectSound* MakeObjectSound(const std::string& name, bool active) {
    engine::GameObject* go = engine::GameObject::Create(name, nullptr, false);
    auto* s = go->AddComponent<GameObjectSound>();
    s->path = "sfx";
    s->soundName = "click";
    go->SetActive(active);
    return s;
}

TEST_F(SoundComponentsTest, GameObjectSoundPlaysWhileEnabled) {
    // Without a manager nothing happens either way.
    GameObjectSound* early = MakeObjectSound("Early", true);
    EXPECT_EQ(early->audioId, 0);
    early->Enabled(false);
    EXPECT_EQ(HandOuts(), 0u);

    AudioMgr* m = MakeStandardManager();
    GameObjectSound* s = MakeObjectSound("Door", true);
    EXPECT_EQ(s->audioId, 1);
    SoundAgent* agent = AgentOf(m, 1);
    EXPECT_EQ(agent->FullName(), "sfxclick");
    EXPECT_EQ(agent->GetSoundGroup(), nullptr);
    EXPECT_FALSE(agent->Loop());
    s->Owner().SetActive(false);
    EXPECT_FALSE(agent->IsPlaying());
    EXPECT_EQ(HandOuts(), 0u);
    s->Owner().SetActive(true);
    EXPECT_EQ(s->audioId, 2);
}

TEST_F(SoundComponentsTest, DisablingAGameObjectSoundWithoutItsOwnSoundStopsNothing) {
    // Enabled before any manager existed: it holds no serial id.
    GameObjectSound* s = MakeObjectSound("Lamp", true);
    EXPECT_EQ(s->audioId, 0);
    // A manager whose group's only agent is a placed one playing its own clip under serial 0.
    MakeManager({{"SoundEffect", false, 1.0f, 0}});
    engine::GameObject* placed = engine::GameObject::Create("Placed", nullptr, false);
    auto* source = placed->AddComponent<engine::AudioSource>();
    auto* clip = engine::NewAsset<engine::AudioClip>(8000 * 4, 1, 8000);
    source->Clip(clip);
    auto* agent = placed->AddComponent<VAvivozozo::PlacedSoundAgent>();
    placed->SetActive(true);
    Step();
    ASSERT_TRUE(agent->IsPlaying());
    ASSERT_EQ(agent->SerialID(), 0);
    s->Enabled(false);
    EXPECT_TRUE(agent->IsPlaying()) << "serial 0 is not the lamp's sound";
    engine::DestroyImmediate(clip);
}

TEST_F(SoundComponentsTest, AnimationEventsNamedPlaySoundPlayThatAsset) {
    engine::GameObject* hero = engine::GameObject::Create("Hero");
    auto* events = hero->AddComponent<AnimationSoundEvent>();
    events->m_Path = "sfx";
    EXPECT_EQ(events->m_SoundGroupName, "SoundEffect");
    hero->SendMessage("PlaySound", "boom");  // no manager: nothing
    EXPECT_EQ(HandOuts(), 0u);

    AudioMgr* m = MakeStandardManager();
    // An animation whose clip calls "PlaySound" with "boom" at 0.5 s.
    auto clip = std::make_unique<engine::AnimationClip>("attack");
    clip->length = 1;
    clip->AddEvent({0.5f, "PlaySound", "boom"});
    auto* animation = hero->AddComponent<engine::Animation>();
    animation->AddClip(std::move(clip), "attack");
    animation->Play("attack");
    Step(31);
    EXPECT_EQ(m->SerialID(), 0);
    Step();
    EXPECT_EQ(m->SerialID(), 1);
    EXPECT_EQ(AgentOf(m, 1)->FullName(), "sfxboom");
    EXPECT_TRUE(m->GetSoundGroup("SoundEffect")->IsPlaying("sfxboom"));

    events->m_SoundGroupName = "Music";
    events->PlaySound("click");
    EXPECT_TRUE(m->GetSoundGroup("Music")->IsPlaying("sfxclick"));
}

// The worked example of docs/formats.md, "Audio components in templates", with the clip from a loose asset.
TEST_F(SoundComponentsTest, TheComponentsLoadFromTemplates) {
    auto* fountainClip = engine::NewAsset<engine::AudioClip>(8000, 1, 8000);
    fountainClip->Name("fountain");
    auto lookup = [fountainClip](std::string_view name, engine::FieldVisitor::IsA isA,
                                 const std::type_info&) -> engine::Object* {
        return name == "fountain" && isA(fountainClip) ? fountainClip : nullptr;
    };
    auto t = engine::Template::FromJson(engine::json::Parse(R"({"name": "Audio", "components": [
        {"type": "VAvivozozo.AudioMgr", "fields": {"m_SoundGroupConfigs": [
           {"name": "SoundEffect", "mute": false, "volume": 1, "soundAgentCount": 8},
           {"name": "Ambient", "mute": false, "volume": 0.6, "soundAgentCount": 2}]}}],
     "children": [
       {"name": "Fountain", "components": [
          {"type": "engine.AudioSource", "fields": {"clip": {"asset": "fountain"}, "loop": true}},
          {"type": "VAvivozozo.PlacedSoundAgent", "fields": {"m_SoundGroupName": "Ambient"}}]},
       {"name": "Engine", "components": [
          {"type": "engine.MeshRenderer"},
          {"type": "GameObject3DSound", "fields": {"path": "sfx", "soundName": "engine",
             "curve": {"keys": [{"time": 1, "value": 0}, {"time": 0, "value": 1}]}}}]},
       {"name": "Hero", "components": [
          {"type": "GameObjectSound", "fields": {"path": "sfx", "soundName": "click"}},
          {"type": "VAvivozozo.AnimationSoundEvent", "fields": {"m_Path": "fx", "m_SoundGroupName": "Ambient"}}]}]})"),
                                        lookup);
    engine::GameObject* root = t->Instantiate();
    auto* m = root->GetComponent<AudioMgr>();
    ASSERT_EQ(m->SoundGroups().size(), 2u);
    EXPECT_EQ(m->GetSoundGroup("SoundEffect")->SoundAgentCount(), 8);
    EXPECT_FLOAT_EQ(m->GetSoundGroup("Ambient")->Volume(), 0.6f);
    auto* fountain = root->Find("Fountain")->GetComponent<VAvivozozo::PlacedSoundAgent>();
    EXPECT_EQ(fountain->SoundGroupName(), "Ambient");
    auto* positional = root->Find("Engine")->GetComponent<GameObject3DSound>();
    EXPECT_EQ(positional->soundName, "engine");
    ASSERT_EQ(positional->curve.keys.size(), 2u);
    EXPECT_EQ(positional->curve.keys[0].time, 0) << "keys sorted by time";
    EXPECT_FLOAT_EQ(positional->curve.Evaluate(0.25f), 0.75f);
    auto* events = root->Find("Hero")->GetComponent<AnimationSoundEvent>();
    EXPECT_EQ(events->m_Path, "fx");
    EXPECT_EQ(events->m_SoundGroupName, "Ambient");
    EXPECT_EQ(root->Find("Hero")->GetComponent<GameObjectSound>()->soundName, "click");
    Step();  // first frames: the fountain joins "Ambient" and plays its own clip
    EXPECT_EQ(m->GetSoundGroup("Ambient")->SoundAgentCount(), 3);
    EXPECT_TRUE(fountain->IsPlaying());
    EXPECT_TRUE(fountain->Loop());
    engine::DestroyImmediate(root);
    engine::DestroyImmediate(fountainClip);
}

// The normalised screen distance against its closed form sqrt((u/a)^2 + (v/b)^2).
TEST(GameObject3DSoundRate, MeasuresTheOffsetAgainstTheScreenEllipse) {
    struct Case {
        float u, v, a, b, rate;
    };
    const float a = 683, b = 384;
    for (Case c : {Case{0, 0, a, b, 0}, Case{a, 0, a, b, 1}, Case{0, b, a, b, 1}, Case{-a, 0, a, b, 1},
                   Case{0, -b / 2, a, b, 0.5f}, Case{a / 2, b / 2, a, b, 0.70710678f},
                   Case{a, b, a, b, std::sqrt(2.0f)}, Case{-a / 4, b * 3 / 4, a, b, 0.79056942f},
                   Case{1e-3f, b / 2, a, b, 0.5f}, Case{10, 20, 0, b, 0}, Case{10, 20, a, 0, 0},
                   Case{0, 0, 0, 0, 0}}) {
        float expected =
            (c.a > 0 && c.b > 0) ? std::sqrt((c.u / c.a) * (c.u / c.a) + (c.v / c.b) * (c.v / c.b)) : 0.0f;
        EXPECT_NEAR(expected, c.rate, 1e-5) << "table entry " << c.u << ", " << c.v;
        EXPECT_NEAR(GameObject3DSound::ScreenRate({c.u, c.v}, c.a, c.b), c.rate, 1e-5) << c.u << ", " << c.v;
    }
}

class PositionalSoundTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        m = MakeStandardManager();
        // An orthographic main camera at the origin looking down +z: 10 world units of screen height, so
        // 1 unit is 76.8 pixels on the 1366 x 768 screen.
        engine::GameObject* camObject = engine::GameObject::Create("Main Camera");
        camObject->Tag("MainCamera");
        camera = camObject->AddComponent<engine::Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 5;
    }
    // A positional sound on an object with a renderer at the world point; loud at the centre, silent on the
    // ellipse.
    GameObject3DSound* Make(engine::Vec3 at) {
        engine::GameObject* go = engine::GameObject::Create("Engine", nullptr, false);
        go->GetTransform().Position(at);
        go->AddComponent<engine::MeshRenderer>();
        auto* s = go->AddComponent<GameObject3DSound>();
        s->path = "bgm";
        s->soundName = "theme";
        s->curve = engine::FloatCurve::Linear(0, 1, 1, 0);
        go->SetActive(true);
        return s;
    }
    SoundAgent* Agent(GameObject3DSound* s) { return AgentOf(m, s->AudioId()); }
    static constexpr float kUnitsPerHalfWidth = 5 * 1366.0f / 768.0f;

    AudioMgr* m = nullptr;
    engine::Camera* camera = nullptr;
};

TEST_F(PositionalSoundTest, TheRateFollowsThePositionOnTheScreen) {
    GameObject3DSound* s = Make({0, 0, 10});
    EXPECT_EQ(s->AudioId(), 0) << "it starts on its first frame";
    Step();  // frame 1: plays, silent; the draw phase finds it visible
    ASSERT_EQ(s->AudioId(), 1);
    SoundAgent* agent = Agent(s);
    EXPECT_TRUE(agent->Loop());
    EXPECT_EQ(agent->VolumeRate(), 0.0f);
    EXPECT_TRUE(s->Visible());
    Step();  // frame 2: measured at the centre
    EXPECT_FLOAT_EQ(agent->VolumeRate(), 1.0f);
    struct Case {
        engine::Vec3 at;
        float rate;  // the normalised distance
    };
    for (Case c : {Case{{0, 2.5f, 10}, 0.5f}, Case{{0, -2.5f, 10}, 0.5f},
                   Case{{kUnitsPerHalfWidth / 2, 2.5f, 10}, 0.70710678f},
                   Case{{kUnitsPerHalfWidth * 0.9f, 4.5f, 10}, 1.0f},  // beyond the ellipse: clamped
                   Case{{0, 0, 20}, 0.0f}}) {
        s->GetTransform().Position(c.at);
        Step();
        EXPECT_NEAR(agent->VolumeRate(), 1 - c.rate, 1e-4) << c.at.x << ", " << c.at.y;
    }
    s->SetRate(2);
    EXPECT_EQ(agent->VolumeRate(), 0.0f) << "the curve is read at the rate clamped to 1";
}

TEST_F(PositionalSoundTest, LeavingEveryCameraSilencesItUntilItIsSeenAgainAndAFrameHasPassed) {
    GameObject3DSound* s = Make({0, 0, 10});
    Step(2);
    SoundAgent* agent = Agent(s);
    ASSERT_FLOAT_EQ(agent->VolumeRate(), 1.0f);
    s->GetTransform().Position({0, 0, -10});  // behind the camera
    Step();
    EXPECT_FALSE(s->Visible());
    EXPECT_EQ(agent->VolumeRate(), 0.0f) << "silenced in the frame it left the view";
    Step(5);
    EXPECT_EQ(agent->VolumeRate(), 0.0f);
    s->GetTransform().Position({0, 0, 10});
    Step();
    EXPECT_TRUE(s->Visible());
    EXPECT_EQ(agent->VolumeRate(), 0.0f) << "seen at this frame's drawing, after its update";
    Step();
    EXPECT_FLOAT_EQ(agent->VolumeRate(), 1.0f);
    // Without a main camera nothing is measured.
    camera->Owner().Tag("Untagged");
    s->GetTransform().Position({0, 2.5f, 10});
    Step();
    EXPECT_FLOAT_EQ(agent->VolumeRate(), 1.0f);
}

TEST_F(PositionalSoundTest, StopAndDestroyEndItsSound) {
    GameObject3DSound* s = Make({0, 0, 10});
    GameObject3DSound* other = Make({0, 0, 10});
    Step(2);
    SoundAgent* agent = Agent(s);
    s->Stop(0);
    EXPECT_EQ(s->AudioId(), 0);
    EXPECT_FALSE(agent->IsPlaying());
    EXPECT_EQ(HandOuts(), 1u);
    // Stopped, it no longer touches any sound when it leaves the view (serial 0 is a never-played agent's).
    SoundAgent* fresh = m->GetSoundGroup("Music")->SoundAgents()[0].get();
    s->GetTransform().Position({0, 0, -10});
    Step();
    EXPECT_EQ(fresh->VolumeRate(), 1.0f);
    engine::Destroy(&other->Owner());
    Step();
    EXPECT_EQ(HandOuts(), 0u);
    // Played again from the host or a script.
    s->Play();
    EXPECT_EQ(s->AudioId(), 3);
}

TEST_F(PositionalSoundTest, AScreenWithoutSizeGivesTheRateZero) {
    engine::Device().screenHeight = 0;  // b = 0 (a camera still sees the object: its aspect falls back to 1)
    GameObject3DSound* s = Make({1, 0, 10});
    s->curve = engine::FloatCurve::Linear(0, 0.25f, 1, 1);
    Step(3);
    SoundAgent* agent = Agent(s);
    ASSERT_NE(agent, nullptr);
    EXPECT_FLOAT_EQ(agent->VolumeRate(), 0.25f);
    EXPECT_FALSE(std::isnan(SourceVolume(agent)));
}

TEST_F(PositionalSoundTest, NothingHappensWithoutAManager) {
    engine::DestroyImmediate(&m->Owner());
    GameObject3DSound* s = Make({0, 0, 10});
    Step(3);
    EXPECT_EQ(s->AudioId(), 0);
    s->Stop(1);
    s->SetRate(0.5f);
    engine::Destroy(&s->Owner());
    Step();
    EXPECT_EQ(HandOuts(), 0u);
}

}  // namespace
}  // namespace audiotest
