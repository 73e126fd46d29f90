/*
 * Evaluates keyframe curves, and edits and copies clips. Evaluation walks the keys from the front
 * and relies on their time order, which AddKey keeps; a curve whose keys are filled in directly
 * must already be sorted.
 */
#include "engine/assets/AnimationClip.h"

#include <algorithm>

namespace engine {

float FloatCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Keyframe& a = keys[i - 1];
        const Keyframe& b = keys[i];
        if (t <= b.time) {
            float span = b.time - a.time;
            // Keys (0, 0) and (2, 10) at t 0.5 give 0 + 10 * 0.5 / 2 = 2.5. The span test keeps
            // the division away from zero.
            return span <= 0 ? b.value : a.value + (b.value - a.value) * (t - a.time) / span;
        }
    }
    // A NaN time ends here, because every comparison with it above is false.
    return keys.back().value;
}

void FloatCurve::AddKey(float time, float value) {
    auto at = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    keys.insert(at, {time, value});
}

void AnimationClip::SetCurve(const std::string& path, const std::string& property, FloatCurve curve) {
    for (Binding& b : curves)
        if (b.path == path && b.property == property) {
            b.curve = std::move(curve);
            return;
        }
    curves.push_back({path, property, std::move(curve)});
}

// The owner is not carried over; whoever receives the copy holds it.
std::unique_ptr<AnimationClip> AnimationClip::Clone() const {
    auto c = std::make_unique<AnimationClip>(Name());
    c->length = length;
    c->frameRate = frameRate;
    c->loop = loop;
    c->legacy = legacy;
    c->curves = curves;
    c->events = events;
    return c;
}

}  // namespace engine
