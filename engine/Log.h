#pragma once
// The engine log: every line any part of the host writes goes through here.
//
// Write() may be called from any thread. Threaded listeners run at once on the thread that wrote the line.
// Main-thread listeners run at once when the line is written on the main thread; a line written on another
// thread is queued and handed to them on the main thread at the start of the next frame's message phase, so a
// listener of the main-thread event never runs off the main thread. Each listener runs inside its own guard:
// one that throws loses nothing for the others.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {
class Object;
}

namespace engine::log {

// Kinds of log line, in the order the scripting side numbers them.
enum class Type { Error = 0, Assert = 1, Warning = 2, Plain = 3, Exception = 4 };

const char* TypeName(Type t);

using Listener = std::function<void(const std::string& message, const std::string& stack, Type type)>;
using Token = uint64_t;

void Write(Type type, std::string_view message, std::string_view stack = {}, const Object* context = nullptr);

inline void Info(std::string_view m) {
    Write(Type::Plain, m);
}
inline void Warning(std::string_view m) {
    Write(Type::Warning, m);
}
inline void Error(std::string_view m) {
    Write(Type::Error, m);
}
inline void Assert(std::string_view m) {
    Write(Type::Assert, m);
}
// An exception caught by a guard: the line is "<what>" with the kind Exception and the given stack text.
void Exception(std::string_view what, std::string_view stack = {});

// Runs fn; an exception escaping it becomes an Exception line prefixed with `where`. Returns false then.
bool Guard(std::string_view where, const std::function<void()>& fn);

Token Subscribe(Listener listener);          // main-thread event
Token SubscribeThreaded(Listener listener);  // raised on the writing thread
void Unsubscribe(Token token);

// The thread that counts as the main thread (the one that made the Player; the first caller otherwise).
void SetMainThread(std::thread::id id);
std::thread::id MainThreadId();
bool OnMainThread();

// Hands queued lines written off the main thread to the main-thread listeners. The Player calls it once a
// frame; tests may call it directly.
void DeliverPending();

// Echo of every line to standard error, for the command-line host. Off by default.
void SetConsole(bool on);

// Records every line written while it lives (from any thread), for tests.
class Capture {
public:
    struct Line {
        Type type;
        std::string message;
        std::string stack;
    };
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<Line> Lines() const;
    // Messages only, in order, optionally of one type.
    std::vector<std::string> Messages() const;
    std::vector<std::string> Messages(Type type) const;
    bool Contains(std::string_view fragment) const;
    size_t Count(Type type) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
    Token m_token;
};

}  // namespace engine::log
