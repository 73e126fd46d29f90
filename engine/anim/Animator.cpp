/*
 * Runs a controller's layers of states on one object and holds its parameter values. Setting a
 * controller or enabling the component calls `Restart`, which builds the run-time layers and
 * parameters from the controller's lists; after that, each frame's tick or a manual `Update` goes
 * through `Advance`. There, times move and events fire for the layers first, and the curves are
 * written in a second pass. `Play` and `CrossFade` both end in `Switch`, which replaces a layer's
 * current state or sets up its next one. Event handlers can call back into any of this, so
 * `m_generation` is raised whenever the running evaluation has become stale.
 */
#include "engine/anim/Animator.h"

#include <zlib.h>

#include <cmath>

#include "engine/Errors.h"
#include "engine/Fields.h"
#include "engine/FrameSystem.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/anim/ClipSampling.h"

namespace engine {

// Every enabled animator, advanced once per frame in the Animation phase.
struct AnimatorSystem {
    // Holds raw pointers that animators add on enable and take out on disable or destruction; the
    // list itself is never deleted, so late destructors can still use it.
    static std::vector<Animator*>& Live() {
        static auto* live = new std::vector<Animator*>();
        return *live;
    }
    static FrameSystem& System() {
        static auto* s = new FrameSystem("animators", SystemPhase::Animation, SystemOrder::kAnimators, Tick,
                                         [] { Live().clear(); });
        return *s;
    }
    static void Tick() {
        // Handlers may change the live list or destroy animators during the pass, so the loop runs
        // over a copy whose entries test false once their animator is gone.
        std::vector<Ref<Animator>> snapshot(Live().begin(), Live().end());
        for (const Ref<Animator>& a : snapshot)
            if (a) log::Guard("Animator", [&] { a->FrameTick(); });
    }
};

namespace {

// Frame 0 stands in when no player is current.
uint64_t FrameNow() {
    Player* p = Player::Current();
    return p ? p->GetTime().frameCount : 0;
}

// Negative infinity means that the caller gave no start time, which `Switch` treats differently
// from an explicit 0.
bool IsDefaultTime(float t) {
    return std::isinf(t) && t < 0;
}

const char* KindText(AnimatorController::ParameterKind k) {
    switch (k) {
        case AnimatorController::ParameterKind::Float:
            return "float";
        case AnimatorController::ParameterKind::Int:
            return "int";
        case AnimatorController::ParameterKind::Bool:
            return "bool";
        case AnimatorController::ParameterKind::Trigger:
            return "trigger";
    }
    return "?";
}

// Stands in for the name in warnings when the caller passed only a hash.
std::string HashLabel(int hash) {
    return "hash " + std::to_string(hash);
}

}  // namespace

// Matches the bare state name as well as the form with its layer: state "Idle" in layer "Base"
// answers to "Idle" and to "Base.Idle".
bool AnimatorStateInfo::IsName(std::string_view name) const {
    int h = Animator::StringToHash(name);
    return h == shortNameHash || h == fullPathHash;
}

// ---------------------------------------------------------------- override controller

AnimatorOverrideController::AnimatorOverrideController(AnimatorController* base) : m_base(base) {
    // Must come before the copies below, which read through `base`.
    if (!base) throw ArgumentError("AnimatorOverrideController: no base controller");
    Name(base->Name());
    // The lists are copied, so replacing an entry here leaves the base controller's list as it
    // was, and later changes to the base's lists do not show up here.
    clips = base->clips;
    parameters = base->parameters;
    layers = base->layers;
}

// Replaces the first clip of that name. When none matches, the replacement is destroyed on return,
// as this function owns it by then.
bool AnimatorOverrideController::OverrideClip(const std::string& originalName,
                                              std::unique_ptr<AnimationClip> replacement) {
    if (!replacement) throw ArgumentError("AnimatorOverrideController.OverrideClip: no replacement clip");
    for (Ref<AnimationClip>& c : clips)
        if (c && c->Name() == originalName) {
            // States refer to clips by name, so the replacement has to take on the original's name
            // or they would no longer find it.
            replacement->Name(originalName);
            c = replacement.get();
            // Earlier replacements stay in the owned list, so a clip that is overridden a second
            // time remains alive for whoever still holds it.
            m_owned.push_back(std::move(replacement));
            return true;
        }
    return false;
}

// Points each slot at a private copy, so that clips can then be edited without touching the ones
// shared with the base controller.
void AnimatorOverrideController::CloneEveryClip() {
    for (Ref<AnimationClip>& c : clips)
        if (c) {
            m_owned.push_back(c->Clone());
            c = m_owned.back().get();
        }
}

// ---------------------------------------------------------------- animator

Animator::Animator() {
    // Widgets with an animation transition fire their triggers ("Normal", "Pressed", ...) as this message.
    OnMessage("SetTrigger", [this](const std::string& trigger) { SetTrigger(std::string_view(trigger)); });
}

// Also covers an animator destroyed while still listed; erasing one that is not in the list does
// nothing.
Animator::~Animator() {
    std::erase(AnimatorSystem::Live(), this);
}

// A CRC-32 of the name's bytes, so letter case matters. The value is cut to 32 bits before it
// becomes signed, because zlib's type can be wider, and about half of all names give a negative
// number: "123456789" gives 0xCBF43926, which is -873187034 as an int.
int Animator::StringToHash(std::string_view name) {
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size()));
    return static_cast<int>(static_cast<uint32_t>(crc));
}

