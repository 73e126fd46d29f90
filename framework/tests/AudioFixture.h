#pragma once
// Shared set-up of the audio tests: the resource fixture (device root, player, resource manager) with audio
// bundles written out, every engine log line recorded, and helpers that make an audio manager from group
// configurations. Frames are 1/64 s; clips are 8000 Hz mono:
//
//   "sfx__click"  click   0.25 s (16 frames)
//   "sfx__boom"   boom    0.25 s
//   "bgm__theme"  theme   4 s
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/audio/AudioSource.h"
#include "framework/audio/AnimationSoundEvent.h"
#include "framework/audio/AudioMgr.h"
#include "framework/audio/GameObject3DSound.h"
#include "framework/audio/GameObjectSound.h"
#include "framework/audio/PlacedSoundAgent.h"
#include "framework/audio/SoundAgent.h"
#include "framework/audio/SoundGroup.h"
#include "testkit/framework/ResourceFixture.h"

namespace audiotest {

class AudioTest : public restest::ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        testkit::AssetFolder abs;
        abs.Bundle("sfx__click").Audio("click", 2000);
        abs.Bundle("sfx__boom").Audio("boom", 2000);
        abs.Bundle("bgm__theme").Audio("theme", 32000);
        abs.Write();
        mgr->InitManifest();
        Step();  // a first frame, so that the frame time is 1/64 s from here on
    }
    void TearDown() override {
        // Destroying the manager's tree gives back every clip its agents hold.
        for (VAvivozozo::AudioMgr* m : engine::scene::FindAll<VAvivozozo::AudioMgr>(true))
            engine::DestroyImmediate(&m->Owner());
        ResourceTest::TearDown();
    }

    // A manager on a new object "AudioMgr", its groups made from the configurations in its creation step.
    VAvivozozo::AudioMgr* MakeManager(std::vector<VAvivozozo::SoundGroupConfig> configs) {
        engine::GameObject* go = engine::GameObject::Create("AudioMgr", nullptr, false);
        auto* m = go->AddComponent<VAvivozozo::AudioMgr>();
        m->m_SoundGroupConfigs = std::move(configs);
        go->SetActive(true);
        return m;
    }
    // A manager with the groups "SoundEffect" (2 agents) and "Music" (1 agent).
    VAvivozozo::AudioMgr* MakeStandardManager() {
        return MakeManager({{"SoundEffect", false, 1.0f, 2}, {"Music", false, 1.0f, 1}});
    }

    static VAvivozozo::SoundAgent* AgentOf(VAvivozozo::AudioMgr* m, int32_t serial) {
        for (VAvivozozo::SoundGroup* g : m->SoundGroups())
            if (VAvivozozo::SoundAgent* a = g->FindAgent(serial)) return a;
        return nullptr;
    }
    static float SourceVolume(VAvivozozo::SoundAgent* a) { return a->Source()->Volume(); }

    // Hand-outs of the resource manager and bundles still loaded (live or parked).
    size_t HandOuts() const { return mgr->ObjectCount(); }
    size_t BundlesLoaded() const { return mgr->ResourceCount() + mgr->WaitUnloadCount(); }

    size_t Warnings(std::string_view exact) const {
        size_t n = 0;
        for (const auto& line : engineLog.Lines())
            if (line.type == engine::log::Type::Warning && line.message == exact) ++n;
        return n;
    }

    engine::log::Capture engineLog;
};

}  // namespace audiotest
