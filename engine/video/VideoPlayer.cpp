/*
 * Runs video players as clocks that decode nothing. Prepare only sets a flag and puts the player
 * on a shared live list; VideoSystem ticks that list in the Animation phase, where FrameTick
 * finishes the preparation or reports an error, advances the time and detects the end. Stop leads
 * back to the unprepared state from anywhere. Event handlers may stop or destroy the player, so
 * code that goes on after prepareCompleted checks it again.
 */
#include "engine/video/VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/Fields.h"
#include "engine/FrameSystem.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/audio/AudioSource.h"

namespace engine {

struct VideoSystem {
    // Holds raw pointers, so a player must take itself off before it dies. The vector is never
    // freed, which keeps it usable for players destroyed while the program exits.
    static std::vector<VideoPlayer*>& Live() {
        static auto* live = new std::vector<VideoPlayer*>();
        return *live;
    }
    static FrameSystem& System() {
        static auto* s = new FrameSystem("video players", SystemPhase::Animation, SystemOrder::kVideo, Tick,
                                         [] { Live().clear(); });
        return *s;
    }
    static void Tick() {
        // Handlers run by a tick can change the live list. The copy holds Refs, which test false
        // once their player is destroyed; a player added meanwhile waits for the next frame.
        std::vector<Ref<VideoPlayer>> snapshot(Live().begin(), Live().end());
        for (const Ref<VideoPlayer>& v : snapshot)
            if (v) log::Guard("VideoPlayer", [&] { v->FrameTick(); });
    }
};

namespace {
uint64_t FrameNow() {
    Player* p = Player::Current();
    return p ? p->GetTime().frameCount : 0;
}
}  // namespace

VideoPlayer::~VideoPlayer() {
    std::erase(VideoSystem::Live(), this);
}

void VideoPlayer::Track() {
    auto& live = VideoSystem::Live();
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
    VideoSystem::System().Join();
}

void VideoPlayer::Clip(VideoClip* clip) {
    if (clip == m_clip.get()) return;
    Stop();
    m_clip = clip;
}

void VideoPlayer::SetTargetAudioSource(uint16_t track, AudioSource* source) {
    // Track 2 on an empty table makes three routes, the new ones without a source and switched
    // off; setting a source does not switch its track on.
    if (m_routes.size() <= track) m_routes.resize(track + 1u);
    m_routes[track].source = source;
}

AudioSource* VideoPlayer::GetTargetAudioSource(uint16_t track) const {
    return track < m_routes.size() ? m_routes[track].source.get() : nullptr;
}

void VideoPlayer::EnableAudioTrack(uint16_t track, bool enabled) {
    if (m_routes.size() <= track) m_routes.resize(track + 1u);
    m_routes[track].enabled = enabled;
}

bool VideoPlayer::IsAudioTrackEnabled(uint16_t track) const {
    return track < m_routes.size() && m_routes[track].enabled;
}

void VideoPlayer::Prepare() {
    if (m_prepared || m_preparing) return;
    m_preparing = true;
    Track();
}

void VideoPlayer::Play() {
    if (!m_prepared) {
        m_playWhenPrepared = true;
        Prepare();
        return;
    }
    if (m_playing && !m_paused) return;
    bool resumed = m_playing && m_paused;
    m_playing = true;
    m_paused = false;
    // FrameTick adds no time during this frame, so playback starts, or resumes after a pause,
    // exactly at the current position.
    m_startFrame = FrameNow();
    Track();
    if (!resumed) started.Invoke(this);
}

void VideoPlayer::Pause() {
    if (m_playing) m_paused = true;
}

void VideoPlayer::Stop() {
    m_playing = false;
    m_paused = false;
    m_preparing = false;
    m_prepared = false;
    m_playWhenPrepared = false;
    m_time = 0;
    m_output.reset();
}

void VideoPlayer::Time(double seconds) {
    m_time = std::isfinite(seconds) ? std::clamp(seconds, 0.0, Length()) : 0;
}

void VideoPlayer::FinishPrepare() {
    m_preparing = false;
    m_prepared = true;
    // RaisePrepareCompleted can arrive here without a usable clip; the player then counts as
    // prepared but has no picture. Each side is capped on its own: 20000 x 1000 gives 16384 x
    // 1000.
    if (m_clip && m_clip->Width() > 0 && m_clip->Height() > 0 && !m_output) {
        m_output = std::make_unique<RenderTexture>(std::min(m_clip->Width(), 16384),
                                                   std::min(m_clip->Height(), 16384));
        m_output->Name(m_clip->Name());
        m_output->Surface().Fill(Color32(0, 0, 0, 255));
    }
    Ref<VideoPlayer> self(this);
    prepareCompleted.Invoke(this);
    // A handler that called Stop has cleared m_playWhenPrepared, so its wish wins over the earlier
    // Play.
    if (self && m_playWhenPrepared) {
        m_playWhenPrepared = false;
        Play();
    }
}

void VideoPlayer::FrameTick() {
    if (!IsActiveAndEnabled()) return;
    Ref<VideoPlayer> self(this);
    if (m_preparing) {
        if (!m_clip || m_clip->Width() <= 0 || m_clip->Height() <= 0) {
            m_preparing = false;
            m_playWhenPrepared = false;
            std::string message = m_clip ? "VideoPlayer: cannot decode the clip '" + m_clip->Name() + "' (" +
                                               std::to_string(m_clip->Width()) + " x " +
                                               std::to_string(m_clip->Height()) + ")"
                                         : std::string("VideoPlayer: no clip to prepare");
            errorReceived.Invoke(this, message);
            return;
        }
        FinishPrepare();
        if (!self) return;
    }
    if (!m_playing || m_paused) return;
    double dt = m_startFrame == FrameNow() ? 0 : GetTime().unscaledDeltaTime;
    double length = Length();
    m_time += dt;
    // With a 10-second clip at 9.9 and a step of 0.3, looping wraps to 0.2, while otherwise the
    // time rests at 10 and playing ends. The state is settled before the event, so handlers see
    // the final values. A step spanning several loops raises the event once.
    if (dt > 0 && m_time >= length) {
        if (isLooping && length > 0) {
            m_time = std::fmod(m_time, length);
        } else {
            m_time = length;
            m_playing = false;
        }
        loopPointReached.Invoke(this);
    }
}

void VideoPlayer::RaisePrepareCompleted() {
    FinishPrepare();
}
void VideoPlayer::RaiseLoopPointReached() {
    loopPointReached.Invoke(this);
}
void VideoPlayer::RaiseError(const std::string& message) {
    errorReceived.Invoke(this, message);
}

void VideoPlayer::OnEnabled() {
    Track();
    if (playOnAwake && m_clip) Play();
}

void VideoPlayer::OnDisabled() {
    Stop();
    std::erase(VideoSystem::Live(), this);
}

void VideoPlayer::Reflect(FieldVisitor& v) {
    v.Field("clip", m_clip);
    v.Field("playOnAwake", playOnAwake);
    v.Field("isLooping", isLooping);
    v.Field("audioOutputMode", audioOutputMode);
}

}  // namespace engine