void Animator::Controller(AnimatorController* controller) {
    std::unique_ptr<AnimatorController> old;
    // An owned controller that is being replaced lives on in `old` until `Restart` has finished
    // with the new one. Passing the controller that is already owned keeps the ownership and only
    // restarts.
    if (m_ownedController && m_ownedController.get() != controller) old = std::move(m_ownedController);
    m_controller = controller;
    Restart();
}

void Animator::Controller(std::unique_ptr<AnimatorController> controller) {
    AnimatorController* raw = controller.get();
    std::unique_ptr<AnimatorController> old = std::move(m_ownedController);
    m_ownedController = std::move(controller);
    m_controller = raw;
    Restart();
}

// Without a controller the layers and parameters stay empty, so layer queries return blank infos
// and parameter calls warn.
void Animator::Restart() {
    ++m_generation;
    m_layers.clear();
    m_params.clear();
    AnimatorController* c = m_controller.get();
    if (!c) return;
    for (const auto& p : c->parameters)
        m_params.push_back({p.name, StringToHash(p.name), p.kind, p.defaultValue});
    m_layers.resize(c->layers.size());
    for (size_t l = 0; l < c->layers.size(); ++l) {
        const auto& layer = c->layers[l];
        // A layer starts in its default state, or in its first state if that name matches none; -1
        // marks a layer without states.
        int start = layer.states.empty() ? -1 : 0;
        for (size_t s = 0; s < layer.states.size(); ++s)
            if (layer.states[s].name == layer.defaultState) start = static_cast<int>(s);
        m_layers[l].current = {start, 0, true, FrameNow()};
    }
}

void Animator::OnEnabled() {
    // The state machine starts over each time the animator is enabled, parameters included.
    Restart();
    auto& live = AnimatorSystem::Live();
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
    AnimatorSystem::System().Join();
}

void Animator::OnDisabled() {
    // A handler that disables the animator ends the evaluation it was called from: no further event fires.
    ++m_generation;
    std::erase(AnimatorSystem::Live(), this);
}

void Animator::FrameTick() {
    if (!IsActiveAndEnabled() || !m_controller) return;
    const Time& t = GetTime();
    // Modes other than `Normal` run on unscaled time, so they keep moving when the time scale is
    // 0.
    float dt = m_updateMode == UpdateMode::Normal ? t.deltaTime : t.unscaledDeltaTime;
    Advance(static_cast<double>(dt) * m_speed, true);
}

// Takes the seconds as they are: the animator's own speed is not applied, though each state's
// speed is, and a state started in this very frame moves at once instead of being held at its
// start time.
void Animator::Update(float seconds) {
    if (!m_controller) return;
    Advance(seconds, false);
}

