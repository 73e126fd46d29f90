/*
 * Runs a game as a sequence of frames, each a fixed chain of phases that Step drives from message
 * delivery to scene loading. Component hooks, coroutine routines, scheduled calls and systems wait
 * in lists inside Impl, and the phases work through them. User code may change these lists while
 * they are walked, so the walks rely on marks, snapshots and deferred removal. Other threads reach
 * a frame through a locked queue, emptied near its start. Pause, focus, low-memory and quit
 * requests are stored and acted on when the next Step begins.
 */
#include "engine/Player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <unordered_map>

#include "engine/Errors.h"
#include "engine/HookList.h"
#include "engine/Log.h"

namespace engine {

// ================================================================ routine state

namespace detail {

// What a suspended routine is waiting for. RunRoutines polls the time, predicate and operation
// waits; EndOfFrame and FixedStep are resumed by their own phases, and Child by Finish of the
// nested routine.
enum class Wait : int { None, NextFrame, Seconds, Unscaled, EndOfFrame, FixedStep, Until, Child, Operation };

// Bookkeeping for one started routine. It owns the coroutine frame from StartRoutine until Finish
// destroys it; the state itself stays in Impl::routines until RunRoutines sweeps out the done
// ones.
struct RoutineState {
    uint64_t id = 0;
    Routine::Handle handle;
    Component* owner = nullptr;
    Wait wait = Wait::None;
    uint64_t frame = 0;  // frame (or fixed step) the wait is measured from or aims at
    // Compared with scaled time for Wait::Seconds and with unscaled time for Wait::Unscaled.
    double until = 0;
    std::function<bool()> predicate;
    std::shared_ptr<AsyncOperation> op;
    // Parent and child are linked by id, not pointer, so a link to a routine that has ended simply
    // fails its lookup in routineById.
    uint64_t childId = 0;
    uint64_t parentId = 0;
    // Set while the coroutine's code is on the stack. Its frame must not be resumed or destroyed
    // then, so StopRoutine only sets stop and Resume finishes the job.
    bool running = false;
    bool done = false;
    bool stop = false;
    bool failed = false;
};

// Thrown into a routine whose nested routine failed, so that it ends without a second log line.
struct RoutineAborted {};

}  // namespace detail

using detail::RoutineState;
using detail::Wait;

namespace {

std::mutex g_currentMutex;  // guards the current loop for posts from other threads

// One hand-off from Post or PostMessage. A filled fn is a posted call; with an empty fn the three
// strings name an object, a method and its argument.
struct QueueItem {
    std::function<void()> fn;
    std::string object, method, argument;
};

// A delayed or repeating call. An entry with every at or below zero runs once; frame is the frame
// it was scheduled in, which keeps it from running in that same frame.
struct Scheduled {
    uint64_t id;
    Component* owner;
    std::function<void()> fn;
    double due;
    double every;
    uint64_t frame;
    bool cancelled = false;
};

// Held as shared const, so the running phase can keep a system alive after RemoveSystem has taken
// it out of the list.
struct System {
    uint64_t token;
    SystemPhase phase;
    int order;
    std::function<void()> fn;
    std::string name;
};

// Sorted by phase, place, then token (the order added).
bool RunsBefore(const std::shared_ptr<const System>& a, const std::shared_ptr<const System>& b) {
    if (a->phase != b->phase) return a->phase < b->phase;
    if (a->order != b->order) return a->order < b->order;
    return a->token < b->token;
}

// Registered outside any player and copied into each new one: begin runs once during the player's
// construction, tick becomes an ordinary system.
struct StandingSystem {
    std::string name;
    SystemPhase phase;
    int order;
    std::function<void()> tick, begin;
};

struct StandingSystems {
    std::mutex mutex;
    std::vector<StandingSystem> list;  // in registration order
};
// Created on first use, so static initialisers may register systems whatever order they run in,
// and not deleted, so it also stays usable while the program exits.
StandingSystems& Standing() {
    static auto* s = new StandingSystems();
    return *s;
}

}  // namespace

// The list's components as weak handles: a hook run over the snapshot may destroy components met later.
static std::vector<Ref<Component>> LiveSnapshot(const HookList& list) {
    std::vector<Component*> items = list.Items();
    return std::vector<Ref<Component>>(items.begin(), items.end());
}

struct Player::Impl {
    HookList pending{0}, frame{1}, late{2}, fixed{3}, created{4};

    std::vector<std::unique_ptr<RoutineState>> routines;  // start order
    // Holds unfinished routines only; Finish erases the id, which is what turns a later
    // StopRoutine on it into a no-op.
    std::unordered_map<uint64_t, RoutineState*> routineById;
    uint64_t nextRoutineId = 1;
    // Depth of RunRoutines walks in progress; done states are erased only when it returns to zero,
    // so the indices of an outer walk stay valid.
    int routineWalk = 0;

    std::vector<Component*> missing;  // components whose base hook ran during a walk

    std::vector<Scheduled> scheduled;
    uint64_t nextScheduleId = 1;
    int scheduleWalk = 0;

