// The audio manager and its sound groups: creation from the configured groups, serial ids, unique and busy
// requests, stop / pause / resume by serial id, group volume and mute (keys P and O), rates across groups,
// placed agents, agents of destroyed objects, and clips returned to the resource manager.
#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "engine/input/Input.h"
#include "framework/tests/AudioFixture.h"

namespace audiotest {
namespace {

using VAvivozozo::AudioMgr;
using VAvivozozo::PlacedSoundAgent;
using VAvivozozo::SoundAgent;
using VAvivozozo::SoundGroup;
using VAvivozozo::SoundGroupConfig;

using AudioMgrTest = AudioTest;

// Five configurations go in and three groups come out. Creation runs inside MakeManager, so
// everything here is checked before a single frame has passed.
TEST_F(AudioMgrTest, CreationMakesTheConfiguredGroupsWithTheirAgents) {
    AudioMgr* m = MakeManager({{"SoundEffect", false, 0.5f, 3},
                               {"Music", true, 1.0f, 1},
                               {"SoundEffect", false, 1.0f, 5},  // a second group of that name is refused
                               {"", false, 1.0f, 2},             // so is the empty name
                               {"Voice", false, 1.0f, -4}});     // a negative count: no agents
    EXPECT_EQ(m->SerialID(), 0);
    std::vector<std::string> names;
    for (SoundGroup* g : m->SoundGroups())
        names.push_back(g->Name());
    // The kept groups stay in configuration order, and a refusal leaves no gap. Lookups by serial
    // id depend on this order when several agents share an id.
    EXPECT_EQ(names, (std::vector<std::string>{"SoundEffect", "Music", "Voice"}));
    EXPECT_EQ(Warnings("Add sound group SoundEffect failure"), 1u);
    EXPECT_EQ(Warnings("Sound group name is invalid"), 1u);
    // The empty name produces two warnings, the invalid-name one and this general one. Its two
    // spaces enclose the empty name, and Warnings compares whole messages.
    EXPECT_EQ(Warnings("Add sound group  failure"), 1u);
    EXPECT_FALSE(m->HasSoundGroup(""));

    SoundGroup* effects = m->GetSoundGroup("SoundEffect");
    ASSERT_EQ(effects->SoundAgentCount(), 3);
    EXPECT_EQ(m->GetSoundGroup("Voice")->SoundAgentCount(), 0);
    // The agents are children of the manager, named after their group, with an audio source each that
    // does not play by itself. The group's mute reaches them; its volume was set before they existed and
    // applies to each sound (below).
    ASSERT_EQ(m->Owner().ChildCount(), 4u);
    // The 4 children are 3 effects agents, 1 for Music and 0 for Voice; the 5 of the refused
    // duplicate are not made. Child indices follow group order, so 0 to 2 are effects and 3 is
    // Music.
    EXPECT_EQ(m->Owner().Child(0)->Name(), "SoundEffect-SoundAgent");
    EXPECT_EQ(m->Owner().Child(3)->Name(), "Music-SoundAgent");
    for (const auto& ref : effects->SoundAgents()) {
        SoundAgent* a = ref.get();
        EXPECT_EQ(&a->Owner().Parent()->GetTransform(), &m->GetTransform());
        ASSERT_NE(a->Source(), nullptr);
        EXPECT_FALSE(a->Source()->PlayOnAwake());
        EXPECT_FLOAT_EQ(a->Volume(), 1.0f);
        EXPECT_EQ(a->SerialID(), 0);
    }
    EXPECT_TRUE(m->GetSoundGroup("Music")->SoundAgents()[0]->Mute());
    int32_t id = m->PlaySound("sfx", "click", "SoundEffect", 0.8f, false, 0, false);
    // The request's factor 0.8 times the group's 0.5 gives 0.4 at the source.
    EXPECT_FLOAT_EQ(SourceVolume(AgentOf(m, id)), 0.4f);

    // AddSoundGroup from a script: an existing name leaves that group as it was.
    EXPECT_FALSE(m->AddSoundGroup("Music", 3, false, 0.2f));
    EXPECT_TRUE(m->GetSoundGroup("Music")->Mute());
    EXPECT_EQ(m->GetSoundGroup("Music")->SoundAgentCount(), 1);
    EXPECT_TRUE(m->AddSoundGroup("UI", 2, false, 1.0f));
    EXPECT_EQ(m->SoundGroups().back()->Name(), "UI");
    // 4 children plus the 2 of "UI" make 6. The refused "Music" call, which asked for 3 agents,
    // added none.
    EXPECT_EQ(m->Owner().ChildCount(), 6u);
}

TEST_F(AudioMgrTest, TheGroupsComeFromTheManagersTemplateFields) {
    auto t =
        engine::Template::FromJsonText(R"({"name": "Audio", "components": [{"type": "VAvivozozo.AudioMgr",
        "fields": {"m_SoundGroupConfigs": [
            {"name": "SoundEffect", "mute": false, "volume": 0.75, "soundAgentCount": 2},
            {"name": "Music", "mute": true, "volume": 1, "soundAgentCount": 1}]}}]})");
    // No frame runs between Instantiate and the checks, so the template's fields have to be in
    // place before the component's creation step builds the groups from them.
    engine::GameObject* go = t->Instantiate();
    AudioMgr* m = go->GetComponent<AudioMgr>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(AudioMgr::Instance(), m);
    ASSERT_EQ(m->SoundGroups().size(), 2u);
    EXPECT_FLOAT_EQ(m->GetSoundGroup("SoundEffect")->Volume(), 0.75f);
    EXPECT_EQ(m->GetSoundGroup("SoundEffect")->SoundAgentCount(), 2);
    EXPECT_TRUE(m->GetSoundGroup("Music")->Mute());
}

