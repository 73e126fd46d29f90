/*
 * Starts a program with posix_spawn and follows it by polling waitpid. Running is the only place
 * that collects an exit status, and it keeps it in m_status; Wait, Stop and the destructor all
 * build on that. Once m_status is set the process has been reaped and its pid may belong to
 * another one, so no signal may be sent after that.
 */
#include "testkit/BackgroundProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

#include "engine/io/Files.h"

extern char** environ;

namespace testkit {

namespace {

// A program that exits with 3 gives 3; one ended by SIGKILL, signal 9, gives 137.
int StatusOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

BackgroundProgram::BackgroundProgram(std::vector<std::string> argv, std::string outputFile,
                                     std::vector<std::string> environment)
    : m_output(std::move(outputFile)) {
    if (argv.empty()) throw std::runtime_error("BackgroundProgram: no program");
    // These pointers refer to the strings in argv, which must stay unchanged until the spawn. The
    // list ends with a null pointer, as posix_spawn expects.
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    // The test's environment, with the given variables replacing those of the same name.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The name keeps its '=', so a given "PATH=/x" replaces PATH but not PATHEXT.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& mine : environment)
            replaced = replaced || mine.compare(0, name.size(), name) == 0;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    // Pointers are taken only once env is complete, since a growing vector would move its strings.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open of descriptor 1, so that standard error shares the same file and
    // offset.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // posix_spawn returns the error number itself and does not search PATH.
    const int error = posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        m_pid = -1;
        throw std::runtime_error("BackgroundProgram: " + argv[0] + " not started: " + std::strerror(error));
    }
}

BackgroundProgram::~BackgroundProgram() {
    if (m_pid > 0 && !m_status) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool BackgroundProgram::Running() {
    if (m_status || m_pid <= 0) return false;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the program still runs.
    if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
    m_status = StatusOf(status);
    return false;
}

std::optional<int> BackgroundProgram::Wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // Running is asked first, so even a limit of zero checks once and picks up a program that has
    // already ended.
    while (Running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return m_status;
}

int BackgroundProgram::Stop(bool signal) {
    // A program that ignores SIGTERM is left running here; the destructor kills it.
    if (signal && Running()) ::kill(m_pid, SIGTERM);
    return Wait(std::chrono::seconds(10)).value_or(-1);
}

std::string BackgroundProgram::Output() const {
    return engine::files::FileExists(m_output) ? engine::files::ReadAllText(m_output) : std::string();
}

}  // namespace testkit
