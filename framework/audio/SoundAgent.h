#pragma once
// VAvivozozo::SoundAgent: the component that plays one sound at a time through the one audio source of its
// object. It keeps the sound's serial id and full name (bundle name + asset name), applies a volume and a
// volume rate (source volume = volume x rate), fades in and out with step routines on scaled time, and gives
// its clip back to the resource manager when the sound has ended.
//
// States: idle (no clip), playing, fading (a step routine runs), paused. Play, Stop, Pause and Resume each
// cancel the agent's running routines first. A fade runs its first step inside the call that starts it (t =
// the current frame's scaled delta) and then one step at the end of every frame; the last step sets the
// target exactly. Routines run only while the object is active: Stop, Pause, Play and Resume with a fade on
// an inactive object take their immediate form.
//
// Paused agents: the agent keeps its own paused flag (set when it pauses a playing source, cleared by
// Resume, Play and Reset), and a paused agent counts as in use whatever the audio platform says of a paused
// source, so the per-frame check never resets it and no group hands it to another sound; its clip stays
// until it is resumed or stopped.
//
// Every frame: a source that has stopped while it still holds a clip (a non-looping sound that reached its
// end) resets the agent, which frees the clip. Destroying the agent also returns a clip it still holds.
// Main thread only.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace VAvivozozo {

class SoundGroup;

class SoundAgent : public engine::Component {
public:
    // The current or last sound; they stay on the agent until its next use.
    const std::string& FullName() const { return m_FullName; }
    void FullName(std::string fullName) { m_FullName = std::move(fullName); }
    int32_t SerialID() const { return m_SerialID; }
    void SerialID(int32_t id) { m_SerialID = id; }
    SoundGroup* GetSoundGroup() const { return m_SoundGroup; }
    void SetSoundGroup(SoundGroup* group) { m_SoundGroup = group; }

    // Pass-through properties of the source (false / 0 without one).
    bool IsPlaying() const;
    float Time() const;
    void Time(float seconds);
    bool Mute() const;
    void Mute(bool mute);
    bool Loop() const;
    void Loop(bool loop);

    // Stores the volume; the source gets volume x rate.
    float Volume() const { return m_Volume; }
    void Volume(float volume);
    // Stores the rate clamped to 0..1 (NaN as 0); the source gets volume x rate.
    float VolumeRate() const { return m_VolumeRate; }
    void VolumeRate(float rate);

    // Paused by Pause (or at the end of a pausing fade) and not resumed, stopped or reset since.
    bool Paused() const { return m_Paused; }
    // Holding a sound: the source plays, or the agent is paused. Groups hand out agents not in use.
    bool InUse() const { return IsPlaying() || m_Paused; }

    engine::AudioSource* Source() const { return m_AudioSource.get(); }
    engine::AudioClip* Clip() const { return m_AudioClip.get(); }

    // Starts the source; with a fade the source starts silent and fades to Volume (the rate is not applied).
    void Play(float fadeInSeconds);
    // Fades to silence, then resets; without a fade (or on an inactive object) resets at once.
    void Stop(float fadeOutSeconds);
    // Fades to silence, then pauses the source; without a fade (or on an inactive object) pauses at once.
    void Pause(float fadeOutSeconds);
    // Unpauses; fades from the source's current volume to Volume, or sets it at once (the rate is not
    // applied).
    void Resume(float fadeInSeconds);
    // Stores the clip (returned to the resource manager by Reset) and gives it to the source.
    void SetSoundAsset(engine::AudioClip* clip);
    // Back to idle: local position (0, 0, 0); the source stopped and without a clip; the clip returned with
    // FreeObj (not unloading at once); Volume = the source's current volume; rate 1. Serial id and full
    // name stay.
    void Reset();

    // The step routines.
    engine::Routine FadeToVolume(engine::Ref<engine::AudioSource> source, float targetVolume, float duration);
    engine::Routine StopCo(float fadeOutSeconds);
    engine::Routine PauseCo(float fadeOutSeconds);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    // Takes the object's audio source, or adds one (and then takes its volume); rate 1; play-on-creation
    // off.
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void PauseSource();
    void ReturnClip();

    std::string m_FullName;
    int32_t m_SerialID = 0;
    SoundGroup* m_SoundGroup = nullptr;  // nothing in this system sets it
    engine::Transform* m_CacheTransform = nullptr;
    engine::Ref<engine::AudioSource> m_AudioSource;
    engine::Ref<engine::AudioClip> m_AudioClip;
    float m_Volume = 1;
    float m_VolumeRate = 1;
    bool m_Paused = false;
};

}  // namespace VAvivozozo
