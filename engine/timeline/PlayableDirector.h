#pragma once
// The director: plays a timeline asset on its object. Playing builds a graph with one playable per clip (from
// the clip's playable asset) and starts it; every frame the director's time advances (scaled time) and each
// clip's behaviour hears when the time enters the clip (behaviour play), every evaluation inside it (prepare
// frame) and when the time leaves it or the director pauses (behaviour pause); stopping ends the graph.
// Track bindings (the object each track drives) are kept per track.
//
// Advances in the Animation phase of the frame (see docs/engine.md, "Presentation").
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/timeline/Timeline.h"

namespace engine::timeline {

class PlayableDirector : public Component {
public:
    enum class WrapMode { None, Hold, Loop };
    enum class PlayState { Stopped, Playing, Paused };

    ~PlayableDirector() override;

    TimelineAsset* Asset() const { return m_asset.get(); }
    // A new asset stops the director and drops the track bindings.
    void Asset(TimelineAsset* asset);

    // Play when first enabled, when an asset is set.
    bool playOnAwake = true;
    // Where a play from the stopped state starts, in seconds.
    double initialTime = 0;
    // At the end: None stops, Hold stays at the end (still playing), Loop starts over.
    WrapMode extrapolationMode = WrapMode::None;

    // Starts (from initialTime) or resumes; nothing without an asset or while playing.
    void Play();
    void Pause();
    void Stop();
    PlayState State() const { return m_state; }
    double Time() const { return m_time; }
    // Seeks; the next evaluation reports the seek.
    void Time(double seconds);
    double Duration() const { return m_asset ? m_asset->Duration() : 0; }

    // The object a track drives (an animator, for example); a track of another asset is an ArgumentError.
    void SetGenericBinding(const TrackAsset* track, Object* value);
    Object* GetGenericBinding(const TrackAsset* track) const;

    // The graph and the clips' playables while playing or paused.
    const PlayableGraph* Graph() const { return m_graph.get(); }
    std::vector<Playable> ClipPlayables() const;

    Event<PlayableDirector*> played;
    Event<PlayableDirector*> paused;
    Event<PlayableDirector*> stopped;

    void Reflect(FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend struct DirectorSystem;
    struct Entry {
        const TimelineClip* clip;
        Playable playable;
        bool active = false;
    };
    void FrameTick();
    void Evaluate(double dt);
    int TrackIndex(const TrackAsset* track) const;
    FrameData Data(double dt) const;
    void PauseActive(double dt);

    Ref<TimelineAsset> m_asset;
    std::vector<Ref<Object>> m_bindings;  // by track index
    std::unique_ptr<PlayableGraph> m_graph;
    std::vector<Entry> m_entries;
    PlayState m_state = PlayState::Stopped;
    double m_time = 0;
    uint64_t m_startFrame = 0;
    uint64_t m_generation = 0;
    bool m_seeked = false;
    bool m_awoken = false;
};

}  // namespace engine::timeline
