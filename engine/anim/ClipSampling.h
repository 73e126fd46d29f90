#pragma once
// What animators and the legacy animation player do with a clip as its time passes: sample its curves onto
// the properties of objects below the animated one, and call its events by function name on the animated
// object's components. Times here are seconds since the clip started, not wrapped ("unwrapped"): a looping
// clip of length L in its third pass has a time between 2L and 3L.
#include <functional>

#include "engine/GameObject.h"
#include "engine/assets/AnimationClip.h"

namespace engine::anim {

// The clip's local time for an unwrapped time: wrapped for looping clips, clamped to the length otherwise.
float ClipTime(const AnimationClip& clip, double unwrapped);

// Writes every curve of the clip at the unwrapped time into the property it is bound to. A binding whose
// object or property is missing, or whose curve has no keys, is skipped (the property keeps its value).
void ApplyCurves(const AnimationClip& clip, GameObject& root, double unwrapped);

// Calls the events whose time falls in (from, to] (in [from, to] when `includeFrom`), in time order, on the
// components of `root` through GameObject::SendMessage. An event later than the clip's length counts as being
// at the length. A looping clip fires its events again in every pass; a clip of length 0 fires them only
// when `includeFrom` is set (the first evaluation after it started). An event nobody receives is a warning
// line. `stillPlaying` is asked after each event; when it answers false (a handler stopped or replaced the
// playback, or destroyed the object) no further event is called.
void FireEvents(const AnimationClip& clip, GameObject& root, double from, double to, bool includeFrom,
                const std::function<bool()>& stillPlaying);

}  // namespace engine::anim
