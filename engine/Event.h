#pragma once
// Multicast event: handlers run in the order they were added, each inside its own guard, over a snapshot
// taken when Invoke starts (a handler may add or remove handlers, or destroy the event's owner). Plain
// function objects have no identity, so Add returns a token for Remove.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Log.h"

namespace engine {

template <class... Args>
class Event {
public:
    using Token = uint64_t;
    using Handler = std::function<void(Args...)>;

    Token Add(Handler handler) {
        Token t = m_next++;
        m_entries.push_back({t, std::make_shared<Handler>(std::move(handler))});
        return t;
    }
    bool Remove(Token token) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->token == token) {
                m_entries.erase(it);
                return true;
            }
        return false;
    }
    void Clear() { m_entries.clear(); }
    size_t Count() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }

    // Calls every handler present when the call starts. An exception escaping a handler is logged as an
    // engine exception and the remaining handlers still run.
    void Invoke(Args... args) const {
        if (m_entries.empty()) return;
        std::vector<std::shared_ptr<Handler>> snapshot;
        snapshot.reserve(m_entries.size());
        for (const auto& e : m_entries)
            snapshot.push_back(e.fn);
        for (const auto& fn : snapshot) {
            try {
                (*fn)(args...);
            } catch (const std::exception& ex) {
                log::Exception(std::string("event handler: ") + ex.what());
            } catch (...) {
                log::Exception("event handler: unknown exception");
            }
        }
    }

private:
    struct Entry {
        Token token;
        std::shared_ptr<Handler> fn;
    };
    std::vector<Entry> m_entries;
    Token m_next = 1;
};

}  // namespace engine
