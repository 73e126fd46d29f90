// The servers among the tools (updateserver, gameserver) end the same way, run as a script runs them: on
// SIGTERM, on SIGINT and with the process that started them, with status 0 and their port closed.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/Files.h"
#include "testkit/Command.h"
#include "testkit/TempFolder.h"
#include "tools/tests/ToolRun.h"

extern char** environ;

namespace {

// Whether something accepts connections at 127.0.0.1:port.
bool Listening(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    ::close(fd);
    return connected;
}

// Starts argv (standard error to /dev/null); the child's id, or -1.
pid_t Spawn(std::vector<std::string> args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status; -1 (after a SIGKILL) when it still runs after 10 s.
int Wait(pid_t pid) {
    int raw = 0;
    for (int i = 0; i < 1000; ++i) {
        if (::waitpid(pid, &raw, WNOHANG) == pid)
            return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &raw, 0);
    return -1;
}

// The port a server wrote to its port file; 0 when none came within 5 s.
int PortFrom(const std::string& portFile) {
    for (int i = 0; i < 500; ++i) {
        if (engine::files::FileExists(portFile)) return std::stoi(engine::files::ReadAllText(portFile));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

bool ClosesWithin5s(int port) {
    for (int i = 0; i < 250; ++i) {
        if (!Listening(port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(ServerStop, EveryServerEndsOnASignalOrWithItsParent) {
    struct Server {
        const char* program;
        bool servesAFolder;  // updateserver's FOLDER argument
    };
    const Server kServers[] = {{"updateserver", true}, {"gameserver", false}};
    enum class Stop { Term, Interrupt, ParentEnds };
    for (const Server& s : kServers)
        for (Stop stop : {Stop::Term, Stop::Interrupt, Stop::ParentEnds}) {
            SCOPED_TRACE(std::string(s.program) + (stop == Stop::Term        ? " SIGTERM"
                                                   : stop == Stop::Interrupt ? " SIGINT"
                                                                             : " parent ends"));
            testkit::TempFolder dir;
            std::vector<std::string> args = {tooltest::Program(s.program)};
            if (s.servesAFolder) {
                engine::files::CreateFolder(dir / "server");
                engine::files::WriteAllText(
                    dir / "server/update.ini",
                    "[Setting]\nAppVersion=1.0\nPatchVersion=1\nUpdateInfoUrl=update.ini\n"
                    "PatchInfoUrl=patch/1\n");
                args.push_back(dir / "server");
            }
            const std::string portFile = dir / "port";
            args.insert(args.end(), {"--port-file", portFile});

            if (stop == Stop::ParentEnds) {
                // A shell that starts the server, waits for its port and ends without stopping it. The
                // server's id is kept so that one which outlives the shell is not left behind by the test.
                const std::string pidFile = dir / "pid";
                std::string script;
                for (const std::string& a : args)
                    script += testkit::ShellQuoted(a) + " ";
                script += ">/dev/null 2>&1 & echo $! > " + testkit::ShellQuoted(pidFile) + "; while [ ! -s " +
                          testkit::ShellQuoted(portFile) + " ]; do sleep 0.01; done";
                const pid_t shell = Spawn({"/bin/sh", "-c", script});
                ASSERT_GT(shell, 0);
                EXPECT_EQ(Wait(shell), 0);
                const int port = PortFrom(portFile);
                const bool closed = port > 0 && ClosesWithin5s(port);
                if (!closed && engine::files::FileExists(pidFile))
                    ::kill(std::stoi(engine::files::ReadAllText(pidFile)), SIGKILL);
                ASSERT_GT(port, 0);
                EXPECT_TRUE(closed);
                continue;
            }
            const pid_t pid = Spawn(args);
            ASSERT_GT(pid, 0);
            const int port = PortFrom(portFile);
            ASSERT_GT(port, 0);
            EXPECT_TRUE(Listening(port));
            ASSERT_EQ(::kill(pid, stop == Stop::Term ? SIGTERM : SIGINT), 0);
            EXPECT_EQ(Wait(pid), 0);
            EXPECT_FALSE(Listening(port));
        }
}

}  // namespace
