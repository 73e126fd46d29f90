#pragma once
// The player: the frame loop and the owner of everything that lives for a run (scenes, routines, queued
// messages, time). Exactly one exists at a time; it is driven by a manual clock in tests (Step) and by the
// real clock in the program (RunRealtime). The frame order is written down in docs/engine.md.
//
// The player is the top of the engine core: it implements engine::FrameLoop, the interface through which
// objects, components and scenes tell it about components, routines, delayed calls and destroys, and it is
// the current loop from its construction to the end of its destruction.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/FrameLoop.h"
#include "engine/Routine.h"
#include "engine/Scene.h"

namespace engine {

namespace detail {
struct RoutineState;
enum class Wait : int;
}  // namespace detail
class HookList;

struct Time {
    float deltaTime = 0;  // scaled, clamped to maximumDeltaTime
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    float timeScale = 1;  // 0 stops scaled time; negative values are stored as 0
    double time = 0;      // scaled seconds since the start
    double unscaledTime = 0;
    double fixedTime = 0;
    double realtimeSinceStartup = 0;
    uint64_t frameCount = 0;
    uint64_t fixedStepCount = 0;
    int targetFrameRate = -1;  // -1: the platform's default (60 headless)
    bool inFixedStep = false;
};

// Where the frame loop is within a step; used by waits that depend on it.
enum class Phase {
    Idle,
    Messages,
    Fixed,
    Start,
    Update,
    Routines,
    Animation,
    LateUpdate,
    Draw,
    EndOfFrame,
    Destroy,
    SceneLoad,
};

// Hooks for platform systems that run at fixed points of every frame (HTTP pumping, animation, drawing).
enum class SystemPhase { BeforeUpdate, Animation, Draw };

// The places of the engine's systems within their phase (docs/engine.md, "The frame", lists them): lower runs
// first, systems of one place in the order they were added. A system added without a place runs after all
// of them.
struct SystemOrder {
    // BeforeUpdate (the message phase)
    static constexpr int kHttp = 10;         // web requests advance and complete
    static constexpr int kInput = 20;        // the frame's input begins
    static constexpr int kDrawRecords = 30;  // the last frame's drawing records are cleared
    // Animation
    static constexpr int kTweens = 10;
    static constexpr int kAnimators = 20;
    static constexpr int kLegacyAnimations = 30;
    static constexpr int kDirectors = 40;
    static constexpr int kAudio = 50;
    static constexpr int kVideo = 60;
    // Draw
    static constexpr int kCanvases = 10;       // UI canvases and layout
    static constexpr int kImmediateMode = 20;  // the immediate-mode pass
    static constexpr int kCameras = 30;
    static constexpr int kUiDrawing = 35;   // the UI canvases are drawn over what the cameras drew
    static constexpr int kVisibility = 40;  // renderers learn whether a camera sees them
    static constexpr int kPresent = 50;     // the drawn screen is shown in the window (when one is open)
    // Systems added without a place
    static constexpr int kAdded = 1000;
};

// One system as the player runs it, for tests and profiling views.
struct SystemInfo {
    SystemPhase phase;
    int order;
    std::string name;
};

// A system that every player runs from its creation to its end: registered once per process by the part of
// the engine that owns it (its install; engine/EngineInstall.h), never by the core. `begin` runs when a
// player is made (per-run state is reset there), before anything else can run; `tick` runs once a frame at
// its place. Registering a name again replaces that entry; players made later see the change. Any thread.
void AddStandingSystem(std::string name, SystemPhase phase, int order, std::function<void()> tick,
                       std::function<void()> begin = {});

class Player final : public FrameLoop {
public:
    Player();
    ~Player();  // quits (when running) and destroys everything
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    static Player* Current();
    static Player& Get();  // throws InvalidOperation when there is none

    // ---- start
    // Initialisers that run once before the first scene (while not yet running) and after it has loaded.
    void BeforeFirstScene(std::function<void()> fn);
    void AfterFirstScene(std::function<void()> fn);
    // Runs the before-first-scene initialisers, loads the first scene (by name; the first registered scene
    // when empty), raises scene-loaded for it, sets running, then runs the after-first-scene initialisers.
    void Boot(std::string_view firstScene = {});
    bool Running() const override { return m_running; }
    bool Booted() const { return m_booted; }

    // ---- driving
    // One frame of `dt` seconds (dt must be positive and finite). Returns false once the player has quit.
    bool Step(double dt);
    // Steps until `seconds` have passed (or the player quits); returns the number of frames run.
    uint64_t Run(double seconds, double dt);
    uint64_t RunFrames(uint64_t frames, double dt);
    // Real clock: frames paced to the target frame rate until quit, `maxFrames` (0 = no limit) or
    // `maxSeconds` (0 = no limit). Returns the frames run.
    uint64_t RunRealtime(uint64_t maxFrames, double maxSeconds);

