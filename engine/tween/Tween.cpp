/*
 * Runs tweens and sequences, both held as a shared Core: the maker functions build one, Register
 * puts it in the active list, and Tick advances it in each Animation phase until Finish marks it
 * finished. A tween reads its start value through `capture` when it first runs, then writes
 * through `apply` a value blended by the eased fraction. Append takes a tween out of the active
 * list, and from then on SetSequenceTime gives it its time. User callbacks can kill, make or
 * append tweens while the lists are being walked, so the loops that run them work on copies and
 * check `finished` again.
 */
#include "engine/tween/Tween.h"

#include <cmath>

#include "engine/Errors.h"
#include "engine/FrameSystem.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/anim/AnimatedProperty.h"
#include "engine/assets/Material.h"

namespace engine::tween {

// The clamp keeps the result in [0, 1] for each ease. InOutQuad joins two parabolas at one half: t
// = 0.25 gives 0.125 and t = 0.75 gives 1 - 0.5 * 0.5 / 2 = 0.875.
float Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
    }
    return t;
}

namespace detail {

// State shared by the handles, the active list and the sequence that holds it, so it lives as long
// as the last of them. `isSequence` decides which half is used: `capture` and `apply`, or `items`.
struct Core {
    // A tween: `capture` reads the start value, `apply` writes the value for an eased fraction.
    std::function<void()> capture;
    std::function<void(float)> apply;
    // A sequence: its items, each starting where the one before ends.
    struct Item {
        // Seconds from the start of the sequence, taken from its duration at the moment the item
        // was appended.
        double start;
        // Fixed when the item is appended, with all passes of the tween included.
        double length;
        std::shared_ptr<Core> tween;  // null for an interval
    };
    std::vector<Item> items;
    bool isSequence = false;

    // One pass for a tween, the sum of all items for a sequence.
    float duration = 0;
    Ease ease = kDefaultEase;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    // Read by Tick on the core it drives, so inside a sequence the sequence's flag counts and the
    // tween's own does not.
    bool unscaled = false;
    std::function<void()> onComplete;
    std::vector<Ref<Object>> links;
    bool hasLinks = false;

    bool started = false;
    bool finished = false;
    // Set by Append and never cleared, so a tween can belong to one sequence only.
    bool nested = false;
    // Total seconds over all passes, not the time within the current pass.
    double elapsed = 0;
    // Frame in which Register saw the core; Tick advances it by 0 in that frame.
    uint64_t madeFrame = 0;

    // All passes together: 2 s with 3 loops is 6, endless loops are infinite. A sequence does not
    // loop, so its duration is the answer.
    double Length() const {
        return isSequence ? duration : (loops < 0 ? INFINITY : double(duration) * loops);
    }
    // One lost object is enough, however many are linked. The flag spares cores without links the
    // walk.
    bool LinkLost() const {
        if (!hasLinks) return false;
        for (const auto& l : links)
            if (!l) return true;
        return false;
    }
    // Drops the closures and whatever they captured, so a handle kept after the end does not hold
    // on to them. The items stay.
    void Release() {
        capture = nullptr;
        apply = nullptr;
        onComplete = nullptr;
        links.clear();
    }
};

// The handle constructors and `m_core` are private; this friend is how the free functions and
// Sequence get at them.
struct Access {
    static Tween Make(std::shared_ptr<Core> c) { return Tween(std::move(c)); }
    static Sequence MakeSequence(std::shared_ptr<Core> c) { return Sequence(std::move(c)); }
    static const std::shared_ptr<Core>& CoreOf(const Tween& t) { return t.m_core; }
};

}  // namespace detail

