#pragma once
// Runs a test body in a child process (fork, no exec), for what must survive the end of a process: the
// child ends with the body's own _exit, or with 0 when the body returns and 3 when it throws.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testkit {

// The child's exit code; -1 when a signal ended it.
inline int InChild(const std::function<void()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        try {
            body();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testkit
