/*
 * Drives timeline clips in step with the frame: enabled directors sit in one shared list, and a
 * frame system ticks them, each tick advancing the time and telling clip behaviours when it enters
 * or leaves their span. Play turns the asset's clips into entries over a fresh graph, Evaluate
 * walks those entries, and Stop ends them. Behaviours and listeners may play, pause, stop or
 * destroy the director from inside a callback. The methods that notify behaviours therefore hold a
 * Ref to themselves and compare m_generation after a callback, giving up once either shows a
 * change.
 */
#include "engine/timeline/PlayableDirector.h"

#include <algorithm>
#include <cmath>

#include "engine/Errors.h"
#include "engine/Fields.h"
#include "engine/FrameSystem.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine::timeline {

struct DirectorSystem {
    // Allocated once and never deleted, so a director destroyed during program exit can still
    // erase itself from the list.
    static std::vector<PlayableDirector*>& Live() {
        static auto* live = new std::vector<PlayableDirector*>();
        return *live;
    }
    static FrameSystem& System() {
        static auto* s = new FrameSystem("timeline directors", SystemPhase::Animation,
                                         SystemOrder::kDirectors, Tick, [] { Live().clear(); });
        return *s;
    }
    static void Tick() {
        // A tick may enable, disable or destroy directors and so change Live(), which would break
        // a loop over it. Directors enabled meanwhile wait for the next tick.
        std::vector<Ref<PlayableDirector>> snapshot(Live().begin(), Live().end());
        for (const Ref<PlayableDirector>& d : snapshot)
            if (d) log::Guard("PlayableDirector", [&] { d->FrameTick(); });
    }
};

namespace {
uint64_t FrameNow() {
    Player* p = Player::Current();
    return p ? p->GetTime().frameCount : 0;
}

void Notify(const char* what, const std::function<void()>& fn) {
    log::Guard(std::string("PlayableBehaviour.") + what, fn);
}
}  // namespace

PlayableDirector::~PlayableDirector() {
    std::erase(DirectorSystem::Live(), this);
    m_entries.clear();
    m_graph.reset();
}

void PlayableDirector::Asset(TimelineAsset* asset) {
    if (asset == m_asset.get()) return;
    // Stopping comes first because the entries point at clips inside the old asset. Bindings go by
    // track index, which means nothing in another asset.
    Stop();
    m_asset = asset;
    m_bindings.clear();
}

// Matches by address within the asset's own vector, so a copy of a track gives -1.
int PlayableDirector::TrackIndex(const TrackAsset* track) const {
    if (!m_asset || !track) return -1;
    const auto& tracks = m_asset->tracks;
    for (size_t i = 0; i < tracks.size(); ++i)
        if (&tracks[i] == track) return static_cast<int>(i);
    return -1;
}

void PlayableDirector::SetGenericBinding(const TrackAsset* track, Object* value) {
    int i = TrackIndex(track);
    if (i < 0)
        throw ArgumentError(
            "PlayableDirector.SetGenericBinding: the track is not one of the director's asset");
    // Grows only as far as needed: binding track 3 first makes four slots, and tracks past the end
    // read as null in GetGenericBinding.
    if (m_bindings.size() <= static_cast<size_t>(i)) m_bindings.resize(i + 1);
    m_bindings[i] = value;
}

Object* PlayableDirector::GetGenericBinding(const TrackAsset* track) const {
    int i = TrackIndex(track);
    return i >= 0 && static_cast<size_t>(i) < m_bindings.size() ? m_bindings[i].get() : nullptr;
}

std::vector<Playable> PlayableDirector::ClipPlayables() const {
    std::vector<Playable> out;
    for (const Entry& e : m_entries)
        out.push_back(e.playable);
    return out;
}

FrameData PlayableDirector::Data(double dt) const {
    FrameData d;
    d.frameId = FrameNow();
    d.deltaTime = static_cast<float>(dt);
    // After a seek the flags are 1 | 2 = 3. Only Evaluate and a fresh Play clear m_seeked, so a
    // pause notification can carry the seek flag and the next evaluation still reports it.
    d.flags = FrameData::kEvaluate | (m_seeked ? FrameData::kSeekOccurred : 0);
    return d;
}

void PlayableDirector::Play() {
    if (!m_asset || m_state == PlayState::Playing) return;
    Ref<PlayableDirector> self(this);
    // Resuming keeps graph, entries and time. Pause left the entries inactive, so the next
    // evaluation sends OnBehaviourPlay again to clips under the current time.
    if (m_state == PlayState::Paused) {
        m_state = PlayState::Playing;
        m_startFrame = FrameNow();
        played.Invoke(this);
        return;
    }
    uint64_t gen = ++m_generation;
    m_graph = std::make_unique<PlayableGraph>();
    m_entries.clear();
    for (const TrackAsset& track : m_asset->tracks)
        for (const TimelineClip& clip : track.clips) {
            if (!clip.asset) continue;
            Playable p;
            log::Guard("PlayableAsset.CreatePlayable",
                       [&] { p = clip.asset->CreatePlayable(*m_graph, &Owner()); });
            if (!self || m_generation != gen) return;
            if (!p.IsValid()) continue;
            p.SetDuration(clip.duration);
            m_entries.push_back({&clip, p, false});
        }
    m_time = initialTime;
    m_seeked = false;
    // Set before OnGraphStart, because Stop returns at once in the stopped state and a behaviour
    // could not end the play from there.
    m_state = PlayState::Playing;
    m_startFrame = FrameNow();
    // Iterates over a copy, since a callback that stops the director clears m_entries.
    auto entries = m_entries;
    for (const Entry& e : entries) {
        Notify("OnGraphStart", [&] { e.playable.GetBehaviour()->OnGraphStart(e.playable); });
        if (!self || m_generation != gen) return;
    }
    played.Invoke(this);
}