namespace {

using detail::Core;

uint64_t FrameNow() {
    Player* p = Player::Current();
    return p ? p->GetTime().frameCount : 0;
}

struct Manager {
    std::vector<std::shared_ptr<Core>> active;
};

// Made at first use and never destroyed, so the list stays valid even while static objects are
// torn down at exit.
Manager& M() {
    static auto* m = new Manager();
    return *m;
}

void Tick();
void EndRun();

FrameSystem& System() {
    static auto* s = new FrameSystem("tweens", SystemPhase::Animation, SystemOrder::kTweens, Tick, EndRun);
    return *s;
}

// The single way to the finished state. The flag is set before the completion runs, so a Kill from
// inside the callback returns at once and the completion cannot run twice. The callback is moved
// out first because Release clears it. Only this core is finished; the items of a sequence are the
// caller's job.
void Finish(Core& c, bool runCompletion) {
    if (c.finished) return;
    c.finished = true;
    std::function<void()> done = runCompletion ? std::move(c.onComplete) : nullptr;
    c.Release();
    if (done) log::Guard("tween completion", done);
}

// Reads the start value once, at the first run and not when the tween is made, so changes made to
// the target in between are picked up.
void Start(Core& c) {
    if (c.started) return;
    c.started = true;
    if (c.capture) log::Guard("tween start", c.capture);
}

// The eased fraction at an elapsed time of a tween, and whether the tween is over by then.
float FractionAt(const Core& c, double elapsed, bool& over) {
    over = false;
    // Avoids a division by zero. Such a tween is over at once, even with endless loops.
    if (c.duration <= 0) {
        over = true;
        bool back = c.loopType == LoopType::Yoyo && c.loops > 0 && c.loops % 2 == 0;
        return Evaluate(c.ease, back ? 0.f : 1.f);
    }
    // For duration 2 with 3 Yoyo loops, elapsed 2.5 is pass 1 at t = 0.25, flipped to 0.75. At
    // elapsed 6 the pass is 3, so the tween is over on its end value, as 3 is odd; with 2 loops it
    // would end on its start value.
    double pass = std::floor(elapsed / c.duration);
    if (c.loops >= 0 && pass >= c.loops) {
        over = true;
        bool back = c.loopType == LoopType::Yoyo && c.loops % 2 == 0 && c.loops > 0;
        return Evaluate(c.ease, back ? 0.f : 1.f);
    }
    float t = static_cast<float>((elapsed - pass * c.duration) / c.duration);
    // Flipped before the ease is applied, so the way back retraces the forward curve in reverse.
    if (c.loopType == LoopType::Yoyo && static_cast<int64_t>(pass) % 2 == 1) t = 1 - t;
    return Evaluate(c.ease, t);
}

// Puts a tween at an elapsed time: starts it when needed, writes its value, completes it at its end.
void SetTweenTime(Core& c, double elapsed) {
    if (c.finished) return;
    if (c.LinkLost()) {
        Finish(c, false);
        return;
    }
    Start(c);
    if (c.finished) return;  // its start killed it
    c.elapsed = elapsed;
    bool over = false;
    float k = FractionAt(c, elapsed, over);
    if (c.apply) {
        // A copy, because the setter may kill this tween, and Release would then destroy the
        // function while it runs.
        auto apply = c.apply;
        log::Guard("tween", [&] { apply(k); });
    }
    if (over) Finish(c, true);
}

void CompleteNow(Core& c);

// With a 1 s tween, a 0.5 s interval and a 2 s tween, elapsed 2 gives the first min(2, 1) = 1,
// which completes it, and the last min(2 - 1.5, 2) = 0.5. The interval has no tween and only takes
// up time.
void SetSequenceTime(Core& s, double elapsed) {
    if (s.finished) return;
    if (s.LinkLost()) {
        for (auto& item : s.items)
            if (item.tween) Finish(*item.tween, false);
        Finish(s, false);
        return;
    }
    s.started = true;
    s.elapsed = elapsed;
    // Items in order: an item reached starts, one passed completes, so a later item that drives the same
    // value starts from the earlier one's end value.
    auto items = s.items;
    // The walk uses the copy, since a completion may append to `s.items` and move its storage. An
    // item added that way is not visited in this pass.
    for (const auto& item : items) {
        // A callback of an earlier item may have killed the sequence; later items must then stay
        // untouched.
        if (s.finished) return;
        if (!item.tween || elapsed < item.start) continue;
        if (item.tween->finished) continue;
        SetTweenTime(*item.tween, std::min(elapsed - item.start, item.length));
    }
    // Reads the duration afresh, so items appended by a callback can extend the run. A sequence
    // still empty at its first tick has duration 0 and completes there.
    if (!s.finished && elapsed >= s.duration) Finish(s, true);
}

// Jumps to the end without waiting for time. The items of a sequence complete in order, each with
// its own completion, before the sequence's completion runs. Links are not checked here, unlike in
// SetTweenTime.
void CompleteNow(Core& c) {
    if (c.finished) return;
    if (c.isSequence) {
        auto items = c.items;
        for (const auto& item : items)
            if (item.tween && !item.tween->finished) CompleteNow(*item.tween);
        Finish(c, true);
        return;
    }
    // The start value is needed even for a jump to the end, as `apply` blends from it.
    Start(c);
    if (c.finished) return;
    // The value at the end of the last pass; an endless tween ends at its end value.
    bool over = false;
    float k = c.loops < 0 ? Evaluate(c.ease, 1) : FractionAt(c, c.Length(), over);
    if (c.apply) {
        auto apply = c.apply;
        log::Guard("tween", [&] { apply(k); });
    }
    Finish(c, true);
}

void Tick() {
    auto& active = M().active;
    // Callbacks may add to or erase from the active list during the loop. The copied pointers keep
    // the walk valid and each core alive until it is over.
    auto snapshot = active;
    const Time& t = GetTime();
    uint64_t now = FrameNow();
    for (const auto& c : snapshot) {
        // An earlier callback in this tick may have finished it.
        if (c->finished) continue;
        double dt = c->madeFrame == now ? 0 : (c->unscaled ? t.unscaledDeltaTime : t.deltaTime);
        double elapsed = (c->started ? c->elapsed : 0) + dt;
        if (c->isSequence)
            SetSequenceTime(*c, elapsed);
        else
            SetTweenTime(*c, elapsed);
    }
    // Finished cores leave the list only here, so between ticks it can still hold some.
    std::erase_if(active, [](const std::shared_ptr<Core>& c) { return c->finished; });
}

// Tweens still running when the player ends are killed without completing; handles kept elsewhere then
// report them inactive.
void EndRun() {
    // Takes the list out first, which leaves it empty for the next run.
    auto left = std::move(M().active);
    M().active.clear();
    for (const auto& c : left) {
        // Finish does not reach into items, so without this loop the handles of nested tweens
        // would still report them active.
        for (auto& item : c->items)
            if (item.tween) Finish(*item.tween, false);
        Finish(*c, false);
    }
}

// Every new core passes through here. The player check comes first, so a failed call adds nothing
// to the list.
std::shared_ptr<Core> Register(std::shared_ptr<Core> c) {
    if (!Player::Current()) throw InvalidOperation("tweens need a running player");
    c->madeFrame = FrameNow();
    M().active.push_back(c);
    System().Join();
    return c;
}

// With a = 2, b = 10 and k = 0.75 the result is 2 + 8 * 0.75 = 8.
template <class T>
T LerpUnclamped(const T& a, const T& b, float k) {
    return a + (b - a) * k;
}
template <>
Color LerpUnclamped(const Color& a, const Color& b, float k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

// The two closures share the start value through `start`: `capture` fills it at the first run,
// `apply` reads it at each write. The end value is copied now and stays fixed.
template <class T>
Tween Make(std::function<T()> get, std::function<void(T)> set, T end, float duration) {
    if (!get || !set) throw ArgumentError("tween: a getter and a setter are needed");
    // Written as a negated test so that NaN is refused too; isfinite refuses infinity.
    if (!(duration >= 0) || !std::isfinite(duration))
        throw ArgumentError("tween: the duration must be 0 or more");
    auto c = std::make_shared<Core>();
    auto start = std::make_shared<T>();
    c->duration = duration;
    c->capture = [get, start] { *start = get(); };
    c->apply = [set, start, end](float k) { set(LerpUnclamped(*start, end, k)); };
    return detail::Access::Make(Register(std::move(c)));
}

}  // namespace

// ---------------------------------------------------------------- Tween

Tween& Tween::SetEase(Ease ease) {
    if (m_core) m_core->ease = ease;
    return *this;
}

// Any negative count is stored as -1. A count of 0 completes at the first run, on the end value.
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (!m_core) return *this;
    if (m_core->nested && loops < 0) throw ArgumentError("tween: endless loops inside a sequence");
    m_core->loops = loops < 0 ? -1 : loops;
    m_core->loopType = type;
    return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
    if (m_core) m_core->unscaled = unscaledTime;
    return *this;
}