    // Weak references, since an object may be gone by the time its turn comes.
    std::vector<Ref<Object>> destroyNow;
    std::vector<std::pair<Ref<Object>, double>> destroyLater;

    std::mutex queueMutex;
    std::vector<QueueItem> queue;

    std::vector<std::shared_ptr<const System>> systems;  // in run order
    std::vector<std::shared_ptr<const System>> running;  // the phase's systems while it runs
    std::vector<std::shared_ptr<void>> heldForRun;
    uint64_t nextSystem = 1;

    std::vector<std::function<void()>> beforeFirst, afterFirst;

    // Empty means no request. Several calls between two frames collapse into the last value.
    std::optional<bool> pause, focus;
    bool lowMemory = false;

    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool realClock = false;
};

// ================================================================ construction

Player::Player() : m_impl(std::make_unique<Impl>()) {
    {
        // The check and the claim share one lock. When this throws, the destructor does not run,
        // so the existing player's s_current is left alone.
        std::lock_guard lock(g_currentMutex);
        if (s_current) throw InvalidOperation("a Player already exists");
        s_current = this;
    }
    log::SetMainThread(std::this_thread::get_id());
    m_scenes = std::make_unique<SceneManager>(*this);
    std::vector<StandingSystem> standing;
    {
        // Works on a copy so that the lock is not held while begin functions run; one that calls
        // AddStandingSystem would otherwise deadlock on this mutex.
        std::lock_guard lock(Standing().mutex);
        standing = Standing().list;
    }
    for (auto& s : standing) {
        // The start function runs before the system is added, and before the name is moved away
        // below.
        if (s.begin) log::Guard("system start " + s.name, s.begin);
        AddSystem(s.phase, s.order, std::move(s.tick), std::move(s.name));
    }
}

// Quits first if nobody has, so that hooks and routines end while the scenes exist. s_current is
// cleared last: code run by the teardown still finds this player, and PostToMainThread, which
// takes the same mutex, cannot reach it afterwards.
Player::~Player() {
    if (!m_quit) DoQuit();
    m_scenes.reset();
    m_impl->routines.clear();
    std::lock_guard lock(g_currentMutex);
    s_current = nullptr;
}

// The player is the only kind of frame loop (FrameLoop's constructor is the player's alone).
Player* Player::Current() {
    return static_cast<Player*>(s_current);
}

Player& Player::Get() {
    return static_cast<Player&>(FrameLoop::Get());
}

void Player::BeforeFirstScene(std::function<void()> fn) {
    m_impl->beforeFirst.push_back(std::move(fn));
}
void Player::AfterFirstScene(std::function<void()> fn) {
    m_impl->afterFirst.push_back(std::move(fn));
}

// Runs the early initialisers, loads a first scene, then runs the late ones. With no name given,
// build index 0 is loaded if there are any built scenes; otherwise no scene is loaded at all.
void Player::Boot(std::string_view firstScene) {
    if (m_booted) throw InvalidOperation("the player has already booted");
    // Set before the initialisers run, so a Boot call made from one of them is refused instead of
    // starting over.
    m_booted = true;
    for (auto& fn : m_impl->beforeFirst)
        log::Guard("initialiser before the first scene", fn);
    if (m_scenes->BuildCount() > 0 || !firstScene.empty()) {
        int index = firstScene.empty() ? 0 : m_scenes->BuildIndexOf(firstScene);
        if (index < 0) throw ArgumentError("Boot: no scene named '" + std::string(firstScene) + "'");
        m_scenes->Perform({index, LoadMode::Single, false, 0, nullptr});
    }
    m_running = true;
    for (auto& fn : m_impl->afterFirst)
        log::Guard("initialiser after the first scene", fn);
}

// ================================================================ driving

bool Player::Step(double dt) {
    // A player that has quit stays quit: this returns false without touching the clock, which is
    // what ends the Run loops.
    if (m_quit) return false;
    // Written as a negated comparison so that NaN is rejected too, along with zero and negative
    // values.
    if (!(dt > 0) || !std::isfinite(dt))
        throw ArgumentError("Step: the frame time must be a positive finite number");
    if (!m_booted) Boot();
    ApplyApplicationEvents();
    // The events just applied may have included a quit request, and then no part of the frame
    // runs.
    if (m_quit) return false;

    Time& t = m_time;
    t.unscaledDeltaTime = static_cast<float>(dt);
    // The clamp comes before the scale. With dt 0.5, maximumDeltaTime 0.1 and timeScale 2,
    // deltaTime is 0.2 while unscaledTime still advances by 0.5. The clamp also limits how many
    // fixed steps a long frame can trigger.
    t.deltaTime = std::min(static_cast<float>(dt), t.maximumDeltaTime) * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += dt;
    // Counted before any phase runs, so waits and scheduled calls begun in this frame are stamped
    // with its number and compare as not yet due.
    t.frameCount++;
    t.realtimeSinceStartup =
        m_impl->realClock
            ? std::chrono::duration<double>(std::chrono::steady_clock::now() - m_impl->start).count()
            : t.unscaledTime;

    // m_phase is more than a label: EndOfFrame::await_suspend compares it to decide whether this
    // frame's end is still ahead, so the enum's order has to match the order here.
    m_phase = Phase::Messages;
    log::DeliverPending();
    RunSystems(SystemPhase::BeforeUpdate);
    DeliverMessages();
    m_phase = Phase::Fixed;
    RunFixedSteps();
    // Starts come before updates, so a component started here gets its first OnFrame in the same
    // frame, but its first OnFixedStep in a later one.
    m_phase = Phase::Start;
    RunStarts();
    m_phase = Phase::Update;
    RunUpdates();
    m_phase = Phase::Routines;
    RunRoutines();
    RunScheduled();
    m_phase = Phase::Animation;
    RunSystems(SystemPhase::Animation);
    m_phase = Phase::LateUpdate;
    RunLateUpdates();
    m_phase = Phase::Draw;
    RunSystems(SystemPhase::Draw);
    m_phase = Phase::EndOfFrame;
    RunEndOfFrame();
    // Destruction waits until hooks, routines and drawing are done, and comes before scene
    // requests, so objects marked during the frame are gone before a new scene loads.
    m_phase = Phase::Destroy;
    DestroyPending();
    m_phase = Phase::SceneLoad;
    m_scenes->ProcessRequests(t.frameCount);
    m_phase = Phase::Idle;
    return true;
}

uint64_t Player::Run(double seconds, double dt) {
    uint64_t frames = 0;
    double end = m_time.unscaledTime + seconds;
    // The half-frame margin keeps rounding in the summed time from adding or losing a frame. For 1
    // second at dt 0.25, the fourth step starts at 0.75 (0.875 < 1) and a fifth is refused at 1.0
    // (1.125).
    while (m_time.unscaledTime + dt * 0.5 < end && Step(dt))
        ++frames;
    return frames;
}

uint64_t Player::RunFrames(uint64_t n, double dt) {
    uint64_t frames = 0;
    while (frames < n && Step(dt))
        ++frames;
    return frames;
}

// Paces frames by sleeping and feeds Step the measured time. A zero maxFrames or maxSeconds means
// no limit, and the time limit is tested between frames, so the last one may overrun it.
uint64_t Player::RunRealtime(uint64_t maxFrames, double maxSeconds) {
    using clock = std::chrono::steady_clock;
    m_impl->realClock = true;
    auto begin = clock::now();
    auto last = begin;
    uint64_t frames = 0;
    while (!m_quit) {
        if (maxFrames && frames >= maxFrames) break;
        if (maxSeconds > 0 && std::chrono::duration<double>(clock::now() - begin).count() >= maxSeconds)
            break;
        // A target of zero or less falls back to 60. At 50, the next frame is aimed 0.02 seconds
        // after the previous one began.
        int fps = m_time.targetFrameRate > 0 ? m_time.targetFrameRate : 60;
        auto next =
            last + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
        std::this_thread::sleep_until(next);
        auto now = clock::now();
        // The floor keeps dt positive even if the clock shows no progress, because Step throws on
        // zero.
        double dt = std::max(1e-6, std::chrono::duration<double>(now - last).count());
        // Measured from the actual wake-up, not the planned one, so a late frame yields one larger
        // dt and no burst of short frames to catch up.
        last = now;
        if (!Step(dt)) break;
        ++frames;
    }
    return frames;
}

void Player::Pause(bool paused) {
    m_impl->pause = paused;
}
void Player::Focus(bool focused) {
    m_impl->focus = focused;
}
void Player::Quit() {
    m_quitRequested = true;
}
void Player::RaiseLowMemory() {
    m_impl->lowMemory = true;
}

// Delivers in a fixed order: focus, pause, low memory, quit. Each request is cleared before its
// hooks run, so one that a hook makes anew is not lost.
void Player::ApplyApplicationEvents() {
    Impl& im = *m_impl;
    if (im.focus) {
        bool f = *im.focus;
        im.focus.reset();
        // Each component is checked again at its turn, because an earlier hook in this loop may
        // have destroyed or disabled it.
        for (const Ref<Component>& r : LiveSnapshot(im.created))
            if (Component* c = r.get(); c && im.created.Contains(c) && c->IsActiveAndEnabled())
                CallHook(c, "OnFocus", [&] { c->OnFocus(f); });
    }
    if (im.pause) {
        bool p = *im.pause;
        im.pause.reset();
        for (const Ref<Component>& r : LiveSnapshot(im.created))
            if (Component* c = r.get(); c && im.created.Contains(c) && c->IsActiveAndEnabled())
                CallHook(c, "OnPause", [&] { c->OnPause(p); });
    }
    if (im.lowMemory) {
        im.lowMemory = false;
        lowMemory.Invoke();
    }
    if (m_quitRequested) DoQuit();
}

// Ends the run once; later calls return at once. OnQuit hooks go first, in reverse of the created
// list and while the scenes are still loaded, then scenes, pending destroys, routines and
// scheduled calls are dropped. Without a Boot, no OnQuit is sent.
void Player::DoQuit() {
    if (m_quit) return;
    Impl& im = *m_impl;
    if (m_booted) {
        auto all = LiveSnapshot(im.created);
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            Component* c = it->get();
            if (c && im.created.Contains(c) && !c->m_destroying) CallHook(c, "OnQuit", [&] { c->OnQuit(); });
        }
    }
    m_running = false;
    // Set before unloading, so a DoQuit reached again from the teardown returns immediately.
    m_quit = true;
    m_quitRequested = true;
    m_scenes->UnloadEverything();
    im.destroyNow.clear();
    im.destroyLater.clear();
    for (auto& st : im.routines)
        if (!st->done) Finish(st.get(), false);
    im.scheduled.clear();
}