// The counter rises before the group is looked at, so a refused request uses up a number too. The
// four requests here take 1, 2, 3 and 4, but callers see 1, -1, 3 and -1.
TEST_F(AudioMgrTest, SerialIdsCountEveryRequestAndRefusedOnesAnswerMinusOne) {
    AudioMgr* m = MakeManager({{"SoundEffect", false, 1.0f, 2}, {"Empty", false, 1.0f, 0}});
    EXPECT_EQ(m->PlaySound("sfx", "click", "SoundEffect", 1, false, 0, false), 1);
    EXPECT_EQ(m->PlaySound("sfx", "click", "Nowhere", 1, false, 0, false), -1);
    EXPECT_EQ(Warnings("Sound group Nowhere is not exist."), 1u);
    EXPECT_EQ(m->PlaySound("sfx", "boom", "SoundEffect", 1, false, 0, false), 3);
    EXPECT_EQ(m->PlaySound("sfx", "boom", "Empty", 1, false, 0, false), -1);
    EXPECT_EQ(Warnings("Sound group Empty is have no sound agent."), 1u);
    EXPECT_EQ(m->SerialID(), 4);
    EXPECT_EQ(HandOuts(), 2u) << "refused requests load nothing";

    SoundAgent* click = AgentOf(m, 1);
    ASSERT_NE(click, nullptr);
    // The full name is the bundle part and the asset name joined without a separator. It is the
    // key that a group's IsPlaying is asked with.
    EXPECT_EQ(click->FullName(), "sfxclick");
    EXPECT_TRUE(click->IsPlaying());
    ASSERT_NE(click->Clip(), nullptr);
    EXPECT_EQ(click->Clip()->Name(), "click");
    EXPECT_EQ(AgentOf(m, 3)->FullName(), "sfxboom");
}

TEST_F(AudioMgrTest, AUniqueRequestWhileItsSoundPlaysIsRefusedAndLoadsNothing) {
    AudioMgr* m = MakeStandardManager();
    EXPECT_EQ(m->PlaySoundUnique("sfx", "click", "SoundEffect"), 1);
    EXPECT_EQ(HandOuts(), 1u);
    // The refusal still consumes serial 2, which is why the next accepted request answers 3.
    EXPECT_EQ(m->PlaySoundUnique("sfx", "click", "SoundEffect"), -1);
    EXPECT_EQ(HandOuts(), 1u);
    // Another asset, or the same one in another group, is not the same sound.
    EXPECT_EQ(m->PlaySoundUnique("sfx", "boom", "SoundEffect"), 3);
    // By now click and boom occupy both effects agents. The request succeeds because both the
    // uniqueness check and the search for a free agent stay within the named group.
    EXPECT_EQ(m->PlaySoundUnique("sfx", "click", "Music"), 4);
    EXPECT_EQ(m->GetSoundGroup("SoundEffect")->IsPlaying("sfxclick"), true);
    // Once the click has ended (16 frames) and its agent is reset, it may play again.
    Step(17);
    EXPECT_FALSE(m->GetSoundGroup("SoundEffect")->IsPlaying("sfxclick"));
    EXPECT_EQ(m->PlaySoundUnique("sfx", "click", "SoundEffect"), 5);
}

