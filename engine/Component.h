#pragma once
// Components: behaviour attached to a scene object. The frame loop calls the lifecycle hooks in the order
// written down in docs/engine.md; every hook runs inside a guard (CallHook below) that logs an escaping
// exception as an engine exception and carries on.
//
// A component reaches the frame loop that runs it (routines, delayed calls, the frame's lists) through
// engine/FrameLoop.h. What it does through its object (its transform, its name, whether it is active,
// enabling and destroying it) is defined with the scene objects in engine/GameObject.cpp, beside the object's
// data it reads and changes, so that this unit needs nothing above it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class FieldVisitor;
class Player;

// Token of a delayed or repeated call (Schedule / ScheduleRepeating).
using ScheduleToken = uint64_t;

class Component : public Object {
public:
    Component();
    ~Component() override;

    // Components live in pools of their size, handed out in order, so that the components made together (and
    // those of one kind) lie together in memory and a frame walks them as a plain array of objects would be.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t align) {
        return ::operator new(size, align);
    }
    static void operator delete(void* p, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(p, align);
    }

    // The object the component is attached to (a component always has one once added).
    GameObject& Owner() const { return *m_owner; }
    Transform& GetTransform() const;
    // A component's name is its object's name.
    using Object::Name;
    void Name(std::string name);

    bool Enabled() const { return m_enabled; }
    void Enabled(bool enabled);
    // Enabled and its object active in the tree (and in a scene).
    bool IsActiveAndEnabled() const;
    // The creation hook has run.
    bool Created() const { return m_created; }

    // Routines. The first segment runs inside StartRoutine; later segments resume from the frame loop.
    // Starting on a component whose object is inactive logs an error and returns an empty handle.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Delayed and repeated calls on scaled time: fn runs at the first routine phase where `delay` seconds
    // have passed (never inside the call that scheduled it), and for a repeated call every `every` seconds
    // after that. They stop with the component's destruction or CancelScheduled, not with deactivation.
    ScheduleToken Schedule(std::function<void()> fn, float delay);
    ScheduleToken ScheduleRepeating(std::function<void()> fn, float delay, float every);
    void CancelScheduled(ScheduleToken token);
    void CancelScheduled();
    bool IsScheduled() const;

    // Engine messages and animation events: named methods taking one text argument.
    using MessageHandler = std::function<void(const std::string&)>;
    void OnMessage(std::string method, MessageHandler handler);
    bool HasMessage(std::string_view method) const;
    // Calls the handler of that name; false when the component has none.
    bool ReceiveMessage(std::string_view method, const std::string& argument);

    // Lists the component's fields for templates and cloning (see engine/Fields.h). The default has none.
    virtual void Reflect(FieldVisitor&) {}

    template <class T>
    T* GetComponent() const;

protected:
    // Lifecycle hooks, called by the frame loop (see docs/engine.md for the order).
    virtual void OnCreate() {}   // once, when the object is first active in the tree
    virtual void OnEnabled() {}  // each time the component becomes active and enabled
    virtual void OnFirstFrame() { Miss(kFirstFrameHook); }  // once, before the first OnFrame
    virtual void OnFrame() { Miss(kFrameHook); }
    virtual void OnLateFrame() { Miss(kLateHook); }
    virtual void OnFixedStep() { Miss(kFixedHook); }
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}  // only when OnCreate ran
    virtual void OnPause(bool paused) {}
    virtual void OnFocus(bool focused) {}
    virtual void OnQuit() {}
    virtual void OnVisible() {}
    virtual void OnInvisible() {}

    void DestroyNow() override;

private:
    friend class GameObject;
    friend class Player;
    friend class HookList;
    friend struct VisibilitySystem;

    enum : uint8_t { kFirstFrameHook = 1, kFrameHook = 2, kLateHook = 4, kFixedHook = 8 };
    // The base hooks mark themselves as not overridden, so the frame loop stops calling them.
    void Miss(uint8_t hook);

    struct Message {
        std::string method;
        MessageHandler handler;
    };

    GameObject* m_owner = nullptr;
    uint64_t m_seq = 0;  // creation order
    int32_t m_slot[5] = {-1, -1, -1, -1, -1};
    std::vector<Message> m_messages;
    uint32_t m_routineCount = 0;
    uint32_t m_scheduleCount = 0;
    uint8_t m_missing = 0;
    bool m_enabled = true;
    bool m_created = false;
    bool m_started = false;
    bool m_live = false;  // OnEnabled ran and OnDisabled has not
    bool m_destroying = false;
};

// Writes the engine exception line for a hook that threw: "<Type>.<hook>: <what>". Called from a catch block.
[[gnu::cold, gnu::noinline]] void ReportHookException(const Component* c, const char* hook);

// Runs one lifecycle hook of a component inside the guard every hook has.
template <class F>
inline void CallHook(Component* c, const char* hook, F&& call) {
    try {
        call();
    } catch (...) {
        ReportHookException(c, hook);
    }
}

}  // namespace engine
