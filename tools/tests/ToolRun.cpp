/*
 * Runs a shell command in a forked child and gathers its exit status and both output streams.
 * Standard output goes to a file in the given folder that is read and deleted once the child has
 * been waited for. Standard error goes either to a second such file or to a pseudo-terminal that
 * the parent drains while the child runs. Both ways share the same fork and wait steps.
 */
#include "tools/tests/ToolRun.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "engine/io/Files.h"

namespace tooltest {
namespace {

// An exit with 3 gives 3; an end by SIGKILL (9) gives 137.
int StatusOf(int raw) {
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
}

// Forks the shell on `command` in `folder`: standard input /dev/null, standard output to `outFile`, standard
// error to `errFd`.
pid_t Start(const std::string& folder, const std::string& command, const std::string& outFile, int errFd) {
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int in = ::open("/dev/null", O_RDONLY);
        // Opened before chdir, so a relative `folder` still resolves against the parent's working
        // directory.
        int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(errFd, 2);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0)
        if (errno != EINTR) return -1;
    return StatusOf(raw);
}

std::string TakeFile(const std::string& path) {
    // A file that was never created counts as empty output.
    std::string text = engine::files::FileExists(path) ? engine::files::ReadAllText(path) : "";
    engine::files::DeleteFile(path);
    return text;
}

}  // namespace

std::string Program(const std::string& name) {
    return std::string(GH_BINARY_DIR) + "/bin/" + name;
}

ToolResult RunIn(const std::string& folder, const std::string& command) {
    const std::string outFile = folder + "/.stdout", errFile = folder + "/.stderr";
    // Close-on-exec drops this descriptor in the shell, while the copy dup2 puts at 2 does not
    // inherit the flag and stays open.
    int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (err < 0) throw std::runtime_error("cannot open " + errFile);
    pid_t pid = Start(folder, command, outFile, err);
    ::close(err);
    ToolResult r;
    r.status = Wait(pid);
    r.out = TakeFile(outFile);
    r.err = TakeFile(errFile);
    return r;
}

ToolResult RunOnTerminal(const std::string& folder, const std::string& command) {
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    const std::string outFile = folder + "/.stdout";
    pid_t pid = Start(folder, command, outFile, slave);
    ::close(slave);
    ToolResult r;
    // The terminal's side reads until the last writer is gone (EIO once the child's end is closed).
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) {
            r.err.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    ::close(master);
    // Waiting comes after the drain: a child blocked on a full terminal buffer would never exit.
    r.status = Wait(pid);
    r.out = TakeFile(outFile);
    return r;
}

}  // namespace tooltest