void PlayableDirector::PauseActive(double dt) {
    Ref<PlayableDirector> self(this);
    uint64_t gen = m_generation;
    FrameData d = Data(dt);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i].active) continue;
        // Cleared before the call, so a nested Pause or Stop does not notify the same clip twice.
        m_entries[i].active = false;
        Playable p = m_entries[i].playable;
        Notify("OnBehaviourPause", [&] {
            if (PlayableBehaviour* b = p.GetBehaviour()) b->OnBehaviourPause(p, d);
        });
        if (!self || m_generation != gen) return;
    }
}

void PlayableDirector::Pause() {
    if (m_state != PlayState::Playing) return;
    Ref<PlayableDirector> self(this);
    m_state = PlayState::Paused;
    // The new generation makes an Evaluate that is still on the stack return instead of going on
    // with its clips.
    uint64_t gen = ++m_generation;
    PauseActive(0);
    if (!self || m_generation != gen) return;
    paused.Invoke(this);
}

void PlayableDirector::Stop() {
    if (m_state == PlayState::Stopped) return;
    Ref<PlayableDirector> self(this);
    uint64_t gen = ++m_generation;
    PauseActive(0);
    if (!self || m_generation != gen) return;
    // The graph must outlive this loop: once it is reset, GetBehaviour gives null and OnGraphStop
    // would reach nobody.
    auto entries = m_entries;
    for (const Entry& e : entries) {
        Notify("OnGraphStop", [&] {
            if (PlayableBehaviour* b = e.playable.GetBehaviour()) b->OnGraphStop(e.playable);
        });
        if (!self || m_generation != gen) return;
    }
    m_entries.clear();
    m_graph.reset();
    m_state = PlayState::Stopped;
    m_time = initialTime;
    stopped.Invoke(this);
}

void PlayableDirector::Time(double seconds) {
    // Negative, NaN and infinite values become 0. The end is not checked here; the next Evaluate
    // wraps, clamps or stops.
    m_time = std::isfinite(seconds) ? std::max(0.0, seconds) : 0;
    m_seeked = true;
}

void PlayableDirector::FrameTick() {
    if (m_state != PlayState::Playing || !IsActiveAndEnabled()) return;
    // The asset was destroyed under the playing director (its bundle unloaded): its clips went with it, so
    // the play ends instead of reading them.
    if (!m_asset) {
        Stop();
        return;
    }
    // A tick in the frame that started or resumed the play advances by 0, so clips at initialTime
    // are evaluated there before time moves on.
    double dt = m_startFrame == FrameNow() ? 0 : GetTime().deltaTime;
    Evaluate(dt);
}

void PlayableDirector::Evaluate(double dt) {
    Ref<PlayableDirector> self(this);
    uint64_t gen = m_generation;
    double duration = Duration();
    m_time += dt;
    // With a length of 5, time 4.9 plus 0.3 becomes 0.2. The test for a positive length keeps fmod
    // from dividing by zero.
    if (extrapolationMode == WrapMode::Loop && duration > 0 && m_time >= duration)
        m_time = std::fmod(m_time, duration);
    if (extrapolationMode == WrapMode::Hold) m_time = std::min(m_time, duration);
    FrameData d = Data(dt);
    // Reset only after Data has copied the flag, and before the callbacks, so a seek made by one
    // of them counts for the next evaluation.
    m_seeked = false;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const TimelineClip& clip = *m_entries[i].clip;
        // The end is exclusive: a clip with start 1 and duration 2 is inside at 1 but not at 3, so
        // back-to-back clips never overlap.
        bool inside = clip.duration > 0 && m_time >= clip.start && m_time < clip.End();
        Playable p = m_entries[i].playable;
        PlayableBehaviour* b = p.GetBehaviour();
        if (!b) continue;
        if (inside) {
            p.SetTime(m_time - clip.start);
            if (!m_entries[i].active) {
                m_entries[i].active = true;
                Notify("OnBehaviourPlay", [&] { b->OnBehaviourPlay(p, d); });
                // A stop inside the callback destroys the behaviour, and b would dangle in the
                // PrepareFrame call below.
                if (!self || m_generation != gen) return;
            }
            Notify("PrepareFrame", [&] { b->PrepareFrame(p, d); });
        } else if (m_entries[i].active) {
            m_entries[i].active = false;
            Notify("OnBehaviourPause", [&] { b->OnBehaviourPause(p, d); });
        }
        if (!self || m_generation != gen) return;
    }
    // Without a length (no clips, no fixed duration) this already holds at time 0, so the first
    // evaluation ends the play.
    if (extrapolationMode == WrapMode::None && m_time >= duration) Stop();
}

void PlayableDirector::OnEnabled() {
    auto& live = DirectorSystem::Live();
    // A second entry would tick the director twice per frame.
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
    DirectorSystem::System().Join();
    // Set once and not reset on disabling, so enabling the object again does not restart the
    // timeline.
    if (!m_awoken) {
        m_awoken = true;
        if (playOnAwake && m_asset) Play();
    }
}

void PlayableDirector::OnDisabled() {
    Stop();
    std::erase(DirectorSystem::Live(), this);
}

void PlayableDirector::Reflect(FieldVisitor& v) {
    v.Field("asset", m_asset);
    v.Field("playOnAwake", playOnAwake);
    v.Field("initialTime", initialTime);
    v.Field("extrapolationMode", extrapolationMode);
}

}  // namespace engine::timeline