// A group whose agents are all taken differs from a group without agents: the first answers a
// fresh serial, the second -1. A caller therefore can't tell from the answer alone that the sound
// plays.
TEST_F(AudioMgrTest, ABusyGroupStillAnswersANewSerialAndGivesTheClipBack) {
    AudioMgr* m = MakeStandardManager();
    EXPECT_EQ(m->PlaySound("bgm", "theme", "SoundEffect", 1, true, 0, false), 1);
    EXPECT_EQ(m->PlaySound("sfx", "click", "SoundEffect", 1, false, 0, false), 2);
    EXPECT_EQ(HandOuts(), 2u);
    EXPECT_EQ(m->PlaySound("sfx", "boom", "SoundEffect", 1, false, 0, false), 3);
    // The trailing space belongs to the logged message, and the comparison is exact.
    EXPECT_EQ(Warnings("Have not sound agent "), 1u);
    EXPECT_EQ(AgentOf(m, 3), nullptr) << "the serial addresses no agent";
    EXPECT_FALSE(m->StopSound(3, 0));
    EXPECT_EQ(HandOuts(), 2u) << "the clip of the refused sound went back";
    Step();
    m->StopAllSound(0);
    Step();
    EXPECT_EQ(HandOuts(), 0u);
    // Clips that go back leave their bundles parked, and Recycle unloads the parked ones. Since
    // BundlesLoaded counts live and parked bundles, a clip still held would show up here as a
    // remainder.
    mgr->Recycle();
    EXPECT_EQ(BundlesLoaded(), 0u) << "every bundle, the refused sound's included, could be unloaded";
}

TEST_F(AudioMgrTest, ASoundThatEndsIsResetOnTheNextFrameAndItsClipGoesBack) {
    AudioMgr* m = MakeStandardManager();
    // The count is taken after the manager has made its agents, so that the comparison at the end
    // shows whether playing creates further objects.
    size_t objects = engine::AllObjectsOfType<engine::GameObject>().size();
    ASSERT_EQ(m->PlaySound("sfx", "click", "SoundEffect", 1, false, 0, false), 1);
    SoundAgent* agent = AgentOf(m, 1);
    // The agent is moved off its origin so that the reset has something to undo; the x of 0
    // checked further down comes from the reset.
    agent->GetTransform().LocalPosition({3, 0, 0});
    EXPECT_EQ(mgr->ResourceCount(), 1u);
    // 15 frames are 15/64 = 0.234 s, just short of the clip's 0.25 s.
    Step(15);
    EXPECT_TRUE(agent->IsPlaying());
    Step();  // frame 16: the clip's 0.25 s are over
    EXPECT_FALSE(agent->IsPlaying());
    EXPECT_NE(agent->Clip(), nullptr) << "not reset before the agent's next frame";
    Step();
    EXPECT_EQ(agent->Clip(), nullptr);
    EXPECT_EQ(agent->Source()->Clip(), nullptr);
    EXPECT_EQ(agent->GetTransform().LocalPosition().x, 0);
    EXPECT_EQ(agent->SerialID(), 1) << "serial and name stay until the next use";
    EXPECT_EQ(agent->FullName(), "sfxclick");
    EXPECT_EQ(HandOuts(), 0u);
    EXPECT_EQ(mgr->ResourceCount(), 0u);
    EXPECT_EQ(mgr->WaitUnloadCount(), 1u) << "parked, not unloaded at once";

    // The freed agent is the one the next sound takes; no scene object is made while playing.
    EXPECT_EQ(m->PlaySound("sfx", "boom", "SoundEffect", 1, false, 0, false), 2);
    EXPECT_EQ(AgentOf(m, 2), agent);
    // No frame passes in this loop. Boom holds one agent and the first click takes the other, so
    // the remaining 19 requests find the group busy. Neither outcome may create an object.
    for (int i = 0; i < 20; ++i)
        m->PlaySound("sfx", "click", "SoundEffect", 1, false, 0, false);
    EXPECT_EQ(engine::AllObjectsOfType<engine::GameObject>().size(), objects);
}