// Replaces an earlier callback. After the end nothing is stored, as nothing would run or release
// it.
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (m_core && !m_core->finished) m_core->onComplete = std::move(fn);
    return *this;
}

// Links add up rather than replace each other, and null is ignored. For a nested tween they are
// checked only once the sequence has reached it.
Tween& Tween::SetLink(Object* object) {
    if (m_core && object && !m_core->finished) {
        m_core->links.emplace_back(object);
        m_core->hasLinks = true;
    }
    return *this;
}

// Killing a nested tween leaves its slot in the sequence, so later items still start at their own
// times.
void Tween::Kill(bool complete) {
    if (!m_core || m_core->finished) return;
    if (complete)
        CompleteNow(*m_core);
    else
        Finish(*m_core, false);
}

bool Tween::IsActive() const {
    return m_core && !m_core->finished;
}
float Tween::Duration() const {
    return m_core ? m_core->duration : 0;
}
float Tween::Elapsed() const {
    return m_core ? static_cast<float>(m_core->elapsed) : 0;
}

// ---------------------------------------------------------------- Sequence

Sequence NewSequence() {
    auto c = std::make_shared<Core>();
    c->isSequence = true;
    return detail::Access::MakeSequence(Register(std::move(c)));
}

// An empty or finished sequence returns before the tween is touched, which then goes on running by
// itself.
Sequence& Sequence::Append(Tween tween) {
    if (!m_core || m_core->finished) return *this;
    const auto& t = detail::Access::CoreOf(tween);
    if (!t) throw ArgumentError("Sequence.Append: an empty tween");
    if (t->isSequence || t->nested || t->started || t->finished)
        throw ArgumentError("Sequence.Append: the tween has started already or belongs to a sequence");
    if (t->loops < 0) throw ArgumentError("Sequence.Append: a tween with endless loops");
    t->nested = true;
    // From here the sequence drives it; left in the active list, it would be advanced twice per
    // tick.
    std::erase(M().active, t);
    double length = t->Length();
    // The duration so far is the start of the new item, so it must be read before it grows.
    m_core->items.push_back({m_core->duration, length, t});
    m_core->duration += static_cast<float>(length);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (!m_core || m_core->finished) return *this;
    // The negated test also refuses NaN.
    if (!(seconds >= 0)) throw ArgumentError("Sequence.AppendInterval: seconds must be 0 or more");
    m_core->items.push_back({m_core->duration, seconds, nullptr});
    m_core->duration += seconds;
    return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> fn) {
    if (m_core && !m_core->finished) m_core->onComplete = std::move(fn);
    return *this;
}

