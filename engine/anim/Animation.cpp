/*
 * Plays named clips on one object: each enabled player sits in a shared list, and a frame system
 * ticks that list in the Animation phase. A tick moves each playing state's time on, fires the
 * events passed over, then writes the curves at the new time. Event handlers may play, stop, add
 * or remove clips in the middle of a tick, so calls that change what plays raise `m_generation`,
 * and the tick compares it to see whether its work still stands. Replaced and removed states wait
 * in `m_retired` until a pass is over.
 */
#include "engine/anim/Animation.h"

#include "engine/Errors.h"
#include "engine/Fields.h"
#include "engine/FrameSystem.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/anim/ClipSampling.h"

namespace engine {

struct LegacyAnimationSystem {
    // Never deleted, so that a destructor running late in shutdown can still erase itself from the
    // list.
    static std::vector<Animation*>& Live() {
        static auto* live = new std::vector<Animation*>();
        return *live;
    }
    static FrameSystem& System() {
        static auto* s = new FrameSystem("legacy animations", SystemPhase::Animation,
                                         SystemOrder::kLegacyAnimations, Tick, [] { Live().clear(); });
        return *s;
    }
    static void Tick() {
        // Handlers may enable, disable or destroy players during the pass, which changes the list;
        // the copy keeps the loop valid, and a player destroyed meanwhile tests false.
        std::vector<Ref<Animation>> snapshot(Live().begin(), Live().end());
        for (const Ref<Animation>& a : snapshot)
            if (a) log::Guard("Animation", [&] { a->FrameTick(); });
    }
};

namespace {
uint64_t FrameNow() {
    Player* p = Player::Current();
    return p ? p->GetTime().frameCount : 0;
}
}  // namespace

Animation::~Animation() {
    std::erase(LegacyAnimationSystem::Live(), this);
}

Animation::Entry* Animation::Find(std::string_view name) {
    for (auto& e : m_states)
        if (e->state.name == name) return e.get();
    return nullptr;
}

const Animation::Entry* Animation::Find(std::string_view name) const {
    return const_cast<Animation*>(this)->Find(name);
}

void Animation::AddClip(AnimationClip* c, std::string name) {
    if (!c) throw ArgumentError("Animation.AddClip: no clip");
    ++m_generation;
    auto e = std::make_unique<Entry>();
    e->state.name = std::move(name);
    e->state.clip = c;
    // The new state takes the old one's slot, which keeps the order in which curves are written.
    // The old state is retired, not freed, since a handler of its clip may be the caller.
    for (auto& old : m_states)
        if (old->state.name == e->state.name) {
            std::swap(old, e);
            m_retired.push_back(std::move(e));
            return;
        }
    m_states.push_back(std::move(e));
}

void Animation::AddClip(std::unique_ptr<AnimationClip> c, std::string name) {
    if (!c) throw ArgumentError("Animation.AddClip: no clip");
    AnimationClip* raw = c.get();
    // The name is passed as a copy because it is needed again to find the new entry and hand it
    // the clip.
    AddClip(raw, name);
    Find(name)->owned = std::move(c);
}

void Animation::RemoveClip(std::string_view name) {
    for (auto it = m_states.begin(); it != m_states.end(); ++it)
        if ((*it)->state.name == name) {
            ++m_generation;
            m_retired.push_back(std::move(*it));
            m_states.erase(it);
            return;
        }
}

AnimationClip* Animation::GetClip(std::string_view name) const {
    const Entry* e = Find(name);
    return e ? e->state.clip.get() : nullptr;
}

// The state has a stable address while other clips come and go, but once its own clip is replaced
// or removed it lasts only until a tick clears the retired entries.
AnimationState* Animation::State(std::string_view name) {
    Entry* e = Find(name);
    return e ? &e->state : nullptr;
}

// `fresh` lets the first tick include events placed exactly at the start time, and `startFrame`
// holds that tick at time 0 if it falls in the same frame. Started in frame 10 before the
// Animation phase, a clip shows its pose at 0 in frame 10 and moves on by a full step in frame 11.
void Animation::Start(Entry& e) {
    ++m_generation;
    e.state.time = 0;
    e.state.playing = true;
    e.fresh = true;
    e.startFrame = FrameNow();
}

bool Animation::Play() {
    if (!clip) {
        log::Warning("Animation on '" + Owner().Name() + "' has no default clip to play");
        return false;
    }
    // If a state of that name exists already, it is the one played, even when it holds a different
    // clip.
    if (!Find(clip->Name())) AddClip(clip.get(), clip->Name());
    return Play(clip->Name());
}

bool Animation::Play(std::string_view name) {
    Entry* e = Find(name);
    if (!e) {
        log::Warning("Animation on '" + Owner().Name() + "': no clip named '" + std::string(name) +
                     "' to play");
        return false;
    }
    for (auto& other : m_states)
        if (other.get() != e) {
            other->state.playing = false;
            other->state.time = 0;
        }
    Start(*e);
    return true;
}

void Animation::Blend(std::string_view name, float targetWeight, float) {
    Entry* e = Find(name);
    if (!e) {
        log::Warning("Animation on '" + Owner().Name() + "': no clip named '" + std::string(name) +
                     "' to blend");
        return;
    }
    e->state.weight = targetWeight;
    if (!e->state.playing) Start(*e);
}

void Animation::Stop() {
    ++m_generation;
    for (auto& e : m_states) {
        e->state.playing = false;
        e->state.time = 0;
    }
}

void Animation::Stop(std::string_view name) {
    if (Entry* e = Find(name)) {
        ++m_generation;
        e->state.playing = false;
        e->state.time = 0;
    }
}

bool Animation::IsPlaying() const {
    for (const auto& e : m_states)
        if (e->state.playing) return true;
    return false;
}

bool Animation::IsPlaying(std::string_view name) const {
    const Entry* e = Find(name);
    return e && e->state.playing;
}

void Animation::OnEnabled() {
    auto& live = LegacyAnimationSystem::Live();
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
    LegacyAnimationSystem::System().Join();
    if (playAutomatically && clip) Play();
}

// Playing flags and times are left alone, so without an automatic default clip the states carry on
// from where they were on the next enable.
void Animation::OnDisabled() {
    std::erase(LegacyAnimationSystem::Live(), this);
}

void Animation::FrameTick() {
    if (!IsActiveAndEnabled()) return;
    Ref<Animation> self(this);
    const double dt = GetTime().deltaTime;
    // Names are collected instead of pointers, since a handler may drop entries; each is looked up
    // and tested again at its turn.
    std::vector<std::string> playing;
    for (const auto& e : m_states)
        if (e->state.playing) playing.push_back(e->state.name);
    for (const std::string& name : playing) {
        Entry* e = Find(name);
        if (!e || !e->state.playing || !e->state.clip) continue;
        AnimationClip& c = *e->state.clip;
        double step = e->startFrame == FrameNow() ? 0 : dt * e->state.speed;
        // A negative speed runs time back to 0 at most and fires no events: from 0.1 with a step
        // of -0.15, `to` is 0 and not -0.05.
        double from = e->state.time, to = std::max(0.0, from + step);
        bool includeFrom = e->fresh;
        e->fresh = false;
        e->state.time = to;
        uint64_t gen = m_generation;
        if (step >= 0)
            anim::FireEvents(c, Owner(), from, to, includeFrom, [&] { return self && m_generation == gen; });
        // A handler may have destroyed this component, so this test must come before
        // `m_generation` or another member is read.
        if (!self) return;
        if (m_generation != gen)
            continue;  // a handler changed what plays; its own state is left as it made it
        anim::ApplyCurves(c, Owner(), to);
        // Tested after the curves are written, so the final pose is applied before the stop. With
        // a length of 1.0, going from 0.98 by 0.05 writes the curves for 1.03, then rewinds. A
        // looping clip's time keeps growing past its length.
        if (!c.loop && to >= c.length) {
            e->state.playing = false;
            e->state.time = 0;
        }
    }
    m_retired.clear();
}

void Animation::Reflect(FieldVisitor& v) {
    v.Field("clip", clip);
    v.Field("playAutomatically", playAutomatically);
    std::vector<Ref<AnimationClip>> clips;
    for (const auto& e : m_states)
        clips.push_back(e->state.clip);
    v.Field("clips", clips);
    if (v.Reading()) {
        // States are rebuilt under their clips' own names, with default speed and weight and none
        // of them playing.
        m_states.clear();
        for (const auto& c : clips)
            if (c) AddClip(c.get(), c->Name());
    }
}

}  // namespace engine
