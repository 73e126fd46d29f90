/*
 * Runs each completion handler once: early ones wait in m_handlers for Complete, later ones run at
 * once.
 */
#include "engine/AsyncOperation.h"

#include "engine/Log.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> fn) {
    if (!fn) return;
    if (m_done) {
        log::Guard("async completion", [&] { fn(*this); });
        return;
    }
    m_handlers.push_back(std::move(fn));
}

void AsyncOperation::Complete() {
    if (m_done) return;
    m_done = true;
    m_progress = 1;
    auto keep = weak_from_this().lock();  // a handler may drop the last outside reference
    // Moved out first, so nothing a handler does to m_handlers can disturb the loop.
    auto handlers = std::move(m_handlers);
    m_handlers.clear();
    for (auto& h : handlers)
        log::Guard("async completion", [&] { h(*this); });
}

}  // namespace engine
