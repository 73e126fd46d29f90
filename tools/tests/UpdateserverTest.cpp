// updateserver run as a user runs it: every request it answers is a line of its log, HEAD requests included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/Files.h"
#include "testkit/TempFolder.h"
#include "tools/tests/ToolRun.h"

extern char** environ;

namespace {

TEST(Updateserver, LogsEveryRequestWithItsStatusAndSize) {
    testkit::TempFolder dir;
    engine::files::CreateFolder(dir / "server/patch/1");
    engine::files::WriteAllText(dir / "server/update.ini",
                                "[Setting]\nAppVersion=1.0\nPatchVersion=1\nUpdateInfoUrl=update.ini\n"
                                "PatchInfoUrl=patch/1\n");
    // A HEAD answer carries no body, so the 3000 expected in the log has to be the size the file
    // would have been sent with.
    engine::files::WriteAllText(dir / "server/patch/1/ui", std::string(3000, 'u'));
    const std::string portFile = dir / "port", errFile = dir / "err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = {tooltest::Program("updateserver"), dir / "server", "--port-file",
                                     portFile};
    // These pointers lead into the strings of `args`, which must stay unchanged until the spawn;
    // the null pointer marks the end of the list.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Waits at most 500 times 10 ms, about 5 seconds. The server writes the port file only after
    // it has started listening, so the file's presence means requests can be sent.
    for (int i = 0; i < 500 && !engine::files::FileExists(portFile); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(engine::files::FileExists(portFile));

    httplib::Client client("127.0.0.1", std::stoi(engine::files::ReadAllText(portFile)));
    auto manifest = client.Get("/update.ini");
    ASSERT_TRUE(manifest);
    auto head = client.Head("/patch/1/ui");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    auto missing = client.Get("/patch/1/nothing");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

    // The server is stopped and reaped before its log is read, so nothing is still being written
    // to the file. SIGTERM counts as an orderly stop with status 0.
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int raw = 0;
    ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);

    const std::string log = engine::files::ReadAllText(errFile);
    // Each line is searched for on its own, so their order and the server's start and stop
    // messages don't matter. The sizes of the two GET answers come from the bodies received, since
    // the manifest is completed while being served and can differ in length from the file on disk.
    for (const std::string& line :
         {"updateserver: GET /update.ini 200 " + std::to_string(manifest->body.size()) + " bytes\n",
          std::string("updateserver: HEAD /patch/1/ui 200 3000 bytes\n"),
          "updateserver: GET /patch/1/nothing 404 " + std::to_string(missing->body.size()) + " bytes\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "in\n" << log;
}

}  // namespace