// ================================================================ hand-off

void Player::Post(std::function<void()> fn) {
    std::lock_guard lock(m_impl->queueMutex);
    m_impl->queue.push_back({std::move(fn), {}, {}, {}});
}

void Player::PostMessage(std::string object, std::string method, std::string argument) {
    std::lock_guard lock(m_impl->queueMutex);
    m_impl->queue.push_back({nullptr, std::move(object), std::move(method), std::move(argument)});
}

void PostToMainThread(std::function<void()> fn) {
    // The lock is held across the Post as well. The destructor needs it to clear s_current, so the
    // player cannot go away between the lookup and the push.
    std::lock_guard lock(g_currentMutex);
    Player* player = Player::Current();
    if (!player) {
        log::Warning("PostToMainThread: no player runs; the call is dropped");
        return;
    }
    player->Post(std::move(fn));
}

void PostEngineMessage(std::string object, std::string method, std::string argument) {
    std::lock_guard lock(g_currentMutex);
    Player* player = Player::Current();
    if (!player) {
        log::Warning("engine message '" + method + "' to '" + object + "' dropped: no player runs");
        return;
    }
    player->PostMessage(std::move(object), std::move(method), std::move(argument));
}

// Runs the queued posts and named messages in the order they arrived. A named message goes to the
// first active object with that name in scene search order; if there is none, or it lacks the
// method, a warning is logged and the message dropped.
void Player::DeliverMessages() {
    std::vector<QueueItem> items;
    {
        std::lock_guard lock(m_impl->queueMutex);
        // Taking the whole queue at once lets the calls run without the lock; anything they post
        // goes into the emptied queue and waits for the next frame.
        items.swap(m_impl->queue);
    }
    for (QueueItem& it : items) {
        if (it.fn) {
            log::Guard("main-thread post", it.fn);
            continue;
        }
        GameObject* target = nullptr;
        for (Scene* s : m_scenes->SearchOrder()) {
            for (GameObject* root : s->Roots()) {
                root->Visit([&](GameObject* o) {
                    // Testing target first keeps a later object of the same name from replacing
                    // the first match.
                    if (target || !o->ActiveInHierarchy()) return false;
                    if (o->Name() == it.object) target = o;
                    return !target;
                });
                if (target) break;
            }
            if (target) break;
        }
        if (!target) {
            log::Warning("engine message '" + it.method + "' dropped: no active object named '" + it.object +
                         "'");
        } else if (!target->SendMessage(it.method, it.argument)) {
            log::Warning("engine message '" + it.method + "' dropped: '" + it.object +
                         "' has no such method");
        }
    }
}

