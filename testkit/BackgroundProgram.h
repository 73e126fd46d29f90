#pragma once
// A program a test runs beside itself (a server, a display, the host in a window): started with posix_spawn,
// its standard output and error in a file, stopped and reaped at the end (SIGKILL if it still runs), so no
// test leaves a process behind.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

class BackgroundProgram {
public:
    // Starts `argv[0]` (a path) with the arguments after it, the environment of the test plus `environment`
    // ("NAME=value", replacing a variable of that name), standard output and error written to `outputFile`
    // (truncated). Throws std::runtime_error when it cannot be started.
    BackgroundProgram(std::vector<std::string> argv, std::string outputFile,
                      std::vector<std::string> environment = {});
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // Whether it still runs (reaping it when it has ended).
    bool Running();
    // Waits up to `limit` for it to end by itself; its status as Stop gives, or none when it still runs.
    std::optional<int> Wait(std::chrono::milliseconds limit);
    // SIGTERM (unless `signal` is false), then the exit status: the exit code, 128 + the signal's number when
    // a signal ended it, -1 when it still runs after 10 s.
    int Stop(bool signal = true);
    // What it wrote so far.
    std::string Output() const;
    pid_t Pid() const { return m_pid; }

private:
    std::string m_output;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

}  // namespace testkit