TEST_F(AudioMgrTest, StopPauseAndResumeReachTheSoundBySerialId) {
    AudioMgr* m = MakeStandardManager();
    int32_t music = m->PlaySound("bgm", "theme", "Music", 1, false, 0, false);
    int32_t click = m->PlaySound("sfx", "click", "SoundEffect", 1, false, 0, false);
    Step(8);
    SoundAgent* musicAgent = AgentOf(m, music);
    EXPECT_TRUE(m->PauseSound(music, 0));
    EXPECT_TRUE(musicAgent->Paused());
    float held = musicAgent->Time();
    // 8 frames of 1/64 s are 0.125 s.
    EXPECT_FLOAT_EQ(held, 0.125f);
    Step(300);  // past the clip's 4 s: a paused sound neither advances nor is reset
    EXPECT_FLOAT_EQ(musicAgent->Time(), held);
    EXPECT_NE(musicAgent->Clip(), nullptr);
    // The one clip left is the paused theme. The click ran out during the 300 frames (about 4.7
    // s), and its agent was reset.
    EXPECT_EQ(HandOuts(), 1u);
    // The paused agent is in use: the one-agent group has nothing free.
    EXPECT_EQ(m->PlaySound("sfx", "boom", "Music", 1, false, 0, false), 3);
    EXPECT_EQ(Warnings("Have not sound agent "), 1u);
    EXPECT_TRUE(m->ResumeSound(music, 0));
    EXPECT_FALSE(musicAgent->Paused());
    Step(4);
    // Playback goes on from the held position: 0.125 + 4/64 = 0.1875 s.
    EXPECT_FLOAT_EQ(musicAgent->Time(), held + 4 / 64.0f);

    EXPECT_TRUE(m->StopSound(music, 0));
    EXPECT_EQ(musicAgent->Clip(), nullptr) << "a stop without fade resets at once";
    EXPECT_FALSE(m->StopSound(999, 0));
    EXPECT_FALSE(m->PauseSound(999, 0));
    EXPECT_FALSE(m->ResumeSound(999, 0));
    m->StopSoundGroup("Nowhere", 0);  // nothing
    // A serial whose sound is over still names its agent, which stays free.
    EXPECT_TRUE(m->PauseSound(click, 0));
    // The pause above answered true because the serial was found, not because a sound was paused.
    // Had it marked the idle agent as paused, the agent would count as in use and be lost to later
    // sounds.
    EXPECT_FALSE(AgentOf(m, click)->Paused());
    EXPECT_EQ(HandOuts(), 0u);
}

TEST_F(AudioMgrTest, StopSoundGroupStopsOnlyThatGroupsSoundsInUse) {
    AudioMgr* m = MakeStandardManager();
    int32_t a = m->PlaySound("sfx", "click", "SoundEffect", 1, true, 0, false);
    int32_t b = m->PlaySound("sfx", "boom", "SoundEffect", 1, true, 0, false);
    int32_t music = m->PlaySound("bgm", "theme", "Music", 1, true, 0, false);
    m->PauseSound(b, 0);
    m->StopSoundGroup("SoundEffect", 0);
    // The lookup still works after the stop because an agent keeps its serial until its next use.
    EXPECT_FALSE(AgentOf(m, a)->InUse());
    EXPECT_FALSE(AgentOf(m, b)->InUse()) << "paused counts as in use, so it is stopped too";
    EXPECT_TRUE(AgentOf(m, music)->IsPlaying());
    m->StopAllSound(0);
    EXPECT_FALSE(AgentOf(m, music)->IsPlaying());
    EXPECT_EQ(HandOuts(), 0u);
}

