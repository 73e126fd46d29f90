#pragma once
// Video players, record-only: nothing is decoded. Preparing a clip checks that it can be shown (a picture of
// at least one pixel each way) and makes the output picture; playing advances the time with the frames (real
// time) and raises the loop point at the clip's end. Tests may raise any event themselves.
//
// Prepare completes, and time advances, in the Animation phase of the frame (see docs/engine.md,
// "Presentation").
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/assets/AudioClip.h"
#include "engine/gfx/RenderTexture.h"

namespace engine {

class AudioSource;

class VideoPlayer : public Component {
public:
    enum class AudioOutputMode { None, AudioSource, Direct };

    ~VideoPlayer() override;

    VideoClip* Clip() const { return m_clip.get(); }
    // A new clip stops the player and drops what was prepared.
    void Clip(VideoClip* clip);

    bool playOnAwake = true;
    bool isLooping = false;
    AudioOutputMode audioOutputMode = AudioOutputMode::Direct;

    // Audio routing, recorded: which source a track plays through and whether the track is on.
    void SetTargetAudioSource(uint16_t track, AudioSource* source);
    AudioSource* GetTargetAudioSource(uint16_t track) const;
    void EnableAudioTrack(uint16_t track, bool enabled);
    bool IsAudioTrackEnabled(uint16_t track) const;

    // Prepares the clip: prepareCompleted is raised at the next Animation phase, or errorReceived when the
    // clip cannot be shown (no clip, or a picture of size 0). Nothing when prepared or preparing already.
    void Prepare();
    bool IsPrepared() const { return m_prepared; }
    // Plays (preparing first when needed; playback starts once prepared).
    void Play();
    void Pause();
    // Stops, rewinds and drops the output picture.
    void Stop();
    bool IsPlaying() const { return m_playing; }
    bool IsPaused() const { return m_paused; }

    double Time() const { return m_time; }
    void Time(double seconds);
    double Length() const { return m_clip ? m_clip->Length() : 0; }
    int Width() const { return m_clip ? m_clip->Width() : 0; }
    int Height() const { return m_clip ? m_clip->Height() : 0; }

    // The current picture (a render texture of the clip's size, flat black headless); null until prepared.
    RenderTexture* OutputTexture() const { return m_output.get(); }

    Event<VideoPlayer*> prepareCompleted;
    Event<VideoPlayer*> started;
    Event<VideoPlayer*> loopPointReached;
    Event<VideoPlayer*, const std::string&> errorReceived;

    // For tests: raise an event as the decoder would (prepare marks the player prepared).
    void RaisePrepareCompleted();
    void RaiseLoopPointReached();
    void RaiseError(const std::string& message);

    void Reflect(FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend struct VideoSystem;
    void FrameTick();
    void Track();
    void FinishPrepare();

    Ref<VideoClip> m_clip;
    std::unique_ptr<RenderTexture> m_output;
    struct Route {
        Ref<AudioSource> source;
        bool enabled = false;
    };
    std::vector<Route> m_routes;
    double m_time = 0;
    uint64_t m_startFrame = 0;
    bool m_preparing = false;
    bool m_prepared = false;
    bool m_playWhenPrepared = false;
    bool m_playing = false;
    bool m_paused = false;
};

}  // namespace engine
