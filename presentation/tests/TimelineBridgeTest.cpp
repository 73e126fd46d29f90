// The timeline bridge: the one director on "TimeLineManager", timelines loaded into it from a bundle, track
// bindings by name, the bundle references it holds, and the script clips' notifications reaching Lua.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/timeline/PlayableDirector.h"
#include "lua/Lua.h"
#include "lua/ScriptReader.h"
#include "presentation/components/TimeLineControl.h"
#include "presentation/components/TimeLineManager.h"
#include "presentation/lua/SceneComponentsLua.h"
#include "presentation/tests/LuaSteps.h"
#include "testkit/framework/ResourceFixture.h"

using engine::GameObject;
using engine::timeline::PlayableDirector;

namespace {

// A script clip from 0.25 s to 0.75 s on a timeline of 1 s, with two tracks named "Hero"; beside it a text
// asset of the same bundle (not a timeline).
constexpr const char* kCut = R"({"type": "engine.timeline.TimelineAsset",
 "fields": {"duration": 1,
            "tracks": [{"name": "Hero", "kind": "Animation"},
                       {"name": "Hero", "kind": "Animation"},
                       {"name": "Events", "clips": [{"start": 0.25, "duration": 0.5, "displayName": "talk",
                                                     "assetType": "CommonAsset"}]}]}})";

class TimelineBridgeTest : public restest::ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        TimeLineManager::DestroyInstance();
        ClearCallbacks();
        testkit::AssetFolder abs;
        abs.Bundle("cutscene")
            .Raw("cut", engine::AssetKind::ResourceAsset,
                 engine::Bytes(kCut, kCut + std::string(kCut).size()), "cut.asset",
                 "engine.timeline.TimelineAsset")
            .Timeline("short", 0.5)
            .Text("notes", "not a timeline");
        abs.Write();
        mgr->InitManifest();
    }
    void TearDown() override {
        TimeLineControl::DestroyTimeLine();
        TimeLineManager::DestroyInstance();
        ClearCallbacks();
        Step();
        ResourceTest::TearDown();
    }
    static void ClearCallbacks() {
        TimeLineControl::OnStartCallBack = nullptr;
        TimeLineControl::OnStopCallBack = nullptr;
        TimeLineControl::OnBehaviourPlayCallBack = nullptr;
        TimeLineControl::OnBehaviourPauseCallBack = nullptr;
        TimeLineControl::OnPrepareFrameCallBack = nullptr;
    }
    static size_t Holders() {
        size_t n = 0;
        for (engine::Scene* s : engine::scene::Manager().SearchOrder())
            for (GameObject* root : s->Roots())
                n += root->Name() == TimeLineManager::kObjectName && !root->DestroyRequested();
        return n;
    }
    static PlayableDirector* Director() { return TimeLineManager::Instance().Director(); }
    int CutReferences() const {
        VAvivozozo::ABResource* h = mgr->FindResource("cutscene");
        if (!h) h = mgr->FindWaitingResource("cutscene");
        if (h)
            for (VAvivozozo::ABAsset* a : h->Assets())
                if (a->Name() == "cut") return a->RefCount();
        return 0;
    }
};

TEST_F(TimelineBridgeTest, OneDirectorOnOneObject) {
    TimeLineControl::InitTimeLine();
    TimeLineControl::InitTimeLine();
    EXPECT_EQ(Holders(), 1u);
    ASSERT_NE(Director(), nullptr);
    EXPECT_FALSE(Director()->playOnAwake);
    EXPECT_EQ(Director()->Owner().GetComponents<PlayableDirector>().size(), 1u);

    // Gone with DestroyTimeLine; an init in the same frame makes a new object rather than take the dying one.
    TimeLineControl::DestroyTimeLine();
    EXPECT_EQ(Director(), nullptr);
    TimeLineControl::InitTimeLine();
    ASSERT_NE(Director(), nullptr);
    Step();
    EXPECT_EQ(Holders(), 1u);
    EXPECT_NE(Director(), nullptr);
}

TEST_F(TimelineBridgeTest, AdoptsTheDirectorAlreadyOnTheObject) {
    GameObject* placed = GameObject::Create(TimeLineManager::kObjectName);
    auto* own = placed->AddComponent<PlayableDirector>();
    TimeLineControl::InitTimeLine();
    EXPECT_EQ(Director(), own);
    EXPECT_FALSE(own->playOnAwake);
    EXPECT_EQ(Holders(), 1u);
}