void AddStandingSystem(std::string name, SystemPhase phase, int order, std::function<void()> tick,
                       std::function<void()> begin) {
    std::lock_guard lock(Standing().mutex);
    auto& list = Standing().list;
    StandingSystem entry{std::move(name), phase, order, std::move(tick), std::move(begin)};
    // Registering a name again replaces the entry in place, so it keeps its position in the list.
    // A player already made has its own copy and is not affected.
    for (auto& s : list)
        if (s.name == entry.name) {
            s = std::move(entry);
            return;
        }
    list.push_back(std::move(entry));
}

uint64_t Player::AddSystem(SystemPhase phase, std::function<void()> fn, std::string name) {
    return AddSystem(phase, SystemOrder::kAdded, std::move(fn), std::move(name));
}

uint64_t Player::AddSystem(SystemPhase phase, int order, std::function<void()> fn, std::string name) {
    uint64_t t = m_impl->nextSystem++;
    auto system = std::make_shared<const System>(System{t, phase, order, std::move(fn), std::move(name)});
    auto& list = m_impl->systems;
    // Inserting at the upper bound keeps the list in run order without a sort. Tokens only grow,
    // so a new system lands after those with the same phase and order.
    list.insert(std::upper_bound(list.begin(), list.end(), system, RunsBefore), std::move(system));
    return t;
}

void Player::RemoveSystem(uint64_t token) {
    std::erase_if(m_impl->systems, [token](const auto& s) { return s->token == token; });
}

std::vector<SystemInfo> Player::Systems() const {
    std::vector<SystemInfo> out;
    out.reserve(m_impl->systems.size());
    for (const auto& s : m_impl->systems)
        out.push_back({s->phase, s->order, s->name});
    return out;
}

