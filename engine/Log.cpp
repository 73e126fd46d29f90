/*
 * Passes log lines to two groups of listeners. Write calls the threaded listeners at once on the
 * writing thread; main listeners are called at once only when that is the main thread, otherwise
 * the line is queued until DeliverPending runs. All of this shares one state guarded by a mutex,
 * which is released before listeners are called, so a listener may itself log, subscribe or
 * unsubscribe. Capture is built on top as a threaded listener that stores lines for later queries.
 */
#include "engine/Log.h"

#include <atomic>
#include <cstdio>
#include <exception>

namespace engine::log {
namespace {

struct Entry {
    Token token;
    Listener listener;
};

struct Pending {
    Type type;
    std::string message;
    std::string stack;
};

struct State {
    std::mutex mutex;
    std::vector<Entry> mainListeners;
    std::vector<Entry> threadedListeners;
    std::vector<Pending> pending;
    Token next = 1;
    // Until SetMainThread is called, the main thread is whichever thread first reaches S().
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<bool> console{false};
};

State& S() {
    static State* s = new State();  // never destroyed: lines may be written during static teardown
    return *s;
}

// Counted per thread, so nesting on one thread does not suppress lines from another. The outermost
// Write sees 0 and nested ones 1, 2 and 3; a fifth level sees 4 and is dropped.
thread_local int t_depth = 0;

void Dispatch(const std::vector<Entry>& listeners, const std::string& msg, const std::string& stack,
              Type type) {
    for (const auto& e : listeners) {
        try {
            e.listener(msg, stack, type);
        } catch (const std::exception& ex) {
            // Reported straight to stderr, since logging it would call the failing listener again.
            // The remaining listeners still get the line.
            std::fprintf(stderr, "log listener failed: %s\n", ex.what());
        } catch (...) {
            std::fprintf(stderr, "log listener failed\n");
        }
    }
}

std::vector<Entry> Snapshot(std::vector<Entry> State::*list) {
    std::lock_guard lock(S().mutex);
    // The copy is complete before the lock is released. A listener unsubscribed during a dispatch
    // can therefore still be called from that dispatch's copy.
    return S().*list;
}

}  // namespace

const char* TypeName(Type t) {
    switch (t) {
        case Type::Error:
            return "Error";
        case Type::Assert:
            return "Assert";
        case Type::Warning:
            return "Warning";
        case Type::Plain:
            return "Log";
        case Type::Exception:
            return "Exception";
    }
    return "Log";
}

void Write(Type type, std::string_view message, std::string_view stack, const Object*) {
    // A listener that logs from inside its own dispatch would recurse without end.
    if (t_depth > 3) return;
    ++t_depth;
    std::string msg(message), st(stack);
    State& s = S();
    if (s.console.load(std::memory_order_relaxed)) {
        // Indexed by the numeric value of Type, so the letters must follow the order of its
        // enumerators.
        static const char letters[] = {'E', 'A', 'W', 'I', 'X'};
        std::fprintf(stderr, "[%c] %s\n", letters[static_cast<int>(type)], msg.c_str());
        if (!st.empty() && type == Type::Exception) std::fprintf(stderr, "%s\n", st.c_str());
    }
    Dispatch(Snapshot(&State::threadedListeners), msg, st, type);
    // OnMainThread takes the state mutex, which is not recursive, so it has to be asked before the
    // lock below is held.
    if (OnMainThread()) {
        Dispatch(Snapshot(&State::mainListeners), msg, st, type);
    } else {
        std::lock_guard lock(s.mutex);
        // The strings can be moved because the threaded listeners have already run.
        s.pending.push_back({type, std::move(msg), std::move(st)});
    }
    --t_depth;
}

void Exception(std::string_view what, std::string_view stack) {
    Write(Type::Exception, what, stack);
}

// Turns an exception from fn into a log line and a false result. With where "Load" and an
// exception text "bad" the line is "Load: bad"; an empty where leaves just "bad".
bool Guard(std::string_view where, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        std::string m(where);
        if (!m.empty()) m += ": ";
        m += e.what();
        Exception(m);
    } catch (...) {
        std::string m(where);
        if (!m.empty()) m += ": ";
        m += "unknown exception";
        Exception(m);
    }
    return false;
}

Token Subscribe(Listener listener) {
    std::lock_guard lock(S().mutex);
    // Both kinds of listener draw from one counter, so a token is enough for Unsubscribe to search
    // both lists.
    Token t = S().next++;
    S().mainListeners.push_back({t, std::move(listener)});
    return t;
}

Token SubscribeThreaded(Listener listener) {
    std::lock_guard lock(S().mutex);
    Token t = S().next++;
    S().threadedListeners.push_back({t, std::move(listener)});
    return t;
}

void Unsubscribe(Token token) {
    std::lock_guard lock(S().mutex);
    for (auto* list : {&S().mainListeners, &S().threadedListeners}) {
        std::erase_if(*list, [token](const Entry& e) { return e.token == token; });
    }
}

void SetMainThread(std::thread::id id) {
    std::lock_guard lock(S().mutex);
    S().mainThread = id;
}

std::thread::id MainThreadId() {
    std::lock_guard lock(S().mutex);
    return S().mainThread;
}

bool OnMainThread() {
    return std::this_thread::get_id() == MainThreadId();
}

void DeliverPending() {
    std::vector<Pending> lines;
    {
        std::lock_guard lock(S().mutex);
        // Swapping empties the queue in one short lock. Lines queued by other threads during
        // delivery wait for the next call.
        lines.swap(S().pending);
    }
    if (lines.empty()) return;
    auto listeners = Snapshot(&State::mainListeners);
    for (const auto& l : lines)
        Dispatch(listeners, l.message, l.stack, l.type);
}

void SetConsole(bool on) {
    S().console.store(on, std::memory_order_relaxed);
}

Capture::Capture() {
    // The listener holds this object's address and runs on whichever thread writes, hence the
    // separate mutex around the lines.
    m_token = SubscribeThreaded([this](const std::string& m, const std::string& s, Type t) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back({t, m, s});
    });
}

Capture::~Capture() {
    Unsubscribe(m_token);
}

std::vector<Capture::Line> Capture::Lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::vector<std::string> Capture::Messages() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& l : m_lines)
        out.push_back(l.message);
    return out;
}

std::vector<std::string> Capture::Messages(Type type) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& l : m_lines)
        if (l.type == type) out.push_back(l.message);
    return out;
}

bool Capture::Contains(std::string_view fragment) const {
    std::lock_guard lock(m_mutex);
    // An empty fragment matches any line, so the result is then false only when nothing was
    // captured.
    for (const auto& l : m_lines)
        if (l.message.find(fragment) != std::string::npos) return true;
    return false;
}

size_t Capture::Count(Type type) const {
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (const auto& l : m_lines)
        n += l.type == type;
    return n;
}

void Capture::Clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

}  // namespace engine::log