Sequence& Sequence::SetUpdate(bool unscaledTime) {
    if (m_core) m_core->unscaled = unscaledTime;
    return *this;
}

Sequence& Sequence::SetLink(Object* object) {
    if (m_core && object && !m_core->finished) {
        m_core->links.emplace_back(object);
        m_core->hasLinks = true;
    }
    return *this;
}

void Sequence::Kill(bool complete) {
    if (!m_core || m_core->finished) return;
    if (complete) {
        CompleteNow(*m_core);
        return;
    }
    // Nested tweens are finished one by one, without their completions, so that their handles turn
    // inactive too.
    for (auto& item : m_core->items)
        if (item.tween) Finish(*item.tween, false);
    Finish(*m_core, false);
}

bool Sequence::IsActive() const {
    return m_core && !m_core->finished;
}
float Sequence::Duration() const {
    return m_core ? m_core->duration : 0;
}
float Sequence::Elapsed() const {
    return m_core ? static_cast<float>(m_core->elapsed) : 0;
}

// ---------------------------------------------------------------- makers

Tween To(std::function<float()> g, std::function<void(float)> s, float end, float d) {
    return Make(std::move(g), std::move(s), end, d);
}
Tween To(std::function<Vec2()> g, std::function<void(Vec2)> s, Vec2 end, float d) {
    return Make(std::move(g), std::move(s), end, d);
}
Tween To(std::function<Vec3()> g, std::function<void(Vec3)> s, Vec3 end, float d) {
    return Make(std::move(g), std::move(s), end, d);
}
Tween To(std::function<Color()> g, std::function<void(Color)> s, Color end, float d) {
    return Make(std::move(g), std::move(s), end, d);
}