TEST_F(TimelineBridgeTest, BindsAnimatorsToTheFirstTrackOfAName) {
    TimeLineControl::InitTimeLine();
    TimeLineControl::ChangeTimelineAsset("cutscene", "cut");
    ASSERT_NE(Director()->Asset(), nullptr);
    GameObject* hero = GameObject::Create("Hero");
    auto* animator = hero->AddComponent<engine::Animator>();
    TimeLineControl::CreateObject("Hero", *hero);
    EXPECT_EQ(hero->GetComponents<engine::Animator>().size(), 1u) << "its own animator, none added";
    EXPECT_EQ(TimeLineControl::GetObject("Hero"), animator);
    auto tracks = Director()->Asset()->OutputTracks();
    EXPECT_EQ(Director()->GetGenericBinding(tracks[0]), animator);
    EXPECT_EQ(Director()->GetGenericBinding(tracks[1]), nullptr) << "only the first of the name";

    GameObject* plain = GameObject::Create("Plain");
    TimeLineControl::CreateObject("Events", *plain);
    EXPECT_NE(plain->GetComponent<engine::Animator>(), nullptr) << "an animator added";
    EXPECT_EQ(TimeLineControl::GetObject("Events"), plain->GetComponent<engine::Animator>());
    TimeLineControl::CreateObject("Nobody", *plain);  // no such track: nothing
    EXPECT_EQ(TimeLineControl::GetObject("Nobody"), nullptr);

    // A new asset drops the bindings.
    TimeLineControl::ChangeTimelineAsset("cutscene", "short");
    EXPECT_EQ(TimeLineControl::GetObject("Hero"), nullptr);
}

TEST_F(TimelineBridgeTest, WithoutADirectorOrAnAsset) {
    GameObject* hero = GameObject::Create("Hero");
    struct Case {
        const char* what;
        void (*op)(GameObject&);
        bool warns;
    };
    const std::vector<Case> cases{
        {"ChangeTimelineAsset", [](GameObject&) { TimeLineControl::ChangeTimelineAsset("cutscene", "cut"); },
         true},
        {"CleanTimelineAsset", [](GameObject&) { TimeLineControl::CleanTimelineAsset(); }, true},
        {"CreateObject", [](GameObject& o) { TimeLineControl::CreateObject("Hero", o); }, true},
        {"OnPlay", [](GameObject&) { TimeLineControl::OnPlay(); }, false},
        {"OnPause", [](GameObject&) { TimeLineControl::OnPause(); }, false},
    };
    TimeLineControl::InitTimeLine();
    TimeLineControl::DestroyTimeLine();
    for (const Case& c : cases) {
        engine::log::Capture log;
        c.op(*hero);
        std::vector<std::string> expected;
        if (c.warns) expected.push_back(TimeLineManager::kNoDirector);
        EXPECT_EQ(log.Messages(engine::log::Type::Warning), expected) << c.what;
    }
    EXPECT_EQ(TimeLineControl::GetObject("Hero"), nullptr);
    EXPECT_EQ(hero->GetComponent<engine::Animator>(), nullptr);
    EXPECT_EQ(CutReferences(), 0) << "nothing loaded without a director";

    // A director without an asset: binding warns and adds nothing.
    TimeLineControl::InitTimeLine();
    engine::log::Capture log;
    TimeLineControl::CreateObject("Hero", *hero);
    EXPECT_EQ(log.Messages(engine::log::Type::Warning),
              std::vector<std::string>{TimeLineManager::kNoDirector});
    EXPECT_EQ(hero->GetComponent<engine::Animator>(), nullptr);
}

TEST_F(TimelineBridgeTest, WhatDoesNotLoadLeavesNoAsset) {
    TimeLineControl::InitTimeLine();
    for (auto [bundle, asset] : std::vector<std::pair<const char*, const char*>>{
             {"cutscene", "notes"}, {"cutscene", "missing"}, {"no_such_bundle", "cut"}}) {
        TimeLineControl::ChangeTimelineAsset("cutscene", "cut");
        ASSERT_NE(Director()->Asset(), nullptr);
        TimeLineControl::ChangeTimelineAsset(bundle, asset);
        EXPECT_EQ(Director()->Asset(), nullptr) << bundle << "/" << asset;
        EXPECT_EQ(Director()->initialTime, 0);
        TimeLineControl::OnPlay();  // nothing to play
        EXPECT_EQ(Director()->State(), PlayableDirector::PlayState::Stopped);
    }
}

