#pragma once
// An operation that finishes on a later frame (a scene load, a bundle or asset load, a web request). It is
// completed on the main thread, between frames; a routine can co_await it, and Lua can poll it.
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    virtual ~AsyncOperation() = default;

    bool IsDone() const { return m_done; }
    // 0 to 1; 1 once done.
    float Progress() const { return m_done ? 1.0f : m_progress; }
    int Priority() const { return m_priority; }
    void Priority(int p) { m_priority = p; }

    // Called once when the operation is done, on the main thread; at once when it is already done.
    void OnCompleted(std::function<void(AsyncOperation&)> fn);

protected:
    void SetProgress(float p) { m_progress = p; }
    // Marks the operation done and calls the completion handlers (each guarded). Main thread only.
    void Complete();

private:
    std::vector<std::function<void(AsyncOperation&)>> m_handlers;
    float m_progress = 0;
    int m_priority = 0;
    bool m_done = false;
};

}  // namespace engine
