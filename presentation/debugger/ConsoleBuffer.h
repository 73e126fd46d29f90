#pragma once
// VAvivozozo::ConsoleBuffer: the debug console's bounded list of captured log lines, oldest first, shared
// by the threads that log (Append) and the main thread that counts, draws and clears. One mutex guards every
// operation; the drawing pass works on a Snapshot taken under it, so no log line is written while the lock
// is held and a line logged during a pass cannot deadlock on it.
//
// An assert line is kept as an error. Appending beyond the limit drops the oldest lines (the limit is checked
// at each append; a negative limit counts as 0, which keeps nothing). The counts follow every append, drop
// and clear. Any thread.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/debugger/LogNode.h"

namespace VAvivozozo {

class ConsoleBuffer {
public:
    struct Counts {
        int info = 0;  // plain lines
        int warning = 0;
        int error = 0;  // errors and asserts
        int fatal = 0;  // exceptions
        bool operator==(const Counts&) const = default;
    };

    explicit ConsoleBuffer(int maxLine = 300) : m_MaxLine(maxLine < 0 ? 0 : maxLine) {}

    void Append(engine::log::Type type, std::string_view message, std::string_view stackTrack,
                const engine::clock::LocalTime& time);
    std::vector<std::shared_ptr<const LogNode>> Snapshot() const;
    Counts Count() const;
    size_t Size() const;
    void Clear();
    int MaxLine() const;
    void MaxLine(int maxLine);

private:
    void Tally(engine::log::Type type, int by);

    mutable std::mutex m_Mutex;
    std::deque<std::shared_ptr<const LogNode>> m_Logs;
    Counts m_Counts;
    uint64_t m_NextSequence = 1;
    int m_MaxLine;
};

}  // namespace VAvivozozo