TEST_F(AudioMgrTest, GroupVolumeReplacesThePerSoundFactor) {
    AudioMgr* m = MakeManager({{"SoundEffect", false, 0.8f, 2}, {"Music", false, 1.0f, 1}});
    int32_t half = m->PlaySound("sfx", "click", "SoundEffect", 0.5f, true, 0, false);
    SoundAgent* agent = AgentOf(m, half);
    // Agent volume is the request's factor times the group's volume: 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(agent->Volume(), 0.4f);
    EXPECT_FLOAT_EQ(SourceVolume(agent), 0.4f);
    // The new group volume overwrites each agent's volume instead of scaling it: the playing sound
    // goes to 0.6, not to 0.5 * 0.6 = 0.3. The loop below covers the idle agent as well.
    m->ChangeVolume("SoundEffect", 0.6f);
    for (const auto& ref : m->GetSoundGroup("SoundEffect")->SoundAgents()) {
        EXPECT_FLOAT_EQ(ref->Volume(), 0.6f);
        EXPECT_FLOAT_EQ(SourceVolume(ref.get()), 0.6f);
    }
    EXPECT_FLOAT_EQ(m->GetSoundGroup("Music")->Volume(), 1.0f);
    m->ChangeVolume("Nowhere", 0.1f);  // nothing
    m->ChangeVolumeAll(0.25f);
    EXPECT_FLOAT_EQ(m->GetSoundGroup("Music")->Volume(), 0.25f);
    EXPECT_FLOAT_EQ(SourceVolume(agent), 0.25f);
    // The next sound multiplies its own factor by the group's volume again.
    int32_t next = m->PlaySound("sfx", "boom", "SoundEffect", 0.5f, false, 0, false);
    // 0.5 * 0.25 = 0.125. The looping click keeps its own agent, so this sound lands on the other
    // one.
    EXPECT_FLOAT_EQ(AgentOf(m, next)->Volume(), 0.125f);
}

TEST_F(AudioMgrTest, KeysPAndOMuteAndUnmuteEveryGroup) {
    AudioMgr* m = MakeStandardManager();
    int32_t id = m->PlaySound("bgm", "theme", "Music", 1, true, 0, false);
    // The manager reads the keys in its frame, so the press needs a step before its effect can be
    // checked.
    engine::input::PressKey(engine::input::Key::P);
    Step();
    for (SoundGroup* g : m->SoundGroups()) {
        EXPECT_TRUE(g->Mute()) << g->Name();
        for (const auto& a : g->SoundAgents())
            EXPECT_TRUE(a->Source()->Mute());
    }
    // Muting is a lasting state, not tied to the key being held: with P up again and another frame
    // run, the sound started next is still muted.
    engine::input::ReleaseKey(engine::input::Key::P);
    Step();
    // A new sound in a muted group is muted; an agent joining it takes the group's flag.
    int32_t muted = m->PlaySound("sfx", "click", "SoundEffect", 1, false, 0, false);
    EXPECT_TRUE(AgentOf(m, muted)->Mute());
    engine::GameObject* extra = engine::GameObject::Create("Extra");
    auto* joining = extra->AddComponent<SoundAgent>();
    EXPECT_TRUE(m->AddSoundAgent("SoundEffect", joining));
    EXPECT_TRUE(joining->Mute());
    EXPECT_FLOAT_EQ(joining->Volume(), 1.0f) << "the group's volume is not applied to a joining agent";

    engine::input::PressKey(engine::input::Key::O);
    Step();
    for (SoundGroup* g : m->SoundGroups())
        EXPECT_FALSE(g->Mute()) << g->Name();
    EXPECT_FALSE(AgentOf(m, id)->Mute());
    // The agent that joined later follows the group's changes like the ones made with it, although
    // its object is not a child of the manager.
    EXPECT_FALSE(joining->Mute());

    m->Mute("Music", true);
    EXPECT_TRUE(AgentOf(m, id)->Mute());
    EXPECT_FALSE(m->GetSoundGroup("SoundEffect")->Mute());
    m->MuteAll(false);
    EXPECT_FALSE(AgentOf(m, id)->Mute());
}

TEST_F(AudioMgrTest, SetSoundAgentRateFindsTheSerialInTheNamedGroupOrInAny) {
    AudioMgr* m = MakeManager({{"SoundEffect", false, 1.0f, 1}, {"Music", false, 0.8f, 1}});
    int32_t music = m->PlaySound("bgm", "theme", "Music", 1, true, 0, false);
    SoundAgent* agent = AgentOf(m, music);
    m->SetSoundAgentRate(music, 0.5f, "");
    EXPECT_FLOAT_EQ(agent->VolumeRate(), 0.5f);
    // The rate is a factor of its own on top of the agent's volume: 0.8 * 0.5 = 0.4 reaches the
    // source.
    EXPECT_FLOAT_EQ(SourceVolume(agent), 0.4f);
    // A named group limits the search to that group. The serial lives in "Music", so neither this
    // call nor the one with an unknown group changes the rate.
    m->SetSoundAgentRate(music, 0.25f, "SoundEffect");  // not in that group
    m->SetSoundAgentRate(music, 0.25f, "Nowhere");
    EXPECT_FLOAT_EQ(agent->VolumeRate(), 0.5f);
    m->SetSoundAgentRate(music, 1, "Music");
    EXPECT_FLOAT_EQ(SourceVolume(agent), 0.8f);
    m->SetSoundAgentRate(12345, 0, "");  // nobody: nothing
    EXPECT_FLOAT_EQ(agent->VolumeRate(), 1.0f);
}

