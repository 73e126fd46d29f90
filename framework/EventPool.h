#pragma once
// VAvivozozo::EventPool<T>: handler chains by event id, a queue of pending events that any thread may fill,
// an optional default handler, and a mode deciding whether an id may have no handler, several handlers, or
// one handler twice. Update drains the queue on the calling thread: each event is taken off under the lock
// and handled outside it; events queued by handlers during the drain are handled in the same drain (a handler
// that always queues another never lets the drain end). A handler that throws stops the drain; the events
// after it stay queued and the exception reaches Update's caller. Registration, removal, Check and the
// default handler belong to the draining thread.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "framework/EventHandler.h"

namespace VAvivozozo {

enum class EventPoolMode : int32_t {
    Default = 0,
    AllowNoHandler = 1,
    AllowMultiHandler = 2,
    AllowDuplicateHandler = 4,
};
constexpr EventPoolMode operator|(EventPoolMode a, EventPoolMode b) {
    return static_cast<EventPoolMode>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr bool HasFlag(EventPoolMode mode, EventPoolMode flag) {
    return (static_cast<int32_t>(mode) & static_cast<int32_t>(flag)) != 0;
}

template <class T>
class EventPool {
public:
    using Handler = EventHandler<T>;

    class Event {
    public:
        Event(const void* sender, std::shared_ptr<const T> e) : m_Sender(sender), m_EventArgs(std::move(e)) {}
        const void* Sender() const { return m_Sender; }
        const T& EventArgs() const { return *m_EventArgs; }

    private:
        const void* m_Sender;
        std::shared_ptr<const T> m_EventArgs;
    };

    explicit EventPool(EventPoolMode mode) : m_EventPoolMode(mode) {}

    int Count() const {
        std::lock_guard lock(m_lock);
        return static_cast<int>(m_Events.size());
    }

    void Update(float elapseSeconds, float realElapseSeconds) {
        for (;;) {
            std::unique_lock lock(m_lock);
            if (m_Events.empty()) return;
            Event e = std::move(m_Events.front());
            m_Events.pop_front();
            lock.unlock();
            HandleEvent(e.Sender(), e.EventArgs());
        }
    }

    void Clear() {
        std::lock_guard lock(m_lock);
        m_Events.clear();
    }
    void Shutdown() {
        Clear();
        m_EventHandlers.clear();
        m_DefaultHandler = Handler();
    }

    bool Check(int32_t id, const Handler& handler) const {
        if (!handler) {
            engine::log::Warning("Event handler is invalid.");
            return false;
        }
        auto it = m_EventHandlers.find(id);
        if (it == m_EventHandlers.end()) return false;
        for (const auto& h : it->second)
            if (h == handler) return true;
        return false;
    }

    void AddEventListener(int32_t id, Handler handler) {
        if (!handler) {
            engine::log::Warning("Event handler is invalid.");
            return;
        }
        std::vector<Handler>& chain = m_EventHandlers[id];
        if (chain.empty()) {
            chain.push_back(std::move(handler));
            return;
        }
        if (!HasFlag(m_EventPoolMode, EventPoolMode::AllowMultiHandler)) {
            engine::log::Warning("Event '" + std::to_string(id) + "' not allow multi handler.");
            return;
        }
        if (!HasFlag(m_EventPoolMode, EventPoolMode::AllowDuplicateHandler) && Check(id, handler)) {
            engine::log::Warning("Event '" + std::to_string(id) + "' not allow duplicate handler.");
            return;
        }
        chain.push_back(std::move(handler));
    }

    // Removes the last-added occurrence; the id keeps its (possibly empty) entry.
    void RemoveEventListener(int32_t id, const Handler& handler) {
        if (!handler) {
            engine::log::Warning("Event handler is invalid.");
            return;
        }
        auto it = m_EventHandlers.find(id);
        if (it == m_EventHandlers.end()) return;
        auto& chain = it->second;
        for (auto h = chain.rbegin(); h != chain.rend(); ++h)
            if (*h == handler) {
                chain.erase(std::next(h).base());
                return;
            }
    }

    void SetDefaultHandler(Handler handler) { m_DefaultHandler = std::move(handler); }

    // Queues the event for the next drain; any thread. Null arguments are an engine::MissingArgumentError.
    void DispatchEvent(const void* sender, std::shared_ptr<const T> e) {
        if (!e) throw engine::MissingArgumentError("e");
        std::lock_guard lock(m_lock);
        m_Events.emplace_back(sender, std::move(e));
    }
    // Handles the event now, on the calling thread.
    void DispatchEventNow(const void* sender, const T& e) { HandleEvent(sender, e); }

private:
    void HandleEvent(const void* sender, const T& e) {
        const int32_t id = e.Id();
        if (auto it = m_EventHandlers.find(id); it != m_EventHandlers.end() && !it->second.empty()) {
            // A handler may change the chain while it runs; the call goes over the chain as it was.
            std::vector<Handler> chain = it->second;
            for (const auto& h : chain)
                h(sender, e);
            return;
        }
        if (m_DefaultHandler) {
            Handler h = m_DefaultHandler;
            h(sender, e);
            return;
        }
        if (!HasFlag(m_EventPoolMode, EventPoolMode::AllowNoHandler))
            engine::log::Warning("Event '" + std::to_string(id) + "' not allow no handler.");
    }

    std::unordered_map<int32_t, std::vector<Handler>> m_EventHandlers;
    std::deque<Event> m_Events;
    mutable std::mutex m_lock;
    EventPoolMode m_EventPoolMode;
    Handler m_DefaultHandler;
};

}  // namespace VAvivozozo