void Animator::Advance(double seconds, bool frame) {
    Ref<Animator> self(this);
    uint64_t gen = m_generation;
    // `self` is tested first, since after a handler has destroyed the animator `m_generation` can
    // no longer be read.
    auto unchanged = [&] { return self && m_generation == gen; };
    for (size_t l = 0; l < m_layers.size(); ++l) {
        AdvancePlay(static_cast<int>(l), m_layers[l].current, seconds, frame);
        // Leaving here also skips the curve pass, so a handler that switches states never sees
        // curves written for the state it left.
        if (!unchanged()) return;
        LayerRun& run = m_layers[l];
        if (run.inTransition) {
            AdvancePlay(static_cast<int>(l), run.next, seconds, frame);
            if (!unchanged()) return;
            LayerRun& r = m_layers[l];
            // Counts the seconds handed in, not scaled by either state's speed; the absolute value
            // lets a fade finish even when the animator runs backwards. With a duration of 0.5 and
            // steps of 0.25, the second step completes the fade, and the next state becomes
            // current with the time it has reached.
            r.transitionElapsed += std::abs(seconds);
            if (r.transitionElapsed >= r.transitionDuration) {
                r.current = r.next;
                r.next = {};
                r.inTransition = false;
            }
        }
    }
    // Curves wait until the events of all layers have fired. Layers are written in order, and
    // within a fading layer the next state's clip comes after the current one's, so the later
    // write stands where both drive the same property.
    for (size_t l = 0; l < m_layers.size(); ++l) {
        const LayerRun& run = m_layers[l];
        if (AnimationClip* clip = ClipOf(static_cast<int>(l), run.current.state))
            anim::ApplyCurves(*clip, Owner(), run.current.time);
        if (run.inTransition)
            if (AnimationClip* clip = ClipOf(static_cast<int>(l), run.next.state))
                anim::ApplyCurves(*clip, Owner(), run.next.time);
    }
}

void Animator::AdvancePlay(int layer, StatePlay& p, double seconds, bool frame) {
    const AnimatorController::State* state = StateOf(layer, p.state);
    if (!state) return;
    // A state started during this frame's earlier phases is evaluated at its start time first.
    double dt = frame && p.startFrame == FrameNow() ? 0 : seconds * state->speed;
    double from = p.time;
    double to = std::max(0.0, from + dt);
    bool includeFrom = p.fresh;
    // Stored before any event fires: a handler may replace the layers `p` lives in, so `p` is not
    // touched after that call.
    p.time = to;
    p.fresh = false;
    // Running backwards moves the time but fires no events.
    if (dt < 0) return;
    AnimationClip* clip = ClipOf(layer, p.state);
    if (!clip) return;
    Ref<Animator> self(this);
    uint64_t gen = m_generation;
    anim::FireEvents(*clip, Owner(), from, to, includeFrom, [&] { return self && m_generation == gen; });
}

// Null for an index of -1 (a layer without states) and for anything out of range. The pointer
// leads into the controller's own list, so it must not be kept across a change of controller.
const AnimatorController::State* Animator::StateOf(int layer, int index) const {
    AnimatorController* c = m_controller.get();
    if (!c || layer < 0 || layer >= static_cast<int>(c->layers.size())) return nullptr;
    const auto& states = c->layers[layer].states;
    return index >= 0 && index < static_cast<int>(states.size()) ? &states[index] : nullptr;
}

// A state without a clip name gives null. A state having been found also proves that the
// controller is set.
AnimationClip* Animator::ClipOf(int layer, int index) const {
    const AnimatorController::State* s = StateOf(layer, index);
    return s && !s->clip.empty() ? m_controller->FindClip(s->clip) : nullptr;
}

AnimatorStateInfo Animator::Info(int layer, const StatePlay& p) const {
    AnimatorStateInfo info;
    const AnimatorController::State* s = StateOf(layer, p.state);
    if (!s) return info;
    info.shortNameHash = StringToHash(s->name);
    info.fullPathHash = StringToHash(m_controller->layers[layer].name + "." + s->name);
    info.speed = s->speed;
    if (AnimationClip* clip = ClipOf(layer, p.state)) {
        info.length = clip->length;
        info.loop = clip->loop;
    }
    // Not wrapped, so the whole part counts finished loops: 3 seconds into a 2-second clip is 1.5.
    // Without a positive length, a state reads 0 until it is first advanced and 1 from then on.
    info.normalizedTime =
        info.length > 0 ? static_cast<float>(p.time / info.length) : (p.fresh ? 0.0f : 1.0f);
    return info;
}

