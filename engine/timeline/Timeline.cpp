/*
 * Holds the timeline data and the playables made from it. Reading a clip looks up its type name in
 * a process-wide registry of factories to make its asset, so kinds must be registered before
 * timelines that name them are read. During a play, that asset creates nodes in a PlayableGraph,
 * and Playable handles share them. Destroying the graph invalidates the nodes and frees their
 * behaviours, while handles kept elsewhere remain usable and report invalid.
 */
#include "engine/timeline/Timeline.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "engine/Errors.h"
#include "engine/Fields.h"

namespace engine::timeline {

struct Playable::Node {
    uint64_t id = 0;
    std::unique_ptr<PlayableBehaviour> behaviour;
    double time = 0;
    double duration = 0;
    bool valid = true;
};

namespace {

// Starts at 1, so Id() returning 0 means an empty handle.
uint64_t g_nextPlayable = 1;

struct Kinds {
    std::mutex mutex;
    std::map<std::string, PlayableAssetFactory, std::less<>> byName;
};

// Built on first use, so registrations from static initializers work in whatever order they run.
Kinds& K() {
    static auto* k = new Kinds();
    return *k;
}

std::unique_ptr<PlayableAsset> MakeAsset(std::string_view type) {
    // The factory runs under this lock and must not register kinds itself, as std::mutex cannot be
    // locked twice by one thread.
    std::lock_guard lock(K().mutex);
    auto it = K().byName.find(type);
    return it == K().byName.end() ? nullptr : it->second();
}

}  // namespace

bool Playable::IsValid() const {
    return m_node && m_node->valid;
}
PlayableBehaviour* Playable::GetBehaviour() const {
    return IsValid() ? m_node->behaviour.get() : nullptr;
}
double Playable::Time() const {
    // Needs only the node, not a valid one: time, duration and id stay readable after the graph is
    // gone.
    return m_node ? m_node->time : 0;
}
double Playable::Duration() const {
    return m_node ? m_node->duration : 0;
}
void Playable::SetTime(double seconds) const {
    if (m_node) m_node->time = seconds;
}
void Playable::SetDuration(double seconds) const {
    if (m_node) m_node->duration = seconds;
}
uint64_t Playable::Id() const {
    return m_node ? m_node->id : 0;
}

PlayableGraph::PlayableGraph() = default;

PlayableGraph::~PlayableGraph() {
    for (auto& n : m_nodes) {
        // Marked invalid first, so a behaviour's destructor that asks a handle to this node
        // already sees it as ended.
        n->valid = false;
        n->behaviour.reset();
    }
}

Playable PlayableGraph::CreateScriptPlayable(std::unique_ptr<PlayableBehaviour> behaviour) {
    auto node = std::make_shared<Playable::Node>();
    node->id = g_nextPlayable++;
    // A null behaviour is replaced by the base class, whose notifications do nothing, so the new
    // playable has something to call.
    node->behaviour = behaviour ? std::move(behaviour) : std::make_unique<PlayableBehaviour>();
    m_nodes.push_back(node);
    return Playable(node);
}

void RegisterPlayableAssetType(std::string_view dottedName, PlayableAssetFactory factory) {
    std::lock_guard lock(K().mutex);
    // Registering a name again replaces the earlier factory.
    K().byName.insert_or_assign(std::string(dottedName), factory);
}

void TimelineClip::Reflect(FieldVisitor& v) {
    v.Field("start", start);
    v.Field("duration", duration);
    v.Field("displayName", displayName);
    v.Field("assetType", assetType);
    // Must follow the assetType field, which it reads. Only the type name is stored, so the asset
    // comes back as its factory makes it; an unknown name gives null, and the director skips the
    // clip.
    if (v.Reading()) asset = assetType.empty() ? nullptr : MakeAsset(assetType);
}

TimelineClip& TrackAsset::AddClip(double start, double duration, std::unique_ptr<PlayableAsset> asset,
                                  std::string displayName) {
    // Written as negated comparisons so that NaN is rejected along with negative values.
    if (!(start >= 0) || !(duration >= 0))
        throw ArgumentError("TrackAsset.AddClip: start and duration must be 0 or more");
    TimelineClip c;
    c.start = start;
    c.duration = duration;
    c.displayName = std::move(displayName);
    if (asset) {
        const PlayableAsset& held = *asset;  // typeid of a named object: no side effect to evaluate
        // The same naming as RegisterPlayableAsset uses, so a written clip finds its factory when
        // read back.
        c.assetType = DottedTypeName(typeid(held));
    }
    c.asset = std::move(asset);
    clips.push_back(std::move(c));
    // Valid until clips grows again. A playing director also points at these clips, so add them
    // before Play.
    return clips.back();
}

void TrackAsset::Reflect(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("kind", kind);
    v.Field("clips", clips);
}

TrackAsset& TimelineAsset::AddTrack(std::string name, std::string kind) {
    TrackAsset t;
    t.name = std::move(name);
    t.kind = std::move(kind);
    tracks.push_back(std::move(t));
    return tracks.back();
}

std::vector<TrackAsset*> TimelineAsset::OutputTracks() {
    std::vector<TrackAsset*> out;
    for (TrackAsset& t : tracks)
        out.push_back(&t);
    return out;
}

double TimelineAsset::Duration() const {
    // A fixed length wins even when clips run longer: 5 with a clip ending at 8 gives 5. Otherwise
    // clips ending at 3 and 7 give 7.
    if (duration > 0 && std::isfinite(duration)) return duration;
    double end = 0;
    for (const TrackAsset& t : tracks)
        for (const TimelineClip& c : t.clips)
            end = std::max(end, c.End());
    return end;
}

void TimelineAsset::Reflect(FieldVisitor& v) {
    v.Field("duration", duration);
    v.Field("tracks", tracks);
}

void RegisterTimelineTypes() {
    static std::once_flag once;
    std::call_once(once, [] { RegisterResource<TimelineAsset>(); });
}

namespace {
// Timeline assets can be read from bundles as soon as this part of the engine is linked in.
const bool kTypesRegistered = (RegisterTimelineTypes(), true);
}  // namespace

}  // namespace engine::timeline