void Player::HoldForRun(std::shared_ptr<void> object) {
    m_impl->heldForRun.push_back(std::move(object));
}

// A system removed during the phase still runs this time, since the copied pointers keep it alive;
// one added during it first runs when the phase next comes round.
void Player::RunSystems(SystemPhase phase) {
    // The phase's systems as they stand when it begins: a system may add or remove systems.
    auto& running = m_impl->running;
    running.clear();
    for (const auto& s : m_impl->systems)
        if (s->phase == phase) running.push_back(s);
    for (size_t i = 0; i < running.size(); ++i) {
        const System& s = *running[i];
        if (s.fn)
            log::Guard(s.name.empty() ? std::string_view("platform system") : std::string_view(s.name), s.fn);
    }
    running.clear();
}

// ================================================================ component bookkeeping

void Player::ComponentCreated(Component* c) {
    m_impl->created.Add(c);
}

// Sorts a component into the lists that match its state. Not yet started, it goes to pending
// alone; RunStarts calls this again once it has started, which moves it to the hook lists. Hooks
// flagged in m_missing are left out, so they cost nothing per frame.
void Player::ComponentLive(Component* c, bool live) {
    Impl& im = *m_impl;
    if (live) {
        if (!c->m_started) {
            im.pending.Add(c);
            return;
        }
        if (!(c->m_missing & Component::kFrameHook)) im.frame.Add(c);
        if (!(c->m_missing & Component::kLateHook)) im.late.Add(c);
        if (!(c->m_missing & Component::kFixedHook)) im.fixed.Add(c);
    } else {
        im.pending.Remove(c);
        im.frame.Remove(c);
        im.late.Remove(c);
        im.fixed.Remove(c);
    }
}

void Player::NoteMissingHook(Component* c) {
    m_impl->missing.push_back(c);
}

// Called after a hook walk has ended, so that the lists are not shortened by it during the walk. A
// flag stays set in m_missing, which keeps ComponentLive from adding the component again.
void Player::DropMissingHooks() {
    Impl& im = *m_impl;
    for (Component* c : im.missing) {
        if (c->m_missing & Component::kFrameHook) im.frame.Remove(c);
        if (c->m_missing & Component::kLateHook) im.late.Remove(c);
        if (c->m_missing & Component::kFixedHook) im.fixed.Remove(c);
    }
    im.missing.clear();
}

void Player::ComponentGone(Component* c) {
    Impl& im = *m_impl;
    // The missing list holds raw pointers, so a component has to leave it before it dies or
    // DropMissingHooks would read freed memory.
    if (!im.missing.empty()) std::erase(im.missing, c);
    im.pending.Remove(c);
    im.frame.Remove(c);
    im.late.Remove(c);
    im.fixed.Remove(c);
    im.created.Remove(c);
}

size_t Player::FrameHookCount() const {
    return m_impl->frame.Size();
}

// ================================================================ the hook phases

void Player::RunStarts() {
    Impl& im = *m_impl;
    if (im.pending.Size() == 0) return;
    im.pending.Walk([&](Component* c) {
        // Removed whether or not it starts now. An inactive component comes back to pending
        // through ComponentLive when it goes live again.
        im.pending.Remove(c);
        if (!c->IsActiveAndEnabled() || c->m_started) return true;
        // Set before the hook, so that a component switched off and on inside OnFirstFrame is
        // treated as started and does not get the hook twice.
        c->m_started = true;
        Ref<Component> self(c);
        if (!(c->m_missing & Component::kFirstFrameHook))
            CallHook(c, "OnFirstFrame", [&] { c->OnFirstFrame(); });
        // The hook may have destroyed or disabled the component, so the weak reference is tested
        // before c is touched.
        if (self && c->m_live) ComponentLive(c, true);
        return true;
    });
}

void Player::RunUpdates() {
    m_impl->frame.WalkHook([](Component* c) { CallHook(c, "OnFrame", [c] { c->OnFrame(); }); });
    DropMissingHooks();
}

void Player::RunLateUpdates() {
    m_impl->late.WalkHook([](Component* c) { CallHook(c, "OnLateFrame", [c] { c->OnLateFrame(); }); });
    DropMissingHooks();
}

// Runs as many fixed steps as scaled time has room for and carries the rest over. With
// fixedDeltaTime 0.02, fixedTime 0 and time 0.05, two steps run (0.02 and 0.04) and 0.01 remains
// for the next frame.
void Player::RunFixedSteps() {
    Time& t = m_time;
    // A step of zero would never advance fixedTime and the loop below would not end.
    if (!(t.fixedDeltaTime > 0)) return;
    // The small tolerance lets a step run on time when rounding puts the sum just above the
    // current time.
    while (t.fixedTime + t.fixedDeltaTime <= t.time + 1e-9) {
        t.fixedTime += t.fixedDeltaTime;
        t.fixedStepCount++;
        t.inFixedStep = true;
        m_impl->fixed.WalkHook([](Component* c) { CallHook(c, "OnFixedStep", [c] { c->OnFixedStep(); }); });
        DropMissingHooks();
        t.inFixedStep = false;
        auto& rs = m_impl->routines;
        // The count is fixed up front, so routines started by the ones resumed here are not
        // visited in this pass. A push may move the vector, so it is indexed afresh each turn; the
        // states themselves stay put.
        const size_t n = rs.size();
        for (size_t i = 0; i < n; ++i) {
            RoutineState* st = rs[i].get();
            if (!st->done && !st->running && st->wait == Wait::FixedStep && t.fixedStepCount >= st->frame)
                Resume(st);
        }
    }
}

