#include "engine/anim/ClipSampling.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "engine/Log.h"
#include "engine/anim/AnimatedProperty.h"

namespace engine::anim {
namespace {

// Passes over a looping clip's events in one evaluation at most; a tiny clip under a huge step would
// otherwise call its events millions of times.
constexpr double kMaxPasses = 100;

}  // namespace

float ClipTime(const AnimationClip& clip, double t) {
    double length = clip.length;
    if (length <= 0 || t <= 0) return 0;
    if (!clip.loop) return static_cast<float>(std::min(t, length));
    return static_cast<float>(std::fmod(t, length));
}

void ApplyCurves(const AnimationClip& clip, GameObject& root, double unwrapped) {
    if (clip.curves.empty()) return;
    float t = ClipTime(clip, unwrapped);
    // A non-looping clip past its end, and a looping one exactly at the end of a pass, show their last value.
    if (clip.loop && clip.length > 0 && unwrapped > 0 && t == 0) t = clip.length;
    for (const AnimationClip::Binding& b : clip.curves) {
        if (b.curve.keys.empty()) continue;
        GameObject* target = b.path.empty() ? &root : root.Find(b.path);
        if (!target) continue;
        BoundFloatProperty p = BindFloatProperty(*target, b.property);
        if (p) p.Set(b.curve.Evaluate(t));
    }
}

void FireEvents(const AnimationClip& clip, GameObject& root, double from, double to, bool includeFrom,
                const std::function<bool()>& stillPlaying) {
    if (clip.events.empty() || to < from) return;
    const double length = std::max(0.0f, clip.length);
    // Events in time order; equal times keep the order they were added in.
    std::vector<size_t> order(clip.events.size());
    std::iota(order.begin(), order.end(), 0);
    auto at = [&](size_t i) { return std::clamp<double>(clip.events[i].time, 0, length); };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return at(a) < at(b); });

    Ref<GameObject> target(&root);
    auto fire = [&](const AnimationEvent& e) {
        if (!target) return false;
        if (!target->SendMessage(e.functionName, e.stringParameter))
            log::Warning("AnimationEvent '" + e.functionName + "' on clip '" + clip.Name() +
                         "' has no receiver");
        return target && (!stillPlaying || stillPlaying());
    };
    auto inRange = [&](double t) { return (includeFrom ? t >= from : t > from) && t <= to; };

    if (length <= 0) {
        if (!includeFrom) return;
        for (size_t i : order)
            if (!fire(clip.events[i])) return;
        return;
    }
    double first = clip.loop ? std::max(0.0, std::floor(from / length) - 1) : 0;
    double last = clip.loop ? std::floor(to / length) : 0;
    if (last - first > kMaxPasses) first = last - kMaxPasses;
    for (double pass = first; pass <= last; ++pass)
        for (size_t i : order) {
            double t = pass * length + at(i);
            if (inRange(t) && !fire(clip.events[i])) return;
        }
}

}  // namespace engine::anim
