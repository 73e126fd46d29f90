// The updateserver program as ./dev run uses it: it serves the sample's update on a free loopback port that
// it writes to a file, names its own address in the manifest, and stops cleanly on a signal.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/SampleFixture.h"
#include "testkit/HttpServer.h"
#include "testkit/TempFolder.h"

// Each test starts the real program with posix_spawn, speaks to it over HTTP or not at all, and
// judges its end by what Wait returns. The port file is the sign that the server is up: a test
// polls for it, then connects to the port. Spawn returns the child's pid or -1, so a test checks
// the pid before it uses it. Wait reaps the child, so after it has returned the pid must be
// neither signalled nor waited for again. The environ declared here hands this process's
// environment to the children.
extern char** environ;

namespace {

using namespace sampletest;

// Takes args by value because it puts the program's path in front, where it serves both as argv[0]
// and as the file to run.
pid_t Spawn(std::vector<std::string> args) {
    args.insert(args.begin(), Program("updateserver"));
    // These pointers lead into the strings of args, so args must not change between this loop and
    // the spawn.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // The list has to end with a null pointer: a folder, "--port" and "0" make five entries, the
    // program first and the null last.
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno, so any value but 0 means that
    // there is no child.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// The program's exit status; a program still running after 10 s is killed and reported as -1.
int Wait(pid_t pid) {
    int status = 0;
    // 1000 polls with 10 ms of sleep between them give the 10 s; a child that ends sooner is
    // noticed within about one sleep.
    for (int i = 0; i < 1000; ++i) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        // WNOHANG makes waitpid return 0 while the child still runs. Death by a signal is reported
        // as 128 plus its number, so an unhandled SIGTERM (15) gives 143 and cannot pass for a
        // clean exit.
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    // The kill alone would leave a zombie; this blocking call collects it.
    waitpid(pid, &status, 0);
    return -1;
}

TEST(UpdateServerProgram, ServesTheSampleUpdateUntilItIsStopped) {
    testkit::TempFolder tmp;
    const std::string portFile = tmp / "port";
    pid_t pid = Spawn({Built("sample/server"), "--port-file", portFile});
    ASSERT_GT(pid, 0);
    // Waits up to about 2 s for the file and stops as soon as it exists.
    for (int i = 0; i < 200 && !engine::files::FileExists(portFile); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(engine::files::FileExists(portFile));
    // The file holds the number and a newline, as the next test checks; stoi stops at the newline.
    const int port = std::stoi(engine::files::ReadAllText(portFile));
    ASSERT_GT(port, 0);

    httplib::Client client("127.0.0.1", port);
    // The result is false when no answer came at all; an HTTP error is still a result, with its
    // status.
    auto manifest = client.Get("/update.ini");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->status, 200);
    // The port is known only at run time, so finding it in the manifest shows that the server
    // filled in its own address.
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    EXPECT_NE(manifest->body.find("UpdateInfoUrl=" + base + "/update.ini"), std::string::npos)
        << manifest->body;
    EXPECT_NE(manifest->body.find("PatchInfoUrl=" + base + "/patch/6"), std::string::npos) << manifest->body;
    auto list = client.Get("/patch/6/patch.txt");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->body, engine::files::ReadAllText(Built("sample/server/patch/6/patch.txt")));
    EXPECT_EQ(client.Get("/patch/6/nothing")->status, 404);

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // 0 needs the program to handle the signal and exit by itself.
    EXPECT_EQ(Wait(pid), 0);
    EXPECT_FALSE(client.Get("/update.ini"));  // nothing listens any more
}

// A given port is used as it is; one that is taken is refused with status 1.
TEST(UpdateServerProgram, ListensAtAGivenPort) {
    testkit::TempFolder tmp;
    testkit::HttpServer taken;
    const int busy = taken.Start();
    pid_t refused = Spawn({Built("sample/server"), "--port", std::to_string(busy)});
    ASSERT_GT(refused, 0);
    // The port is still held by the other server here, so the program has to give up by itself,
    // with 1 and not the 2 of a wrong command line.
    EXPECT_EQ(Wait(refused), 1);
    taken.Stop();  // now free: the server takes it
    const std::string portFile = tmp / "port";
    pid_t pid = Spawn({Built("sample/server"), "--port", std::to_string(busy), "--port-file", portFile});
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 200 && !engine::files::FileExists(portFile); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The file is written for a given port too, not just for one that the program picked.
    EXPECT_EQ(engine::files::ReadAllText(portFile), std::to_string(busy) + "\n");
    httplib::Client client("127.0.0.1", busy);
    auto manifest = client.Get("/update.ini");
    ASSERT_TRUE(manifest);
    EXPECT_NE(manifest->body.find("UpdateInfoUrl=http://127.0.0.1:" + std::to_string(busy) + "/update.ini"),
              std::string::npos);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(Wait(pid), 0);
}

// A script that dies never leaves the server behind: it ends with its parent.
TEST(UpdateServerProgram, EndsWithItsParent) {
    testkit::TempFolder tmp;
    const std::string portFile = tmp / "port";
    // The shell starts the server in the background, loops until the port file has content (-s),
    // and exits. Without that loop it could be gone before the server had started, and the test
    // would show nothing.
    const std::string script = "'" + Program("updateserver") + "' '" + Built("sample/server") +
                               "' --port-file '" + portFile + "' 2>/dev/null & while [ ! -s '" + portFile +
                               "' ]; do sleep 0.01; done";
    // Spawn cannot be used here, as it would put the updateserver's path in front.
    std::vector<std::string> args = {"/bin/sh", "-c", script};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t shell = -1;
    ASSERT_EQ(posix_spawn(&shell, "/bin/sh", nullptr, nullptr, argv.data(), environ), 0);
    // Reaps just the shell. The server is a grandchild, which waitpid cannot wait for, so its end
    // is seen below by its silence.
    EXPECT_EQ(Wait(shell), 0);
    ASSERT_TRUE(engine::files::FileExists(portFile));
    httplib::Client client("127.0.0.1", std::stoi(engine::files::ReadAllText(portFile)));
    // Keeps a single attempt short, so that the polling below stays bounded.
    client.set_connection_timeout(std::chrono::milliseconds(200));
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = !client.Get("/update.ini");
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(gone);
}

// Status 1 stands for a folder that cannot be served, 2 for a wrong command line. The ports 0 and
// 65536 lie just outside the range 1 to 65535. A program that started serving instead would be
// killed by Wait and show up as -1.
TEST(UpdateServerProgram, RefusesWhatItCannotServe) {
    testkit::TempFolder tmp;
    struct Case {
        std::vector<std::string> args;
        int exit;
    };
    for (const Case& c : std::vector<Case>{{{tmp / "missing"}, 1},  // no such folder
                                           {{tmp.path()}, 1},       // a folder without update.ini
                                           {{}, 2},
                                           {{"--port-file"}, 2},
                                           {{Built("sample/server"), "--port", "0"}, 2},
                                           {{Built("sample/server"), "--port", "65536"}, 2},
                                           {{Built("sample/server"), "--port", "http"}, 2},
                                           {{"--fast", Built("sample/server")}, 2}}) {
        pid_t pid = Spawn(c.args);
        ASSERT_GT(pid, 0);
        // The case without arguments has no args[0] to print.
        EXPECT_EQ(Wait(pid), c.exit) << (c.args.empty() ? "" : c.args[0]);
    }
}

}  // namespace