// The closures test the Ref themselves because Kill(true) runs them without checking the link.
Tween Fade(Component& component, float alpha, float duration) {
    const FloatProperty* p = FindFloatProperty(component, "alpha");
    if (!p) p = FindFloatProperty(component, "color.a");
    if (!p) throw ArgumentError("tween.Fade: " + component.TypeName() + " has no alpha property");
    Ref<Component> c(&component);
    return To([c, p] { return c ? p->get(*c) : 0.0f; },
              [c, p](float v) {
                  if (c) p->set(*c, v);
              },
              alpha, duration)
        .SetLink(&component);
}

// All four channels are looked up before the tween is made, so a component that lacks one throws
// here and not in the middle of a run.
Tween ColorTo(Component& component, Color color, float duration) {
    const FloatProperty* ch[4] = {
        FindFloatProperty(component, "color.r"), FindFloatProperty(component, "color.g"),
        FindFloatProperty(component, "color.b"), FindFloatProperty(component, "color.a")};
    for (const FloatProperty* p : ch)
        if (!p) throw ArgumentError("tween.ColorTo: " + component.TypeName() + " has no colour properties");
    Ref<Component> c(&component);
    auto get = [c, ch] {
        if (!c) return Color{};
        return Color{ch[0]->get(*c), ch[1]->get(*c), ch[2]->get(*c), ch[3]->get(*c)};
    };
    auto set = [c, ch](Color v) {
        if (!c) return;
        ch[0]->set(*c, v.r);
        ch[1]->set(*c, v.g);
        ch[2]->set(*c, v.b);
        ch[3]->set(*c, v.a);
    };
    return To(std::function<Color()>(get), std::function<void(Color)>(set), color, duration)
        .SetLink(&component);
}

// The property is looked up by name at each read and write; the closures keep their own copy of
// the string.
Tween Float(Material& material, const std::string& property, float end, float duration) {
    Ref<Material> m(&material);
    return To([m, property] { return m ? m->GetFloat(property) : 0.0f; },
              [m, property](float v) {
                  if (m) m->SetFloat(property, v);
              },
              end, duration)
        .SetLink(&material);
}

// Writes the world position at each step, so a parent that moves meanwhile does not shift the
// path.
Tween Move(Transform& transform, Vec3 end, float duration) {
    Ref<Transform> t(&transform);
    return To(std::function<Vec3()>([t] { return t ? t->Position() : Vec3{}; }),
              std::function<void(Vec3)>([t](Vec3 v) {
                  if (t) t->Position(v);
              }),
              end, duration)
        .SetLink(&transform);
}

Tween MoveLocal(Transform& transform, Vec3 end, float duration) {
    Ref<Transform> t(&transform);
    return To(std::function<Vec3()>([t] { return t ? t->LocalPosition() : Vec3{}; }),
              std::function<void(Vec3)>([t](Vec3 v) {
                  if (t) t->LocalPosition(v);
              }),
              end, duration)
        .SetLink(&transform);
}

Tween Scale(Transform& transform, Vec3 end, float duration) {
    Ref<Transform> t(&transform);
    return To(std::function<Vec3()>([t] { return t ? t->LocalScale() : Vec3{}; }),
              std::function<void(Vec3)>([t](Vec3 v) {
                  if (t) t->LocalScale(v);
              }),
              end, duration)
        .SetLink(&transform);
}

// Finished cores wait in the list for the end of the next tick and must be skipped. Nested ones
// left it in Append.
size_t ActiveCount() {
    size_t n = 0;
    for (const auto& c : M().active)
        if (!c->finished) ++n;
    return n;
}

}  // namespace engine::tween
