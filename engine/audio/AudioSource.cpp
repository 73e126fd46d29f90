/*
 * Moves the playback time of started sources forward once per frame tick. Play puts a source on a
 * shared list and joins the frame system, whose tick copies the list and calls Advance on the
 * entries; Stop and the destructor take a source off. A paused source stays listed and Advance
 * passes over it. A source started or resumed in the current frame gets zero seconds in that
 * frame's tick, which m_startFrame records.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/Fields.h"
#include "engine/FrameSystem.h"
#include "engine/GameObject.h"

namespace engine {

struct AudioSystem {
    static std::vector<AudioSource*>& Live() {
        // Not freed at exit, so a source destroyed during static destruction still has a list to
        // erase itself from.
        static auto* live = new std::vector<AudioSource*>();
        return *live;
    }
    static FrameSystem& System() {
        static auto* s = new FrameSystem("audio sources", SystemPhase::Animation, SystemOrder::kAudio, Tick,
                                         [] { Live().clear(); });
        return *s;
    }
    // Reused from frame to frame, so that a steady frame allocates nothing here.
    static std::vector<AudioSource*>& Scratch() {
        static auto* scratch = new std::vector<AudioSource*>();
        return *scratch;
    }
    static void Tick() {
        const Time& t = GetTime();
        // Advancing calls no outside code; a source that ends only takes itself off the list.
        auto& live = Scratch();
        // A source that ends erases itself from Live(), which would invalidate a loop over that
        // list.
        live.assign(Live().begin(), Live().end());
        for (AudioSource* s : live)
            s->Advance(s->m_startFrame == t.frameCount ? 0.0 : t.unscaledDeltaTime);
        live.clear();
    }
};

namespace {
uint64_t FrameNow() {
    Player* p = Player::Current();
    return p ? p->GetTime().frameCount : 0;
}
}  // namespace

AudioSource::~AudioSource() {
    std::erase(AudioSystem::Live(), this);
}

AudioSource* AudioSource::GetOrAdd(GameObject& object) {
    return object.GetOrAddComponent<AudioSource>();
}

void AudioSource::Clip(AudioClip* clip) {
    if (clip == m_clip.get()) return;
    Stop();
    m_clip = clip;
}

void AudioSource::Time(float seconds) {
    float length = m_clip ? m_clip->Length() : 0;
    // Without a clip the length is 0 and so is the result: set the clip first, then the time.
    m_time = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, length) : 0.0f;
}

void AudioSource::Volume(float v) {
    m_volume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

void AudioSource::Play() {
    if (!m_clip) return;
    if (m_playing) m_time = 0;
    m_playing = true;
    m_paused = false;
    m_startFrame = FrameNow();
    ++m_playCount;
    auto& live = AudioSystem::Live();
    // A restarted source is listed already; a second entry would advance it twice a frame.
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
    AudioSystem::System().Join();
}

void AudioSource::Stop() {
    m_playing = false;
    m_paused = false;
    m_time = 0;
    std::erase(AudioSystem::Live(), this);
}

void AudioSource::Pause() {
    if (m_playing) m_paused = true;
}

void AudioSource::UnPause() {
    if (m_playing && m_paused) {
        m_paused = false;
        m_startFrame = FrameNow();
    }
}

void AudioSource::Advance(double seconds) {
    if (!m_playing || m_paused || seconds <= 0) return;
    if (!m_clip) {  // the clip was destroyed under the source
        Stop();
        return;
    }
    double length = m_clip->Length();
    double t = m_time + seconds * std::max(0.0f, m_pitch);
    if (t < length) {
        m_time = static_cast<float>(t);
    } else if (m_loop && length > 0) {
        // Keeps the overshoot: 4.5 s into a 2 s clip becomes 0.5 s. A looping clip of length 0
        // takes no branch and goes on playing at its old time.
        m_time = static_cast<float>(std::fmod(t, length));
    } else if (!m_loop) {
        Stop();
    }
}

void AudioSource::OnEnabled() {
    if (m_playOnAwake) Play();
}

void AudioSource::OnDisabled() {
    Stop();
}

void AudioSource::Reflect(FieldVisitor& v) {
    v.Field("clip", m_clip);
    v.Field("volume", m_volume);
    v.Field("pitch", m_pitch);
    v.Field("mute", m_mute);
    v.Field("loop", m_loop);
    v.Field("playOnAwake", m_playOnAwake);
}

void InstallAudio() {
    RegisterComponent<AudioSource>();
}

}  // namespace engine