TEST_F(AudioMgrTest, SerialZeroAddressesAgentsThatNeverPlayedPlacedOnesIncluded) {
    // "SoundEffect" starts without agents, so the placed one becomes its sole member. The idle
    // "Music" agent also has serial 0, and the group order decides which of the two is reached.
    AudioMgr* m = MakeManager({{"SoundEffect", false, 1.0f, 0}, {"Music", false, 1.0f, 1}});
    // A placed agent with its own clip joins "SoundEffect" and plays it on its first frame, serial 0.
    engine::GameObject* placed = engine::GameObject::Create("Fountain", nullptr, false);
    // The object is still inactive here, so the source has its clip and loop flag before the agent
    // wakes and starts playing.
    auto* source = placed->AddComponent<engine::AudioSource>();
    auto* clip = engine::NewAsset<engine::AudioClip>(8000 * 3, 1, 8000);
    source->Clip(clip);
    source->Loop(true);
    auto* agent = placed->AddComponent<PlacedSoundAgent>();
    placed->SetActive(true);
    Step();
    EXPECT_EQ(m->GetSoundGroup("SoundEffect")->SoundAgentCount(), 1);
    EXPECT_TRUE(agent->IsPlaying());
    EXPECT_EQ(agent->SerialID(), 0);
    EXPECT_TRUE(m->PauseSound(0, 0));
    EXPECT_TRUE(agent->Paused()) << "the placed agent's group comes first";
    EXPECT_TRUE(m->ResumeSound(0, 0));
    EXPECT_TRUE(m->StopSound(0, 0));
    EXPECT_FALSE(agent->IsPlaying());
    EXPECT_EQ(agent->Source()->Clip(), nullptr) << "a stop resets the placed agent too";
    // The test made this clip itself, so it is no hand-out of the resource manager and has to be
    // destroyed here, after the stop has taken it off the source.
    engine::DestroyImmediate(clip);
}

TEST_F(AudioMgrTest, PlacedAgentsJoinTheirGroupAndLeaveItWhenDestroyed) {
    // Placed before the manager: the manager's first frame gathers the active ones.
    auto place = [](const std::string& name, const std::string& group, bool active) {
        // Created inactive, so that the group name is set before the agent wakes and can join.
        engine::GameObject* go = engine::GameObject::Create(name, nullptr, false);
        auto* a = go->AddComponent<PlacedSoundAgent>();
        if (!group.empty()) a->SoundGroupName(group);
        go->SetActive(active);
        return a;
    };
    PlacedSoundAgent* byDefault = place("Birds", "", true);
    PlacedSoundAgent* music = place("Radio", "Music", true);
    PlacedSoundAgent* stray = place("Stray", "Nowhere", true);
    PlacedSoundAgent* asleep = place("Asleep", "Music", false);
    EXPECT_EQ(byDefault->SoundGroupName(), "SoundEffect");
    AudioMgr* m = MakeStandardManager();
    Step();
    SoundGroup* effects = m->GetSoundGroup("SoundEffect");
    SoundGroup* musicGroup = m->GetSoundGroup("Music");
    // 2 configured agents plus "Birds" make 3, and "Music" has 1 plus "Radio". "Stray" names a
    // group that doesn't exist and "Asleep" is inactive, so neither is counted. Gathered agents go
    // to the end of the list.
    EXPECT_EQ(effects->SoundAgentCount(), 3);
    EXPECT_EQ(musicGroup->SoundAgentCount(), 2);
    EXPECT_EQ(effects->SoundAgents().back().get(), byDefault);
    EXPECT_EQ(musicGroup->SoundAgents().back().get(), music);
    (void)stray;
    // One that wakes later joins on its own first frame; joining twice adds nothing.
    asleep->Owner().SetActive(true);
    Step();
    EXPECT_EQ(musicGroup->SoundAgentCount(), 3);
    // True means that the agent is in the group, not that this call added it.
    EXPECT_TRUE(m->AddSoundAgent("Music", asleep));
    EXPECT_EQ(musicGroup->SoundAgentCount(), 3);
    EXPECT_FALSE(m->AddSoundAgent("Nowhere", asleep));

    // Destroy takes effect with the frame, hence the step before the count, which falls from 3 to
    // 2.
    engine::Destroy(&music->Owner());
    Step();
    EXPECT_EQ(musicGroup->SoundAgentCount(), 2);
    EXPECT_TRUE(m->RemoveSoundAgent("Music", asleep));
    EXPECT_EQ(musicGroup->SoundAgentCount(), 1);
    EXPECT_TRUE(m->RemoveSoundAgent("Music", asleep)) << "true also when the agent was not listed";
    EXPECT_FALSE(m->RemoveSoundAgent("Nowhere", asleep));
}