// Each asset the manager loads is given back when it is replaced, cleared or its director goes.
TEST_F(TimelineBridgeTest, GivesBackTheAssetsItLoaded) {
    TimeLineControl::InitTimeLine();
    TimeLineControl::ChangeTimelineAsset("cutscene", "cut");
    EXPECT_EQ(CutReferences(), 1);
    TimeLineControl::ChangeTimelineAsset("cutscene", "cut");
    EXPECT_EQ(CutReferences(), 1) << "the same asset again";
    TimeLineControl::ChangeTimelineAsset("cutscene", "short");
    EXPECT_EQ(CutReferences(), 0);
    TimeLineControl::ChangeTimelineAsset("cutscene", "cut");
    TimeLineControl::CleanTimelineAsset();
    EXPECT_EQ(CutReferences(), 0);
    EXPECT_EQ(Director()->Asset(), nullptr);
    TimeLineControl::ChangeTimelineAsset("cutscene", "cut");
    TimeLineControl::DestroyTimeLine();
    EXPECT_EQ(CutReferences(), 0);
    // The director went with its object (a scene change): the next init gives its asset back.
    TimeLineControl::InitTimeLine();
    TimeLineControl::ChangeTimelineAsset("cutscene", "cut");
    engine::DestroyImmediate(&Director()->Owner());
    EXPECT_EQ(CutReferences(), 1);
    TimeLineControl::InitTimeLine();
    EXPECT_EQ(CutReferences(), 0);
}

// A notification without a callback does nothing; a callback that replaces itself runs to its end.
TEST_F(TimelineBridgeTest, CallbacksAreCalledWhenSet) {
    engine::timeline::FrameData data;
    data.deltaTime = 0.5f;
    TimeLineControl::OnGraphStart({});
    TimeLineControl::PrepareFrame({}, data);
    std::vector<std::string> heard;
    TimeLineControl::OnPrepareFrameCallBack = [&](engine::timeline::Playable, engine::timeline::FrameData d) {
        TimeLineControl::OnPrepareFrameCallBack = nullptr;
        heard.push_back("prepare " + std::to_string(d.deltaTime));
    };
    TimeLineControl::PrepareFrame({}, data);
    TimeLineControl::PrepareFrame({}, data);
    EXPECT_EQ(heard, std::vector<std::string>{"prepare 0.500000"});
}

// The scripts' side, by TimelineBridgeLua.lua: the callbacks set from Lua, a timeline of the bundle bound,
// played to its end, paused and resumed, with every notification of its script clip reaching the callbacks.
TEST_F(TimelineBridgeTest, TheScriptsPlayATimelineAndHearItsClips) {
    lua::ScriptReader reader;
    reader.AddSearchPath(std::string(GH_SOURCE_DIR) + "/presentation/tests/?.lua");
    lua::State state(reader);
    BindSceneComponents(state);
    GameObject* hero = GameObject::Create("Hero");
    state.SetGlobal("Hero", hero);
    state.DoFile("TimelineBridgeLua");

    luasteps::RunStep(state, "Step1_LoadBindAndPlay");
    EXPECT_EQ(TimeLineControl::GetObject("Hero"), hero->GetComponent<engine::Animator>());
    std::vector<std::string> errors;
    {
        engine::log::Capture log;
        Step(24);  // 0.375 s: inside the clip
        errors = log.Messages(engine::log::Type::Error);
    }
    luasteps::RunStep(state, "Step2_InsideTheClipPause");
    Step(4);
    luasteps::RunStep(state, "Step3_Resume");
    Step(64);  // past the end: the timeline stops
    luasteps::RunStep(state, "Step4_Heard");
    EXPECT_EQ(Director()->State(), PlayableDirector::PlayState::Stopped);
    // The failing callback was logged, and the notifications after it still arrived (Step4 checks them).
    EXPECT_NE(std::find_if(errors.begin(), errors.end(),
                           [](const std::string& l) { return l.find("prepare broke") != std::string::npos; }),
              errors.end());
}

}  // namespace
