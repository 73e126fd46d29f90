#pragma once
// Tweens: a value driven from where it is to an end value over a duration, with an ease, loops and a
// completion callback; sequences run tweens and pauses one after another.
//
// Timing: a tween (or sequence) starts at the first Animation phase after it was made (the same frame when
// made earlier in that frame): it reads its start value there without advancing. Every later Animation phase
// advances it by that frame's scaled delta time (unscaled with SetUpdate(true)). A tween of duration 0
// completes at its start. See docs/engine.md, "Presentation".
//
// Handles: Tween and Sequence are small shared handles; an empty or finished handle accepts every call and
// does nothing, so keeping a handle past the tween's end is safe.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Component;
class Material;
class Transform;
}  // namespace engine

namespace engine::tween {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad };
// The ease every tween starts with.
constexpr Ease kDefaultEase = Ease::OutQuad;
// The eased fraction for a time fraction t in [0, 1].
float Evaluate(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

namespace detail {
struct Core;
struct Access;
}  // namespace detail

class Tween {
public:
    Tween() = default;

    Tween& SetEase(Ease ease);
    // `loops` passes (1 by default); -1 loops without end (and never completes). Yoyo passes run forward,
    // then back. Not allowed once the tween is part of a sequence with an endless count.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Unscaled time (true) or scaled time (false, the default).
    Tween& SetUpdate(bool unscaledTime);
    // Called once when the tween completes (not when killed without completing).
    Tween& OnComplete(std::function<void()> fn);
    // Binds the tween to an object: when it is destroyed the tween is killed without completing. Tweens of a
    // component, transform or material are bound to it already.
    Tween& SetLink(Object* object);

    // Ends the tween now. With `complete` it first jumps to its end value and runs its completion.
    void Kill(bool complete = false);
    // Not yet completed or killed.
    bool IsActive() const;
    float Duration() const;
    // Seconds advanced since its start.
    float Elapsed() const;

    explicit operator bool() const { return m_core != nullptr; }

private:
    friend class Sequence;
    friend struct detail::Access;
    explicit Tween(std::shared_ptr<detail::Core> core) : m_core(std::move(core)) {}
    std::shared_ptr<detail::Core> m_core;
};

class Sequence {
public:
    Sequence() = default;

    // Appends a tween that has not started yet; from now on the sequence drives it: it starts (reading its
    // start value) when the sequence reaches it. A tween with endless loops is an ArgumentError.
    Sequence& Append(Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& OnComplete(std::function<void()> fn);
    Sequence& SetUpdate(bool unscaledTime);
    Sequence& SetLink(Object* object);

    // Ends the sequence now. With `complete` every tween not finished yet jumps to its end (running its
    // completion), then the sequence's completion runs; without, everything stops where it is.
    void Kill(bool complete = false);
    bool IsActive() const;
    float Duration() const;
    float Elapsed() const;

    explicit operator bool() const { return m_core != nullptr; }

private:
    friend struct detail::Access;
    explicit Sequence(std::shared_ptr<detail::Core> core) : m_core(std::move(core)) {}
    std::shared_ptr<detail::Core> m_core;
};

// ---- making tweens (main thread)

Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration);
Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);

// The alpha of a component: its animatable property "alpha" (a canvas group) or else "color.a" (a graphic);
// an ArgumentError when it has neither (see engine/anim/AnimatedProperty.h).
Tween Fade(Component& component, float alpha, float duration);
// The colour of a component through its properties "color.r", "color.g", "color.b" and "color.a".
Tween ColorTo(Component& component, Color color, float duration);
// A float property of a material.
Tween Float(Material& material, const std::string& property, float end, float duration);
// World position, local position and local scale of a transform.
Tween Move(Transform& transform, Vec3 end, float duration);
Tween MoveLocal(Transform& transform, Vec3 end, float duration);
Tween Scale(Transform& transform, Vec3 end, float duration);

Sequence NewSequence();

// Tweens and sequences running on their own (not counting those inside sequences).
size_t ActiveCount();

}  // namespace engine::tween
