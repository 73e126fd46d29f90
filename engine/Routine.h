#pragma once
// Routines: C++20 coroutines started on a component and resumed by the frame loop.
//
//   engine::Routine Fade(Panel* p) {
//       co_await engine::Seconds{1.5f};
//       for (int i = 0; i < 10; ++i) { p->alpha -= 0.1f; co_await engine::NextFrame{}; }
//       co_await Other();                 // runs Other() on the same component and waits for its end
//       co_await someAsyncOperation;      // waits until the operation is done
//   }
//   component->StartRoutine(Fade(panel));
//
// The first segment runs inside StartRoutine. An exception escaping a routine is logged as an engine
// exception and ends that routine and every routine waiting for it. A routine ends when it is stopped, when
// its component is destroyed, or when its object is deactivated.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace engine {

class AsyncOperation;

namespace detail {
struct RoutineState;
}

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Routine {
public:
    struct promise_type {
        detail::RoutineState* state = nullptr;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    explicit operator bool() const { return static_cast<bool>(m_handle); }
    Handle Release() {
        Handle h = m_handle;
        m_handle = {};
        return h;
    }

    // Awaiting a routine starts it on the awaiting routine's component and waits for its end.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume();

private:
    explicit Routine(Handle h) : m_handle(h) {}
    Handle m_handle;
    bool m_childFailed = false;
};

// Resumes at the routine phase of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Resumes once `seconds` of scaled time have passed (at the earliest on the next frame).
struct Seconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Resumes once `seconds` of unscaled time have passed (at the earliest on the next frame).
struct UnscaledSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Resumes at the end of the current frame (after drawing), or of the next when the current one is past it.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Resumes right after the hooks of the next fixed step.
struct NextFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Resumes at the routine phase of the first later frame where the predicate holds. A predicate that throws
// ends the routine like an exception of the routine itself.
struct Until {
    std::function<bool()> predicate;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Waiting on an asynchronous operation: resumes at the routine phase of the frame in which it is done.
struct AwaitOperation {
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
AwaitOperation operator co_await(std::shared_ptr<AsyncOperation> op);

}  // namespace engine
