#pragma once
// Audio sources, simulated: nothing is heard, but a playing source's time advances with the frames (real
// time, times its pitch) and a source that does not loop stops at its clip's end. A paused source still
// counts as playing until it is stopped: IsPlaying() is true and its time holds until UnPause.
//
// Advances in the Animation phase of the frame (see docs/engine.md, "Presentation").
#include "engine/Component.h"
#include "engine/assets/AudioClip.h"

namespace engine {

class GameObject;

class AudioSource : public Component {
public:
    ~AudioSource() override;

    // The object's source, added when it has none.
    static AudioSource* GetOrAdd(GameObject& object);

    AudioClip* Clip() const { return m_clip.get(); }
    // A new clip stops the source and rewinds it.
    void Clip(AudioClip* clip);

    // Playing or paused.
    bool IsPlaying() const { return m_playing; }
    bool IsPaused() const { return m_playing && m_paused; }
    // Playback position in seconds, within [0, clip length].
    float Time() const { return m_time; }
    void Time(float seconds);

    float Volume() const { return m_volume; }
    void Volume(float v);  // clamped to [0, 1]
    float Pitch() const { return m_pitch; }
    void Pitch(float p) { m_pitch = p; }
    bool Mute() const { return m_mute; }
    void Mute(bool m) { m_mute = m; }
    bool Loop() const { return m_loop; }
    void Loop(bool l) { m_loop = l; }
    // Play when the component becomes enabled (on by default).
    bool PlayOnAwake() const { return m_playOnAwake; }
    void PlayOnAwake(bool p) { m_playOnAwake = p; }

    // Starts from the current time (0 unless set since the last stop); a source already playing or paused
    // restarts from 0. Without a clip nothing plays.
    void Play();
    // Stops and rewinds to 0.
    void Stop();
    // Holds the time; the source still counts as playing.
    void Pause();
    void UnPause();

    // Times the source has been started (Play calls that played), for tests.
    int PlayCount() const { return m_playCount; }

    void Reflect(FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend struct AudioSystem;
    void Advance(double seconds);

    Ref<AudioClip> m_clip;
    float m_time = 0;
    float m_volume = 1;
    float m_pitch = 1;
    bool m_mute = false;
    bool m_loop = false;
    bool m_playOnAwake = true;
    bool m_playing = false;
    bool m_paused = false;
    uint64_t m_startFrame = 0;
    int m_playCount = 0;
};

// Audio's part of the engine's install (engine/EngineInstall.h): the component type AudioSource.
void InstallAudio();

}  // namespace engine
