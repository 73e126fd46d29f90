// ./dev run as a developer meets it (tools/run_sample.sh on this build, in a folder of its own): both runs
// reach Main, and the command it prints for its logs reads them, since the sample's settings encrypt the logs
// to the sample's development key pair.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/tests/SampleFixture.h"
#include "testkit/Command.h"
#include "testkit/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace sampletest;

constexpr const char* kReadThem = "run_sample: read them with: ";

TEST(RunSample, ThePrintedCommandReadsTheRunsLogs) {
    testkit::TempFolder run;
    testkit::CommandResult r =
        testkit::RunCommand("GH_BUILD_DIR=" + testkit::ShellQuoted(GH_BINARY_DIR) +
                            " GH_RUN_DIR=" + testkit::ShellQuoted(run / "run") + " " +
                            testkit::ShellQuoted(Source("tools/run_sample.sh")) + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("run_sample: the host's log files are in " + run / "run/data/sdcard/Android/data/"
                                                                            "com.kovalthk.tqx/files/logfile"),
              std::string::npos)
        << r.out;
    size_t at = r.out.find(kReadThem);
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string command = r.out.substr(at + std::string(kReadThem).size(),
                                             r.out.find('\n', at) - at - std::string(kReadThem).size());

    testkit::CommandResult logs = testkit::RunCommand(command + " 2>&1");
    EXPECT_EQ(logs.status, 0) << command << "\n" << logs.out;
    // Both runs' entries, decrypted: the first run's update and each run's Main.
    EXPECT_NE(logs.out.find("Cover update.ini with version: 6"), std::string::npos) << logs.out;
    size_t mains = 0;
    for (size_t p = 0; (p = logs.out.find("[sample] Main: game version 2", p)) != std::string::npos; ++p)
        ++mains;
    EXPECT_EQ(mains, 2u) << logs.out;
}

// The private half of the key pair stays with the sample's development settings: nothing of the application
// package holds a private key, and the shipped settings name only the public half.
TEST(RunSample, TheDevelopmentKeyIsNotShipped) {
    for (const char* part : {"config", "Resources", "Scenes", "assets"})
        for (const auto& entry : fs::recursive_directory_iterator(Package(part))) {
            if (!entry.is_regular_file()) continue;
            EXPECT_EQ(engine::files::ReadAllText(entry.path()).find("PRIVATE KEY"), std::string::npos)
                << entry.path();
        }
    const std::string key = engine::files::ReadAllText(Source("app/sample/dev/xlog-dev-key.pem"));
    EXPECT_EQ(key.rfind("DEVELOPMENT KEY OF THE SAMPLE: NOT A SECRET, NEVER SHIP IT.", 0), 0u);
    EXPECT_NE(engine::files::ReadAllText(ShippedSecrets()).find("XLogPublicKey="), std::string::npos);
}

}  // namespace
