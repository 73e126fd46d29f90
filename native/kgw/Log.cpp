/*
 * Appends time-stamped lines to a log file whose path and level sit in one shared state behind a
 * mutex. Configure sets both, and Error and Progress hand their line to Write with a fixed level.
 * Write drops it when the level set is lower or there is no path.
 */
#include "native/kgw/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace kgw {
namespace {

struct State {
    std::mutex lock;
    std::string path;
    int level = 0;
};

State& S() {
    static auto* s = new State();  // never destroyed: the worker may log during static teardown
    return *s;
}

void Write(int level, const char* tag, std::string_view line) {
    State& s = S();
    std::lock_guard guard(s.lock);
    if (s.level < level || s.path.empty()) return;
    // Opened and closed for each line, so a new path counts from the next line on; if opening
    // fails, the line is dropped.
    std::FILE* f = std::fopen(s.path.c_str(), "ab");
    if (!f) return;
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::fprintf(f, "%s %s %.*s\n", stamp, tag, static_cast<int>(line.size()), line.data());
    std::fclose(f);
}

}  // namespace

void Log::Configure(const std::string& dir, int level) {
    State& s = S();
    std::lock_guard guard(s.lock);
    s.path = dir.empty() ? "" : dir + "/kgw.log";
    s.level = level;
}

void Log::Error(std::string_view line) {
    Write(1, "E", line);
}

void Log::Progress(std::string_view line) {
    Write(2, "I", line);
}

}  // namespace kgw