// ================================================================ routines

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (m_handle) m_handle.destroy();
        // The source gives up its handle, so exactly one Routine destroys the frame.
        m_handle = o.m_handle;
        o.m_handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

RoutineHandle Player::StartRoutine(Component* owner, Routine routine) {
    return StartRoutine(owner, std::move(routine), nullptr);
}

// Takes over the coroutine and runs its first segment before returning, so a routine that never
// waits is already finished when the caller gets the handle. An owner that is not active in a
// scene gives an error and an empty handle, and the unused coroutine is destroyed with the
// parameter.
RoutineHandle Player::StartRoutine(Component* owner, Routine routine, RoutineState* parent) {
    if (!owner || owner->m_destroying || !owner->m_owner || !owner->m_owner->InScene() ||
        !owner->m_owner->ActiveInHierarchy()) {
        log::Error("Routine could not start: the object '" + (owner ? owner->Name() : std::string()) +
                   "' is inactive or being destroyed");
        return {};
    }
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto st = std::make_unique<RoutineState>();
    st->id = m_impl->nextRoutineId++;
    st->handle = h;
    st->owner = owner;
    if (parent) st->parentId = parent->id;
    // Must be set before Resume, because the first co_await finds its state through the promise.
    h.promise().state = st.get();
    RoutineState* raw = st.get();
    m_impl->routines.push_back(std::move(st));
    m_impl->routineById[raw->id] = raw;
    owner->m_routineCount++;
    // The id is copied into the handle before running, as the routine may finish inside Resume.
    RoutineHandle handle{raw->id};
    Resume(raw);
    return handle;
}

// Runs the routine to its next wait or its end. The wait is cleared first and the awaiter sets a
// new one. done() and the promise are read after resume returns, so the coroutine must stay
// suspended at its end and not free itself.
void Player::Resume(RoutineState* st) {
    st->wait = Wait::None;
    st->running = true;
    st->handle.resume();
    st->running = false;
    if (st->handle.done()) {
        bool failed = false;
        if (std::exception_ptr err = st->handle.promise().error) {
            failed = true;
            try {
                std::rethrow_exception(err);
            } catch (const detail::RoutineAborted&) {
            } catch (const std::exception& e) {
                log::Exception(st->owner->TypeName() + " routine: " + e.what());
            } catch (...) {
                log::Exception(st->owner->TypeName() + " routine: unknown exception");
            }
        }
        Finish(st, failed);
    } else if (st->stop) {
        Finish(st, false);
    }
}

// Ends a routine once: destroys its frame, stops a nested routine it was waiting for, then tells
// its parent. A normal end or a stop resumes the parent, while a failure ends the parent as failed
// too, and so on up the chain.
void Player::Finish(RoutineState* st, bool failed) {
    if (st->done) return;
    // Marked before the frame is destroyed, since destructors of the routine's locals may call
    // back into here.
    st->done = true;
    st->failed = failed;
    st->handle.destroy();
    st->handle = {};
    st->predicate = nullptr;
    st->op.reset();
    if (st->owner) st->owner->m_routineCount--;
    // Has to come before the child is stopped: the child's own Finish looks up its parent by this
    // id and must not find a routine whose frame is gone.
    m_impl->routineById.erase(st->id);
    if (st->childId) {
        uint64_t child = st->childId;
        st->childId = 0;
        StopRoutine(child);
    }
    if (st->parentId) {
        auto it = m_impl->routineById.find(st->parentId);
        if (it != m_impl->routineById.end()) {
            RoutineState* parent = it->second;
            // True only for a parent really suspended on this child. If the child ended in its
            // first segment, the parent is still inside await_suspend with no wait set, and that
            // function handles the result.
            if (parent->wait == Wait::Child && parent->childId == st->id) {
                parent->childId = 0;
                if (failed)
                    Finish(parent, true);
                else
                    Resume(parent);
            }
        }
    }
}

void Player::StopRoutine(uint64_t id) {
    auto it = m_impl->routineById.find(id);
    if (it == m_impl->routineById.end()) return;
    RoutineState* st = it->second;
    if (st->running) {
        st->stop = true;
        return;
    }
    Finish(st, false);
}

