#pragma once
// Runs a test body in a child process (fork, no exec), for what must survive the end of a process: the
// child ends with the body's own _exit, or with 0 when the body returns and 3 when it throws.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testkit {

// The child's exit code; -1 when a signal ended it. `started`, when set, is told the child's pid in this
// process before the wait (for a fault that another thread of this process deals to the child).
inline int InChild(const std::function<void()>& body, const std::function<void(pid_t)>& started = {}) {
    pid_t pid = ::fork();
    if (pid == 0) {
        try {
            body();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    if (started) started(pid);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testkit