// Counts the layers built by `Restart`, so it is 0 until that has run with a controller set.
int Animator::LayerCount() const {
    return static_cast<int>(m_layers.size());
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    return Info(layer, m_layers[layer].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= LayerCount() || !m_layers[layer].inTransition) return {};
    return Info(layer, m_layers[layer].next);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < LayerCount() && m_layers[layer].inTransition;
}

// `layer` is both input and output: a negative value searches the layers from the first on, and a
// match writes back where it was found. On failure `layer` and `index` keep their values. The hash
// may be of the bare state name or of "Layer.State".
bool Animator::Find(int hash, int& layer, int& index) const {
    AnimatorController* c = m_controller.get();
    if (!c) return false;
    int first = layer < 0 ? 0 : layer, last = layer < 0 ? static_cast<int>(c->layers.size()) - 1 : layer;
    if (layer >= static_cast<int>(c->layers.size())) return false;
    for (int l = first; l <= last; ++l) {
        const auto& L = c->layers[l];
        for (size_t s = 0; s < L.states.size(); ++s)
            if (StringToHash(L.states[s].name) == hash ||
                StringToHash(L.name + "." + L.states[s].name) == hash) {
                layer = l;
                index = static_cast<int>(s);
                return true;
            }
    }
    return false;
}

// A negative layer is refused here instead of searching them all, and the search works on copies.
bool Animator::HasState(int layer, int stateHash) const {
    int l = layer, i = -1;
    return layer >= 0 && Find(stateHash, l, i);
}

void Animator::Switch(int hash, const std::string& label, float duration, int layer, float offset) {
    if (!m_controller) {
        log::Warning("Animator on '" + Owner().Name() + "' has no controller to play '" + label + "'");
        return;
    }
    int index = -1;
    if (!Find(hash, layer, index)) {
        log::Warning("Animator on '" + Owner().Name() + "': state '" + label + "' could not be found");
        return;
    }
    // `Find` has turned `layer` into a real index by now. This relies on `m_layers` having one
    // entry for each controller layer, as `Restart` leaves it.
    LayerRun& run = m_layers[layer];
    // During a fade the current state is on its way out, so asking for it again counts as a real
    // switch.
    bool alreadyCurrent = run.current.state == index && !run.inTransition;
    if (alreadyCurrent && IsDefaultTime(offset)) return;  // keeps playing where it is
    AnimationClip* clip = ClipOf(layer, index);
    double length = clip ? clip->length : 0;
    // The offset is a fraction of the target clip's length: 0.25 of a 2-second clip starts at 0.5
    // seconds. Negative offsets start at 0, as does a state without a clip.
    StatePlay play{index, IsDefaultTime(offset) ? 0.0 : std::max(0.0, static_cast<double>(offset) * length),
                   true, FrameNow()};
    AnimationClip* currentClip = ClipOf(layer, run.current.state);
    // The fade is a fraction of the clip being left: 0.25 with a 2-second clip fades for 0.5
    // seconds. Leaving a state without a clip gives 0 and so an immediate switch.
    double fade = currentClip ? static_cast<double>(duration) * currentClip->length : 0;
    // Raised only once the switch is certain, so a call from a handler that finds no state, or
    // changes nothing, does not cut short the evaluation in progress.
    ++m_generation;
    // Asking for the current state with an explicit time jumps within it instead of fading it into
    // itself.
    if (fade <= 0 || run.current.state < 0 || alreadyCurrent) {
        run.current = play;
        run.next = {};
        run.inTransition = false;
    } else {
        // A cross-fade begun during another one replaces the next state and starts the fade over,
        // while the current state stays as it is.
        run.next = play;
        run.inTransition = true;
        run.transitionDuration = fade;
        run.transitionElapsed = 0;
    }
}

// A duration of 0 makes `Switch` replace the current state at once and drop any fade in progress.
void Animator::Play(std::string_view state, int layer, float t) {
    Switch(StringToHash(state), std::string(state), 0, layer, t);
}
void Animator::Play(int hash, int layer, float t) {
    Switch(hash, HashLabel(hash), 0, layer, t);
}
void Animator::CrossFade(std::string_view state, float d, int layer, float t) {
    Switch(StringToHash(state), std::string(state), d, layer, t);
}
void Animator::CrossFade(int hash, float d, int layer, float t) {
    Switch(hash, HashLabel(hash), d, layer, t);
}

// ---------------------------------------------------------------- parameters