// Ids are collected first, because stopping one routine can end or start others. A parent precedes
// its nested routines in start order, so it is stopped before a child's end could resume it; ids
// ended along the way are ignored.
void Player::StopRoutinesOf(Component* owner) {
    if (!owner->m_routineCount) return;
    std::vector<uint64_t> ids;
    for (auto& st : m_impl->routines)
        if (!st->done && st->owner == owner) ids.push_back(st->id);
    for (uint64_t id : ids)
        StopRoutine(id);
}

size_t Player::LiveRoutineCount() const {
    return m_impl->routineById.size();
}

RoutineState* Player::StateOf(Routine::Handle h) {
    // The promise gets its state in StartRoutine, so null here means the coroutine was driven some
    // other way.
    RoutineState* st = h.promise().state;
    if (!st) throw InvalidOperation("a routine must be started with StartRoutine before it can wait");
    return st;
}

// Records the wait and stamps it with the current frame. The end-of-frame and fixed-step awaiters
// then overwrite that stamp with the count they aim at.
RoutineState* Player::BeginWait(Routine::Handle h, Wait wait) {
    RoutineState* st = StateOf(h);
    st->wait = wait;
    st->frame = m_time.frameCount;
    return st;
}

// Polls each waiting routine in start order, then removes finished ones. The frame stamp makes
// time waits last at least one frame, so waiting zero seconds still resumes in the next frame, not
// this one.
void Player::RunRoutines() {
    Impl& im = *m_impl;
    if (im.routines.empty()) return;
    const Time& t = m_time;
    ++im.routineWalk;
    const size_t n = im.routines.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* st = im.routines[i].get();
        if (st->done || st->running) continue;
        bool ready = false;
        switch (st->wait) {
            case Wait::NextFrame:
                ready = t.frameCount > st->frame;
                break;
            case Wait::Seconds:
                // For example, 0.5 seconds begun at time 10.0 with frames of 0.2 is still short at
                // 10.2 and 10.4 and resumes at 10.6, not exactly at 10.5.
                ready = t.frameCount > st->frame && t.time >= st->until;
                break;
            case Wait::Unscaled:
                ready = t.frameCount > st->frame && t.unscaledTime >= st->until;
                break;
            case Wait::Operation:
                ready = !st->op || st->op->IsDone();
                break;
            case Wait::Until:
                if (t.frameCount > st->frame) {
                    try {
                        ready = st->predicate();
                    } catch (const std::exception& e) {
                        log::Exception(st->owner->TypeName() + " routine condition: " + e.what());
                        // A condition that throws ends the routine as failed, which also ends a
                        // parent waiting on it.
                        Finish(st, true);
                        continue;
                    }
                }
                break;
            default:
                break;
        }
        if (ready) Resume(st);
    }
    if (--im.routineWalk == 0)
        std::erase_if(im.routines, [](const std::unique_ptr<RoutineState>& s) { return s->done; });
}

void Player::RunEndOfFrame() {
    auto& rs = m_impl->routines;
    const size_t n = rs.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* st = rs[i].get();
        if (!st->done && !st->running && st->wait == Wait::EndOfFrame && m_time.frameCount >= st->frame)
            Resume(st);
    }
}

// Starts a nested routine for the same owner and runs its first segment here. Returning false lets
// the parent continue without suspending; returning true leaves it waiting until the child's
// Finish resumes or ends it.
bool Routine::await_suspend(Handle parent) {
    Player& p = Player::Get();
    RoutineState* pst = p.StateOf(parent);
    Handle child = Release();
    if (!child) return false;
    Routine owned(child);
    RoutineHandle h = p.StartRoutine(pst->owner, std::move(owned), pst);
    auto it = p.m_impl->routineById.find(h.id);
    if (it == p.m_impl->routineById.end()) {
        // Finished (or failed) inside its first segment: the parent goes on at once, or ends with it.
        bool failed = false;
        // The finished child has left the id map, but its state stays in the list until the
        // RunRoutines sweep, so the outcome can still be read.
        for (auto& st : p.m_impl->routines)
            if (st->id == h.id) failed = st->failed;
        // An empty handle means the child was refused at the start, which counts as a failure.
        if (!h) failed = true;
        m_childFailed = failed;
        return false;
    }
    pst->wait = Wait::Child;
    pst->childId = h.id;
    return true;
}

// Throws into the parent when the child failed within its first segment. A child that fails later
// ends the parent through Finish, without passing here.
void Routine::await_resume() {
    if (m_childFailed) throw detail::RoutineAborted{};
}

void NextFrame::await_suspend(Routine::Handle h) {
    Player::Get().BeginWait(h, Wait::NextFrame);
}

void Seconds::await_suspend(Routine::Handle h) {
    Player& p = Player::Get();
    p.BeginWait(h, Wait::Seconds)->until = p.m_time.time + seconds;
}

void UnscaledSeconds::await_suspend(Routine::Handle h) {
    Player& p = Player::Get();
    p.BeginWait(h, Wait::Unscaled)->until = p.m_time.unscaledTime + seconds;
}

