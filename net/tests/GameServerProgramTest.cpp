// The gameserver program as ./dev run uses it: a free loopback port written to a file, the game connection's
// packets echoed, a clean stop on a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/Files.h"
#include "net/tests/NetFixture.h"

// posix_spawn takes the environment as an argument, and POSIX leaves the declaration of this
// variable to the program.
extern char** environ;

namespace {

class GameServerProgram : public nettest::NetFixture {
protected:
    void TearDown() override {
        // The test matters: kill with -1 would signal every process the user may signal. Wait sets
        // pid back to -1 once the child is collected, so only a child still running is killed, and
        // then waited for so that no zombie stays.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        NetFixture::TearDown();
    }
    void Spawn(std::vector<std::string> args) {
        args.insert(args.begin(), fwtest::Tool("gameserver"));
        // The pointers are taken after the program's path is inserted, since inserting may move
        // the strings. They stay valid through the call because `args` is this function's own
        // copy.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns the error number itself, with 0 for success.
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    }
    // The exit status; -1 when it is still running after 10 s.
    int Wait() {
        int status = 0;
        for (int i = 0; i < 1000; ++i) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                // An end by signal gives 128 plus its number, 143 for SIGTERM, so it cannot pass
                // for the clean 0 the tests expect.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    pid_t pid = -1;
};

TEST_F(GameServerProgram, EchoesTheConnectionsPacketsUntilItIsStopped) {
    const std::string portFile = Path("port");
    Spawn({"--port-file", portFile});
    for (int i = 0; i < 500 && !engine::files::FileExists(portFile); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(engine::files::FileExists(portFile));
    const int programPort = std::stoi(engine::files::ReadAllText(portFile));

    RecordCallbacks();
    manager->Init();
    Connection()->Connect("127.0.0.1", programPort);
    ASSERT_TRUE(StepUntil([&] { return Connection()->IsConnected(); }));
    // One packet now gives two events: the command from the recorded callback, then the field read
    // from the packet.
    onPacket = [&](int32_t) { events.push_back("field " + Connection()->UnpackString(5)); };
    Connection()->PacketPrepare(42);
    Connection()->PacketAddS("hello", 5);
    Connection()->PacketSend();
    ASSERT_TRUE(StepUntil([&] { return events.size() >= 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"cmd 42", "field hello"}));

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // Status 0 means that the program caught the signal and finished by itself.
    EXPECT_EQ(Wait(), 0);
    ASSERT_TRUE(StepUntil([&] { return events.size() >= 3; }));
    EXPECT_EQ(events.back(), "disconnect");
}

TEST_F(GameServerProgram, WrongUse) {
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--echo", "loud"}, {"--port", "0"}, {"extra"}}) {
        Spawn(args);
        // Wait also clears pid, which leaves it free for the next Spawn.
        EXPECT_EQ(Wait(), 2) << args[0];
    }
}

}  // namespace