bool Animator::HasParameter(std::string_view name) const {
    for (const Param& p : m_params)
        if (p.name == name) return true;
    return false;
}

bool Animator::HasParameter(int hash) const {
    for (const Param& p : m_params)
        if (p.hash == hash) return true;
    return false;
}

// The kind has to match exactly, with no conversion between, say, Int and Float. The first
// parameter with this hash settles the outcome, so a wrong kind ends the search with null.
Animator::Param* Animator::ParamFor(int hash, std::string_view label, Kind kind, bool warn) const {
    for (Param& p : m_params)
        if (p.hash == hash) {
            if (p.kind == kind) return &p;
            if (warn)
                log::Warning("Animator on '" + Owner().Name() + "': parameter '" + std::string(label) +
                             "' is a " + KindText(p.kind) + ", not a " + KindText(kind));
            return nullptr;
        }
    if (warn)
        log::Warning("Animator on '" + Owner().Name() + "': parameter '" + std::string(label) +
                     "' does not exist");
    return nullptr;
}

void Animator::Set(int hash, std::string_view label, Kind kind, float v) {
    if (Param* p = ParamFor(hash, label, kind, true)) p->value = v;
}

// A missing or mistyped parameter reads as 0, which the typed getters turn into false or 0.
float Animator::Get(int hash, std::string_view label, Kind kind) const {
    Param* p = ParamFor(hash, label, kind, true);
    return p ? p->value : 0.0f;
}

// All kinds share one float per parameter: a Bool is stored as 1 or 0 and reads as true for
// anything but 0.
void Animator::SetBool(std::string_view n, bool v) {
    Set(StringToHash(n), n, Kind::Bool, v ? 1.0f : 0.0f);
}
void Animator::SetBool(int h, bool v) {
    Set(h, HashLabel(h), Kind::Bool, v ? 1.0f : 0.0f);
}
bool Animator::GetBool(std::string_view n) const {
    return Get(StringToHash(n), n, Kind::Bool) != 0;
}
bool Animator::GetBool(int h) const {
    return Get(h, HashLabel(h), Kind::Bool) != 0;
}
void Animator::SetFloat(std::string_view n, float v) {
    Set(StringToHash(n), n, Kind::Float, v);
}
void Animator::SetFloat(int h, float v) {
    Set(h, HashLabel(h), Kind::Float, v);
}
float Animator::GetFloat(std::string_view n) const {
    return Get(StringToHash(n), n, Kind::Float);
}
float Animator::GetFloat(int h) const {
    return Get(h, HashLabel(h), Kind::Float);
}
// Stored as a float, which holds whole numbers exactly up to 16777216 in either direction.
void Animator::SetInteger(std::string_view n, int v) {
    Set(StringToHash(n), n, Kind::Int, static_cast<float>(v));
}
void Animator::SetInteger(int h, int v) {
    Set(h, HashLabel(h), Kind::Int, static_cast<float>(v));
}
int Animator::GetInteger(std::string_view n) const {
    return static_cast<int>(Get(StringToHash(n), n, Kind::Int));
}
int Animator::GetInteger(int h) const {
    return static_cast<int>(Get(h, HashLabel(h), Kind::Int));
}
// Stores 1 and does not itself switch states; `ResetTrigger` stores 0, and `Restart` goes back to
// the controller's default.
void Animator::SetTrigger(std::string_view n) {
    Set(StringToHash(n), n, Kind::Trigger, 1);
}
void Animator::SetTrigger(int h) {
    Set(h, HashLabel(h), Kind::Trigger, 1);
}
void Animator::ResetTrigger(std::string_view n) {
    Set(StringToHash(n), n, Kind::Trigger, 0);
}
void Animator::ResetTrigger(int h) {
    Set(h, HashLabel(h), Kind::Trigger, 0);
}

void Animator::Reflect(FieldVisitor& v) {
    // The visitor works on a copy, so that a newly read controller goes through `Controller`,
    // which gives up an owned one and restarts. Reading back the same controller leaves the
    // running states alone.
    Ref<AnimatorController> c = m_controller;
    v.Field("controller", c);
    v.Field("speed", m_speed);
    v.Field("updateMode", m_updateMode);
    if (v.Reading() && c.get() != m_controller.get()) Controller(c.get());
}

}  // namespace engine