void EndOfFrame::await_suspend(Routine::Handle h) {
    Player& p = Player::Get();
    // Begun in frame 7 during the update phase, the wait ends in frame 7; begun in the
    // end-of-frame phase or after it, it ends in frame 8.
    bool thisFrame = p.InStep() && p.m_phase < Phase::EndOfFrame;
    p.BeginWait(h, Wait::EndOfFrame)->frame = p.m_time.frameCount + (thisFrame ? 0 : 1);
}

void NextFixedStep::await_suspend(Routine::Handle h) {
    Player& p = Player::Get();
    // Counted in fixed steps, not frames: begun at step 40 it resumes after the hooks of step 41,
    // however many frames pass before that.
    p.BeginWait(h, Wait::FixedStep)->frame = p.m_time.fixedStepCount + 1;
}

void Until::await_suspend(Routine::Handle h) {
    Player::Get().BeginWait(h, Wait::Until)->predicate = std::move(predicate);
}

bool AwaitOperation::await_ready() const noexcept {
    // A missing or finished operation does not suspend the routine at all.
    return !op || op->IsDone();
}

void AwaitOperation::await_suspend(Routine::Handle h) {
    Player::Get().BeginWait(h, Wait::Operation)->op = op;
}

AwaitOperation operator co_await(std::shared_ptr<AsyncOperation> op) {
    return AwaitOperation{std::move(op)};
}

// ================================================================ scheduled calls

ScheduleToken Player::Schedule(Component* owner, std::function<void()> fn, float delay, float every) {
    uint64_t id = m_impl->nextScheduleId++;
    m_impl->scheduled.push_back(
        {id, owner, std::move(fn), m_time.time + std::max(0.0f, delay), every, m_time.frameCount});
    owner->m_scheduleCount++;
    return id;
}

void Player::CancelScheduled(ScheduleToken token) {
    for (auto& s : m_impl->scheduled)
        if (s.id == token && !s.cancelled) {
            // Marked, not erased, because a scheduled call may cancel others while RunScheduled is
            // indexing the list. The flag also keeps the owner's count from dropping twice.
            s.cancelled = true;
            s.owner->m_scheduleCount--;
        }
}

void Player::CancelScheduledOf(Component* owner) {
    if (!owner->m_scheduleCount) return;
    for (auto& s : m_impl->scheduled)
        if (s.owner == owner && !s.cancelled) {
            s.cancelled = true;
            s.owner->m_scheduleCount--;
        }
}

// Runs due calls in the order they were scheduled, each at most once per frame. Calls added
// meanwhile lie beyond the fixed count and wait for a later frame.
void Player::RunScheduled() {
    Impl& im = *m_impl;
    if (im.scheduled.empty()) return;
    const size_t n = im.scheduled.size();
    for (size_t i = 0; i < n; ++i) {
        Scheduled& s = im.scheduled[i];
        if (s.cancelled || m_time.frameCount <= s.frame || m_time.time < s.due) continue;
        // Called through a local, since the entry may move if the call schedules more. A repeating
        // call needs a copy to keep its function; a one-off can give it up.
        std::function<void()> fn = s.every > 0 ? s.fn : std::move(s.fn);
        Component* owner = s.owner;
        if (s.every > 0) {
            // Advances from the planned time, not the current one, so the rhythm does not drift:
            // with every 0.5, a call due at 1.0 but run at 1.3 is next due at 1.5.
            s.due += s.every;
        } else {
            // Retired before it runs, so a call that cancels its own token does not lower the
            // owner's count again.
            s.cancelled = true;
            owner->m_scheduleCount--;
        }
        CallHook(owner, "scheduled call", fn);
        // The vector may have grown inside the call; `s` is not used past this point.
    }
    std::erase_if(im.scheduled, [](const Scheduled& s) { return s.cancelled; });
}

// ================================================================ deferred destruction

void Player::DeferDestroy(Object* o, float delay) {
    if (delay > 0) {
        m_impl->destroyLater.emplace_back(Ref<Object>(o), m_time.time + delay);
        return;
    }
    o->m_destroyRequested = true;
    m_impl->destroyNow.emplace_back(o);
}

void Player::DestroyPending() {
    Impl& im = *m_impl;
    if (!im.destroyLater.empty()) {
        for (auto& [ref, due] : im.destroyLater)
            if (ref && m_time.time >= due) {
                ref->m_destroyRequested = true;
                im.destroyNow.push_back(ref);
                // The emptied reference marks the entry for the erase below, which also drops
                // objects that were destroyed in some other way before their time came.
                ref.Reset();
            }
        std::erase_if(im.destroyLater, [](const auto& p) { return !p.first; });
    }
    // Destroys asked for by destroy hooks of this phase are carried out in this phase too.
    for (int round = 0; round < 16 && !im.destroyNow.empty(); ++round) {
        // The batch is moved out because destroy hooks append to destroyNow while it is worked
        // through. An object already gone, perhaps through an earlier entry, gives null and is
        // skipped.
        auto batch = std::move(im.destroyNow);
        im.destroyNow.clear();
        for (auto& ref : batch)
            if (Object* o = ref.get()) DestroyImmediate(o);
    }
}

}  // namespace engine
