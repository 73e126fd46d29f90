#pragma once
// What engine objects, components and scenes ask of the frame loop that runs them: the frame's component
// lists, routines, delayed calls, deferred destroys, whether frames run, the frame count and the scenes.
//
// The player (engine/Player.h) is the one implementation (the constructor is its alone, so the current loop
// is always a player) and makes itself the current loop for its lifetime. The units of the core below the
// player (objects, components, scene objects, scenes) reach it only through this interface, so that none of
// them includes the player and the core's includes point one way, from the player down. The bookkeeping calls
// are private: only the parts of the core that keep the frame's lists up to date make them.
#include <cstdint>
#include <functional>

#include "engine/Routine.h"

namespace engine {

class Object;
class Component;
class GameObject;
class SceneManager;

class FrameLoop {
public:
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // The loop that runs now, null when there is none.
    static FrameLoop* Current() { return s_current; }
    // The same; throws InvalidOperation when there is none.
    static FrameLoop& Get();

    // Booted and not quit: destroys and scene loads wait for the end of the frame.
    virtual bool Running() const = 0;
    // Frames begun since the start (the current frame's number during a step).
    virtual uint64_t FrameCount() const = 0;
    // The scenes of the run.
    virtual SceneManager& Scenes() = 0;

protected:
    ~FrameLoop() = default;

private:
    friend class Player;
    friend class Component;
    friend class GameObject;
    friend void Destroy(Object*, float);

    FrameLoop() = default;

    // Components entering and leaving the frame's lists: created (its creation hook runs now), live (enabled
    // and active, or no longer), gone (being destroyed); a base hook that found itself not overridden.
    virtual void ComponentCreated(Component* c) = 0;
    virtual void ComponentLive(Component* c, bool live) = 0;
    virtual void ComponentGone(Component* c) = 0;
    virtual void NoteMissingHook(Component* c) = 0;

    virtual RoutineHandle StartRoutine(Component* owner, Routine routine) = 0;
    virtual void StopRoutine(uint64_t id) = 0;
    virtual void StopRoutinesOf(Component* owner) = 0;

    // Delayed and repeated calls; the token is a Component's ScheduleToken.
    virtual uint64_t Schedule(Component* owner, std::function<void()> fn, float delay, float every) = 0;
    virtual void CancelScheduled(uint64_t token) = 0;
    virtual void CancelScheduledOf(Component* owner) = 0;

    // Destroys the object at the end of the frame, or once `delay` seconds of scaled time have passed.
    virtual void DeferDestroy(Object* o, float delay) = 0;

    inline static FrameLoop* s_current = nullptr;
};

}  // namespace engine
