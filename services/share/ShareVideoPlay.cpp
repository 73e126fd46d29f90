/*
 * Loads a clip in a routine and plays it through the video player on the same object. OnCreate
 * looks up the player and the raw image and starts LoadVideo, which waits for the asset, sets up
 * sound and looping and calls Play; the player's prepare event then leads to OnPrepareCompleted,
 * which gives the picture to the raw image. Without a clip or a player the component stays
 * disabled.
 */
#include "services/share/ShareVideoPlay.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSource.h"

void ShareVideoPlay::OnCreate() {
    Enabled(false);
    m_Player = GetComponent<engine::VideoPlayer>();
    m_Renderer = GetComponent<engine::ui::RawImage>();
    m_IsPrepareComplete = false;
    StartRoutine(LoadVideo());
    engine::log::Warning("ShareVideoStep1");
}

engine::Routine ShareVideoPlay::LoadVideo() {
    std::shared_ptr<engine::AssetRequest> request = engine::resources::LoadAsync<engine::VideoClip>(kClip);
    co_await std::shared_ptr<engine::AsyncOperation>(request);
    auto* clip = dynamic_cast<engine::VideoClip*>(request->GetAsset());
    engine::log::Warning(std::string("ShareVideoStep2") + "AssetRequest(" + kClip + ": " +
                         (clip                       ? "VideoClip"
                          : request->Error().empty() ? "none"
                                                     : request->Error()) +
                         ")");
    if (!clip) co_return;
    engine::log::Warning("ShareVideoStep3");
    if (!m_Player) {
        engine::log::Error("ShareVideoPlay: no video player on " + Owner().Name());
        co_return;
    }
    auto* audio = GetComponent<engine::AudioSource>();
    if (!audio) audio = Owner().AddComponent<engine::AudioSource>();
    m_Player->audioOutputMode = engine::VideoPlayer::AudioOutputMode::AudioSource;
    m_Player->EnableAudioTrack(0, true);
    m_Player->SetTargetAudioSource(0, audio);
    m_Player->Clip(clip);
    m_Player->isLooping = true;
    // The player holds this handler and may outlive the component, so it captures a Ref and does
    // nothing once the component is gone. It is added before Play, to be in place when preparation
    // completes.
    m_Player->prepareCompleted.Add([self = engine::Ref<ShareVideoPlay>(this)](engine::VideoPlayer* player) {
        if (self) self->OnPrepareCompleted(player);
    });
    m_Player->Play();
    Enabled(true);
}

void ShareVideoPlay::OnPrepareCompleted(engine::VideoPlayer* player) {
    engine::log::Info("ShareCG OnPrepareCompleted");
    m_IsPrepareComplete = true;
    if (m_Renderer && player) m_Renderer->texture = player->OutputTexture();
}
