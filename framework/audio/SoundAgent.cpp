/*
 * Drives one audio source through a sound's life, from SetSoundAsset and Play to Reset. An ending
 * can come from Stop, from StopCo after its fade, or from OnFrame noticing that the source has run
 * out, and all three meet in Reset, which returns the clip through ReturnClip. The source is held
 * by a reference that may become null, so it is checked before use. m_Volume holds the wanted
 * loudness, while fades change only the source's own volume.
 */
#include "framework/audio/SoundAgent.h"

#include <algorithm>
#include <cmath>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "framework/resources/ResourceMgr.h"

namespace VAvivozozo {

bool SoundAgent::IsPlaying() const {
    engine::AudioSource* s = m_AudioSource.get();
    return s && s->IsPlaying();
}

float SoundAgent::Time() const {
    engine::AudioSource* s = m_AudioSource.get();
    return s ? s->Time() : 0.0f;
}

void SoundAgent::Time(float seconds) {
    if (engine::AudioSource* s = m_AudioSource.get()) s->Time(seconds);
}

bool SoundAgent::Mute() const {
    engine::AudioSource* s = m_AudioSource.get();
    return s && s->Mute();
}

void SoundAgent::Mute(bool mute) {
    if (engine::AudioSource* s = m_AudioSource.get()) s->Mute(mute);
}

bool SoundAgent::Loop() const {
    engine::AudioSource* s = m_AudioSource.get();
    return s && s->Loop();
}

void SoundAgent::Loop(bool loop) {
    if (engine::AudioSource* s = m_AudioSource.get()) s->Loop(loop);
}

void SoundAgent::Volume(float volume) {
    m_Volume = volume;
    if (engine::AudioSource* s = m_AudioSource.get()) s->Volume(m_Volume * m_VolumeRate);
}

void SoundAgent::VolumeRate(float rate) {
    // NaN is caught first because std::clamp would hand it through. A rate of 1.5 becomes 1;
    // volume 0.8 at rate 0.5 gives the source 0.4.
    m_VolumeRate = std::isnan(rate) ? 0.0f : std::clamp(rate, 0.0f, 1.0f);
    if (engine::AudioSource* s = m_AudioSource.get()) s->Volume(m_Volume * m_VolumeRate);
}

void SoundAgent::OnCreate() {
    m_CacheTransform = &GetTransform();
    engine::AudioSource* source = Owner().GetComponent<engine::AudioSource>();
    if (!source) {
        source = Owner().AddComponent<engine::AudioSource>();
        m_Volume = source->Volume();
    }
    m_AudioSource = source;
    m_VolumeRate = 1;
    source->PlayOnAwake(false);
}

void SoundAgent::OnFrame() {
    engine::AudioSource* s = m_AudioSource.get();
    // Reset removes the clip, so an idle agent fails this test and is not reset again every frame.
    if (s && !s->IsPlaying() && s->Clip() && !m_Paused) Reset();
}

void SoundAgent::OnDestroyed() {
    ReturnClip();
}

void SoundAgent::Play(float fadeInSeconds) {
    // A StopCo or PauseCo still waiting would otherwise reset or pause the sound started here.
    StopAllRoutines();
    m_Paused = false;
    engine::AudioSource* s = m_AudioSource.get();
    if (!s) return;
    s->Play();
    if (fadeInSeconds > 0 && Owner().ActiveInHierarchy()) {
        // Must precede the fade, which takes its starting level from the source.
        s->Volume(0);
        StartRoutine(FadeToVolume(m_AudioSource, m_Volume, fadeInSeconds));
    }
}

void SoundAgent::Stop(float fadeOutSeconds) {
    StopAllRoutines();
    if (fadeOutSeconds > 0 && Owner().ActiveInHierarchy() && m_AudioSource)
        StartRoutine(StopCo(fadeOutSeconds));
    else
        Reset();
}

void SoundAgent::Pause(float fadeOutSeconds) {
    StopAllRoutines();
    if (fadeOutSeconds > 0 && Owner().ActiveInHierarchy() && m_AudioSource)
        StartRoutine(PauseCo(fadeOutSeconds));
    else
        PauseSource();
}

void SoundAgent::Resume(float fadeInSeconds) {
    StopAllRoutines();
    m_Paused = false;
    engine::AudioSource* s = m_AudioSource.get();
    if (!s) return;
    s->UnPause();
    if (fadeInSeconds > 0 && Owner().ActiveInHierarchy())
        StartRoutine(FadeToVolume(m_AudioSource, m_Volume, fadeInSeconds));
    else
        s->Volume(m_Volume);
}

void SoundAgent::SetSoundAsset(engine::AudioClip* clip) {
    m_AudioClip = clip;
    if (engine::AudioSource* s = m_AudioSource.get()) s->Clip(clip);
}

void SoundAgent::Reset() {
    if (m_CacheTransform) m_CacheTransform->LocalPosition({0, 0, 0});
    m_Paused = false;
    engine::AudioSource* s = m_AudioSource.get();
    if (s) {
        s->Stop();
        s->Clip(nullptr);
    }
    ReturnClip();
    // After a fade-out this reads 0, so a volume has to be set before the next sound, as
    // SoundGroup::PlaySound does.
    if (s) m_Volume = s->Volume();
    m_VolumeRate = 1;
}

void SoundAgent::PauseSource() {
    engine::AudioSource* s = m_AudioSource.get();
    // Only a sound in progress is paused: an idle agent addressed by its old serial id stays free.
    if (!s || !s->IsPlaying()) return;
    s->Pause();
    m_Paused = true;
}

void SoundAgent::ReturnClip() {
    engine::AudioClip* clip = m_AudioClip.get();
    // Cleared before the clip is freed, so Reset followed by OnDestroyed returns it once.
    m_AudioClip = nullptr;
    if (clip && ResourceMgr::HasInstance()) ResourceMgr::Instance().FreeObj(clip, false);
}

engine::Routine SoundAgent::FadeToVolume(engine::Ref<engine::AudioSource> source, float targetVolume,
                                         float duration) {
    float t = 0;
    const float start = source ? source->Volume() : 0.0f;
    // Fading 0.8 to 0 over 1 second with a delta of 0.25 sets 0.6, 0.4, 0.2 and 0. The clamp keeps
    // the last step from overshooting the target, and a duration of 0 skips the loop.
    while (t < duration) {
        t += engine::GetTime().deltaTime;
        if (!source) co_return;
        source->Volume(start + (targetVolume - start) * engine::Clamp01(t / duration));
        co_await engine::EndOfFrame{};
    }
    if (source) source->Volume(targetVolume);
}

engine::Routine SoundAgent::StopCo(float fadeOutSeconds) {
    co_await FadeToVolume(m_AudioSource, 0, fadeOutSeconds);
    Reset();
}

engine::Routine SoundAgent::PauseCo(float fadeOutSeconds) {
    // The source ends at 0 while m_Volume keeps its value, which Resume later restores.
    co_await FadeToVolume(m_AudioSource, 0, fadeOutSeconds);
    PauseSource();
}

void SoundAgent::Reflect(engine::FieldVisitor& v) {
    v.Field("m_Volume", m_Volume);
}

}  // namespace VAvivozozo