    // ---- application events, raised at the start of the next step
    void Pause(bool paused);
    void Focus(bool focused);
    void Quit();
    void RaiseLowMemory();
    bool QuitRequested() const { return m_quitRequested; }
    bool Quitted() const { return m_quit; }
    Event<> lowMemory;

    // ---- time and scenes
    Time& GetTime() { return m_time; }
    const Time& GetTime() const { return m_time; }
    void TimeScale(float scale) { m_time.timeScale = scale > 0 ? scale : 0; }
    Phase CurrentPhase() const { return m_phase; }
    bool InStep() const { return m_phase != Phase::Idle; }
    uint64_t FrameCount() const override { return m_time.frameCount; }
    SceneManager& Scenes() override { return *m_scenes; }

    // ---- hand-off from any thread
    // Runs fn on the main thread at the message phase of the next frame, in arrival order with messages.
    void Post(std::function<void()> fn);
    // Delivers (object name, method, one text argument) to the components of the active object of that
    // name at the message phase of a later frame; dropped with a warning when the object or method is
    // missing.
    void PostMessage(std::string object, std::string method, std::string argument);

    // ---- platform systems
    // Adds a system at its place in the phase (SystemOrder::kAdded when none is given); the token removes it.
    // A system added or removed while its phase runs takes effect at the next run of the phase.
    uint64_t AddSystem(SystemPhase phase, std::function<void()> fn, std::string name = {});
    uint64_t AddSystem(SystemPhase phase, int order, std::function<void()> fn, std::string name = {});
    void RemoveSystem(uint64_t token);
    // The systems in the order they run.
    std::vector<SystemInfo> Systems() const;
    // Keeps the object until the player is destroyed (per-run state of a service that has no system).
    void HoldForRun(std::shared_ptr<void> object);

    // ---- statistics for tests and profiling views
    size_t LiveRoutineCount() const;
    size_t FrameHookCount() const;

private:
    // The awaitables of routines are defined with the routine state they change (Player.cpp).
    friend struct NextFrame;
    friend struct Seconds;
    friend struct UnscaledSeconds;
    friend struct EndOfFrame;
    friend struct NextFixedStep;
    friend struct Until;
    friend struct AwaitOperation;
    friend class Routine;

    // component bookkeeping (FrameLoop: called by Component / GameObject)
    void ComponentCreated(Component* c) override;
    void ComponentLive(Component* c, bool live) override;
    void ComponentGone(Component* c) override;
    void NoteMissingHook(Component* c) override;
    void DropMissingHooks();

    // routines
    RoutineHandle StartRoutine(Component* owner, Routine routine) override;
    RoutineHandle StartRoutine(Component* owner, Routine routine, detail::RoutineState* parent);
    void StopRoutine(uint64_t id) override;
    void StopRoutinesOf(Component* owner) override;
    void Resume(detail::RoutineState* st);
    void Finish(detail::RoutineState* st, bool failed);
    detail::RoutineState* StateOf(Routine::Handle h);
    // Sets the routine's wait, measured from the current frame.
    detail::RoutineState* BeginWait(Routine::Handle h, detail::Wait wait);

    // scheduled calls
    ScheduleToken Schedule(Component* owner, std::function<void()> fn, float delay, float every) override;
    void CancelScheduled(ScheduleToken token) override;
    void CancelScheduledOf(Component* owner) override;

    // destruction
    void DeferDestroy(Object* o, float delay) override;
    void DestroyPending();

    // the steps
    void ApplyApplicationEvents();
    void DeliverMessages();
    void RunSystems(SystemPhase phase);
    void RunFixedSteps();
    void RunStarts();
    void RunUpdates();
    void RunRoutines();
    void RunScheduled();
    void RunLateUpdates();
    void RunEndOfFrame();
    void DoQuit();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::unique_ptr<SceneManager> m_scenes;
    Time m_time;
    Phase m_phase = Phase::Idle;
    bool m_running = false;
    bool m_booted = false;
    bool m_quitRequested = false;
    bool m_quit = false;
};

// Convenience for the current player's time.
inline const Time& GetTime() {
    return Player::Get().GetTime();
}

// Posts to the current player's main thread from any thread; dropped with a warning when no player runs.
void PostToMainThread(std::function<void()> fn);
void PostEngineMessage(std::string object, std::string method, std::string argument);

}  // namespace engine