TEST_F(AudioMgrTest, AgentsOfDestroyedObjectsDropOutAndGiveTheirClipBack) {
    AudioMgr* m = MakeStandardManager();
    int32_t id = m->PlaySound("bgm", "theme", "SoundEffect", 1, true, 0, false);
    SoundAgent* agent = AgentOf(m, id);
    SoundGroup* effects = m->GetSoundGroup("SoundEffect");
    EXPECT_EQ(HandOuts(), 1u);
    engine::Destroy(&agent->Owner());
    Step();
    EXPECT_EQ(effects->SoundAgentCount(), 1);
    EXPECT_EQ(HandOuts(), 0u) << "the destroyed agent's clip went back";
    EXPECT_FALSE(m->StopSound(id, 0));
    // The remaining agent takes the next sound; with both gone the group has none.
    EXPECT_EQ(m->PlaySound("sfx", "click", "SoundEffect", 1, false, 0, false), 2);
    // The agent goes while its click is still playing, and no frame runs before the next request.
    // The group must therefore leave out destroyed agents when it is asked, not merely once per
    // frame, and the clip must go back at once.
    engine::DestroyImmediate(&effects->SoundAgents().back()->Owner());
    EXPECT_EQ(m->PlaySound("sfx", "click", "SoundEffect", 1, false, 0, false), -1);
    EXPECT_EQ(Warnings("Sound group SoundEffect is have no sound agent."), 1u);
    EXPECT_EQ(HandOuts(), 0u);

    // Destroying the manager takes its agents with it; every clip goes back.
    m->PlaySound("bgm", "theme", "Music", 1, true, 0, false);
    EXPECT_EQ(HandOuts(), 1u);
    engine::Destroy(&m->Owner());
    Step();
    EXPECT_EQ(AudioMgr::Instance(), nullptr);
    EXPECT_EQ(HandOuts(), 0u);
}

// The second manager finds an instance in place and makes no groups or agents. It still exists
// until the step, so its child count is read before that; afterwards the pointer must not be used.
TEST_F(AudioMgrTest, ADuplicateManagerBuildsNothingAndGoes) {
    AudioMgr* first = MakeStandardManager();
    AudioMgr* second = MakeStandardManager();
    EXPECT_EQ(second->Owner().ChildCount(), 0u);
    Step();
    EXPECT_EQ(AudioMgr::Instance(), first);
    EXPECT_EQ(engine::scene::FindAll<AudioMgr>().size(), 1u);
}

TEST_F(AudioMgrTest, AMissingClipPlaysSilenceAndLeavesTheAgentFree) {
    AudioMgr* m = MakeManager({{"SoundEffect", false, 1.0f, 1}});
    // A clip that can't be found does not count as a refusal: the request gets its serial and an
    // agent carries it. With a single agent in the group, the click that follows can play only if
    // that agent stayed free.
    EXPECT_EQ(m->PlaySound("sfx", "nothing", "SoundEffect", 1, false, 0, false), 1);
    EXPECT_FALSE(AgentOf(m, 1)->IsPlaying());
    EXPECT_EQ(m->PlaySound("sfx", "click", "SoundEffect", 1, false, 0, false), 2);
    EXPECT_TRUE(AgentOf(m, 2)->IsPlaying());
}

}  // namespace
}  // namespace audiotest
