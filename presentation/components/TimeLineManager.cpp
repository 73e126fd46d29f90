/*
 * Keeps one director and the asset loaded into it, and matches each load with a release. Init
 * supplies the director, ChangeTimelineAsset gives it an asset, and only then do CreateObject and
 * Bind have tracks to work on. Loading, binding and playback go through Director(), which hides a
 * director whose object is being destroyed. On a change the director lets go of the old asset
 * first, and HoldAsset frees it afterwards.
 */
#include "presentation/components/TimeLineManager.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/timeline/PlayableDirector.h"
#include "framework/resources/ResourceMgr.h"

using engine::timeline::PlayableDirector;
using engine::timeline::TimelineAsset;

void TimeLineManager::Init() {
    engine::GameObject* holder = CreateTimeLineManager();
    // Comparing owners also catches a director on an object that is being destroyed:
    // CreateTimeLineManager passes that object over, so holder differs and a new director is set
    // up.
    if (oDirector && &oDirector->Owner() == holder) return;
    // The director the manager held is gone (its object was destroyed with a scene): so is its asset.
    HoldAsset(nullptr);
    auto* director = holder->GetComponent<PlayableDirector>();
    if (!director) director = holder->AddComponent<PlayableDirector>();
    director->playOnAwake = false;
    oDirector = director;
}

engine::GameObject* TimeLineManager::CreateTimeLineManager() {
    engine::GameObject* holder = engine::scene::Find(kObjectName, true);
    if (!holder || holder->DestroyRequested()) holder = engine::GameObject::Create(kObjectName);
    return holder;
}

void TimeLineManager::Destroy() {
    if (oDirector) {
        // Stopped now, before its asset is given back: the director never outlives the clips it plays.
        engine::Ref<PlayableDirector> alive(oDirector);
        // Clearing the asset stops the clips, whose script callbacks may destroy the director's
        // object; alive tells afterwards whether there is still something to destroy.
        oDirector->Asset(nullptr);
        HoldAsset(nullptr);
        if (alive) engine::Destroy(&alive->Owner());
    }
    oDirector = nullptr;
}

// The reference can still resolve after destruction of the object was requested, so both are
// tested and callers see null in either case.
PlayableDirector* TimeLineManager::Director() const {
    return oDirector && !oDirector->Owner().DestroyRequested() ? oDirector.get() : nullptr;
}

// The new asset is stored before the old one is freed, so m_held does not name a released asset
// while FreeObj runs. Loading the same asset twice balances too: the second load adds a reference
// and this gives one back.
void TimeLineManager::HoldAsset(TimelineAsset* asset) {
    engine::Ref<TimelineAsset> previous = m_held;
    m_held = asset;
    if (previous) VAvivozozo::ResourceMgr::Instance().FreeObj(previous.get(), false);
}

void TimeLineManager::CreateObject(std::string_view sName, engine::GameObject& obj) {
    // Checked here although Bind checks again: otherwise a refused call would still leave a new
    // Animator on obj.
    PlayableDirector* director = Director();
    if (!director || !director->Asset()) {
        engine::log::Warning(kNoDirector);
        return;
    }
    Bind(sName, obj.GetOrAddComponent<engine::Animator>());
}

void TimeLineManager::Bind(std::string_view trackName, engine::Object* animator) {
    PlayableDirector* director = Director();
    if (!director || !director->Asset()) {
        engine::log::Warning(kNoDirector);
        return;
    }
    // The loop stops at the first match, so a second track of the same name stays unbound. A name
    // that matches no track ends without a warning.
    for (engine::timeline::TrackAsset* track : director->Asset()->OutputTracks())
        if (track->name == trackName) {
            director->SetGenericBinding(track, animator);
            return;
        }
}

engine::Object* TimeLineManager::GetBind(std::string_view trackName) const {
    PlayableDirector* director = Director();
    if (!director || !director->Asset()) return nullptr;
    for (engine::timeline::TrackAsset* track : director->Asset()->OutputTracks())
        if (track->name == trackName) return director->GetGenericBinding(track);
    return nullptr;
}

void TimeLineManager::ChangeTimelineAsset(std::string_view sPath, std::string_view sName) {
    PlayableDirector* director = Director();
    if (!director) {
        engine::log::Warning(kNoDirector);
        return;
    }
    // Loading comes before the release of the old asset, so a bundle shared by both keeps a
    // reference throughout. A failed load gives null, which empties the director and still
    // releases the old asset.
    TimelineAsset* asset = VAvivozozo::ResourceMgr::Instance().LoadTimelineAsset(sPath, sName);
    engine::Ref<PlayableDirector> alive(director);
    director->Asset(asset);  // stops the director: its clips' behaviours hear it
    // A callback run by the line above may have destroyed the director, so it is tested before
    // use. HoldAsset follows in either case, or the reference of the new asset would be lost.
    if (alive) director->initialTime = 0;
    HoldAsset(asset);
}

void TimeLineManager::CleanTimelineAsset() {
    PlayableDirector* director = Director();
    if (!director) {
        engine::log::Warning(kNoDirector);
        return;
    }
    engine::Ref<PlayableDirector> alive(director);
    // The director drops the asset while m_held still keeps its reference; only then is it given
    // back.
    director->Asset(nullptr);
    if (alive) director->initialTime = 0;
    HoldAsset(nullptr);
}

void TimeLineManager::OnPlay() {
    if (PlayableDirector* director = Director()) director->Play();
}

void TimeLineManager::OnPause() {
    if (PlayableDirector* director = Director()) director->Pause();
}
