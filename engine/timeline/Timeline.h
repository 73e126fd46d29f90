#pragma once
// Timelines: assets of named tracks holding clips, and the playables a director makes from them while it
// plays. A clip's playable asset makes a script playable carrying a behaviour; the director sends that
// behaviour the notifications of the playable's life (graph start and stop, behaviour play and pause, prepare
// frame). Tests may call a behaviour's notifications themselves.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ResourceAsset.h"

namespace engine {
class GameObject;
}

namespace engine::timeline {

// The per-frame record handed to behaviours, passed on unchanged to whoever listens.
struct FrameData {
    uint64_t frameId = 0;  // the player's frame count
    float deltaTime = 0;   // seconds the director advanced this frame
    float weight = 1;
    float effectiveWeight = 1;
    float effectiveParentDelay = 0;
    float effectiveParentSpeed = 1;
    float effectiveSpeed = 1;
    enum Flags : int { kNone = 0, kEvaluate = 1, kSeekOccurred = 2 };
    int flags = kNone;
};

class PlayableBehaviour;
class PlayableGraph;

// A handle of one running playable, opaque to its users; it compares equal for the same playable and
// reports invalid once its graph is gone.
class Playable {
public:
    Playable() = default;
    bool IsValid() const;
    PlayableBehaviour* GetBehaviour() const;
    template <class B>
    B* GetBehaviour() const {
        return dynamic_cast<B*>(GetBehaviour());
    }
    // Seconds played inside the clip; its length.
    double Time() const;
    double Duration() const;
    void SetTime(double seconds) const;
    void SetDuration(double seconds) const;
    uint64_t Id() const;
    bool operator==(const Playable& o) const { return m_node == o.m_node; }

private:
    friend class PlayableGraph;
    struct Node;
    explicit Playable(std::shared_ptr<Node> node) : m_node(std::move(node)) {}
    std::shared_ptr<Node> m_node;
};

// The notifications of a playable's behaviour; each default does nothing.
class PlayableBehaviour {
public:
    virtual ~PlayableBehaviour() = default;
    virtual void OnGraphStart(Playable playable) {}
    virtual void OnGraphStop(Playable playable) {}
    virtual void OnBehaviourPlay(Playable playable, const FrameData& info) {}
    virtual void OnBehaviourPause(Playable playable, const FrameData& info) {}
    virtual void PrepareFrame(Playable playable, const FrameData& info) {}
};

// The graph of one play of a director: it owns the playables made for it.
class PlayableGraph {
public:
    PlayableGraph();
    ~PlayableGraph();
    PlayableGraph(const PlayableGraph&) = delete;
    PlayableGraph& operator=(const PlayableGraph&) = delete;
    // A playable carrying the behaviour (script playable).
    Playable CreateScriptPlayable(std::unique_ptr<PlayableBehaviour> behaviour);
    template <class B>
    Playable CreateScriptPlayable() {
        return CreateScriptPlayable(std::make_unique<B>());
    }
    size_t PlayableCount() const { return m_nodes.size(); }

private:
    friend class PlayableDirector;
    std::vector<std::shared_ptr<Playable::Node>> m_nodes;
};

// What a clip plays: its asset makes the clip's playable in a graph, for the director's object.
class PlayableAsset {
public:
    virtual ~PlayableAsset() = default;
    virtual Playable CreatePlayable(PlayableGraph& graph, GameObject* owner) = 0;
};

// Playable asset kinds by dotted type name, so that timeline assets stored as data can name them.
using PlayableAssetFactory = std::unique_ptr<PlayableAsset> (*)();
void RegisterPlayableAssetType(std::string_view dottedName, PlayableAssetFactory factory);
template <class T>
void RegisterPlayableAsset() {
    RegisterPlayableAssetType(DottedTypeName(typeid(T)),
                              []() -> std::unique_ptr<PlayableAsset> { return std::make_unique<T>(); });
}

struct TimelineClip {
    double start = 0;     // seconds from the timeline's start
    double duration = 0;  // seconds
    std::string displayName;
    // Dotted type name of the playable asset kind (registered); the asset is made from it.
    std::string assetType;
    std::unique_ptr<PlayableAsset> asset;
    double End() const { return start + duration; }
    void Reflect(FieldVisitor& v);
};

struct TrackAsset {
    std::string name;
    // "Animation", "Activation", "Playable", ...: recorded for tools; only clips matter to the director.
    std::string kind = "Playable";
    std::vector<TimelineClip> clips;
    TimelineClip& AddClip(double start, double duration, std::unique_ptr<PlayableAsset> asset,
                          std::string displayName = {});
    void Reflect(FieldVisitor& v);
};

// A timeline asset: a resource asset (type "engine.timeline.TimelineAsset") of output tracks. It is the one
// timeline kind: bundles store it, the resource manager hands it out and the director plays it.
class TimelineAsset : public ResourceAsset {
public:
    using ResourceAsset::ResourceAsset;
    const char* KindName() const override { return "TimelineAsset"; }

    // A fixed length in seconds; 0 (or anything not a positive number) means the end of the last clip.
    double duration = 0;
    std::vector<TrackAsset> tracks;
    TrackAsset& AddTrack(std::string name, std::string kind = "Playable");
    // The tracks that output something, in order (every track here).
    std::vector<TrackAsset*> OutputTracks();
    // The fixed length when one is set, else the end of the last clip.
    double Duration() const;

    // Fields: "duration" (optional) and "tracks", each {"name", "kind", "clips": [{"start", "duration",
    // "displayName", "assetType"}]}; an "assetType" that is not a registered playable asset kind leaves that
    // clip without a playable.
    void Reflect(FieldVisitor& v) override;
};

// Registers TimelineAsset as a resource kind, so that bundles can hold it. Runs when this part of the engine
// is linked in, and again from InstallEngine; calling it more often does nothing.
void RegisterTimelineTypes();

}  // namespace engine::timeline
