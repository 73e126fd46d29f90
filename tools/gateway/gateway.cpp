// gateway: testkit's access gateway on loopback as a program, with the echo point the speed test measures,
// for running the host through it by hand or from a script (`./dev run`).
//
//   gateway --allow GOAL [--allow GOAL ...] [--port N] [--port-file FILE] [--echo-port N]
//           [--echo-port-file FILE] [--echo-delay-ms N] [--preamble-timeout-ms N] [--connect-timeout-ms N]
//
// Exit status: 0 stopped by SIGTERM, SIGINT or the end of its parent; 1 it cannot listen or write a port
// file; 2 wrong use.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "testkit/EchoPoint.h"
#include "testkit/net/AccessGateway.h"
#include "tools/cli/CommandLine.h"
#include "tools/cli/ServerStop.h"

namespace {

// The two timeout defaults named here are not set in main but come from AccessGateway::Options, so
// a change there has to be carried into this text. The echo delay's default of 0 is set in main.
constexpr const char* kUsage =
    R"(usage: gateway --allow GOAL [--allow GOAL ...] [--port N] [--port-file FILE] [--echo-port N]
               [--echo-port-file FILE] [--echo-delay-ms N] [--preamble-timeout-ms N]
               [--connect-timeout-ms N]

Relays TCP connections on 127.0.0.1 to the game servers their goal preamble names (8 bytes: the IPv4
address, then the port as 4 bytes little-endian), and to no others.

  --allow GOAL              a goal it relays to, as 127.0.0.1:7101 (IPv4 address and port); at least one
  --port N                  listen at port N (1..65535) instead of a free one; a port that is taken is an error
  --port-file FILE          write the port number (digits and a line feed) to FILE once it listens; the file
                            is written whole or not at all, and FILE's folder must exist
  --echo-port N             also serve an echo point at port N: every byte back unchanged (the speed test's)
  --echo-port-file FILE     serve the echo point (at a free port unless --echo-port) and write its port to FILE
  --echo-delay-ms N         the echo's added delay before each answer (default 0)
  --preamble-timeout-ms N   how long a connection may take to send its 8 bytes (default 5000)
  --connect-timeout-ms N    how long reaching a goal may take (default 5000)
  --version                 the version
  --help                    this text

Prints "listening on 127.0.0.1:PORT" (and "echo on 127.0.0.1:PORT"), then each connection as it ends (its
goal, how it ended, the bytes relayed each way and who closed it), to standard error. Runs until SIGTERM or
SIGINT, or until its parent process ends.
Exit status: 0 stopped, 1 it cannot listen or write a port file, 2 wrong use.
)";

// Accepts 0 up to 3600000 milliseconds, which is one hour. The option's name is passed along for
// WholeNumber to use.
std::chrono::milliseconds Millis(const char* option, const std::string& v) {
    return std::chrono::milliseconds(cli::WholeNumber(option, v, 0, 3600000));
}

// The port file's folder is there before the server listens: a script waiting for the file learns at once
// that it never comes.
void CheckPortFile(const std::string& file) {
    // main calls this for port files that were not asked for as well; an empty folder name leaves
    // nothing to check.
    if (const std::string folder = engine::files::FolderName(file); !folder.empty()) cli::CheckFolder(folder);
}

}  // namespace

// Parsing fills the variables through the callbacks, then the goals are checked, and only then is
// anything started. The callbacks hold references to these locals, which is fine because both last
// until main returns.
int main(int argc, char** argv) {
    cli::CommandLine cl("gateway", kUsage);
    testkit::AccessGateway::Options options;
    // 0 stands for a port not given, which the options themselves cannot produce since they start
    // at 1. It is passed on as it is to ask for a free port.
    int wantedPort = 0, echoPort = 0;
    bool echo = false;
    std::chrono::milliseconds echoDelay{0};
    std::string portFile, echoPortFile;
    std::vector<std::string> goals;
    // Each --allow takes exactly one value and repeats add up. Without the limit a vector option
    // would also swallow the words after its value, and a stray argument would be taken for a goal
    // instead of being reported below.
    cl.App()
        .add_option("--allow", goals)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cl.App().add_option_function<std::string>("--port", [&](const std::string& v) {
        wantedPort = static_cast<int>(cli::WholeNumber("--port", v, 1, 65535));
    });
    cl.App().add_option("--port-file", portFile);
    cl.App().add_option_function<std::string>("--echo-port", [&](const std::string& v) {
        echoPort = static_cast<int>(cli::WholeNumber("--echo-port", v, 1, 65535));
        echo = true;
    });
    // Either echo option turns the echo point on. With this one alone echoPort stays 0 and the
    // echo point gets a free port.
    cl.App().add_option_function<std::string>("--echo-port-file", [&](const std::string& v) {
        echoPortFile = v;
        echo = true;
    });
    cl.App().add_option_function<std::string>(
        "--echo-delay-ms", [&](const std::string& v) { echoDelay = Millis("--echo-delay-ms", v); });
    cl.App().add_option_function<std::string>("--preamble-timeout-ms", [&](const std::string& v) {
        options.preambleTimeout = Millis("--preamble-timeout-ms", v);
    });
    cl.App().add_option_function<std::string>("--connect-timeout-ms", [&](const std::string& v) {
        options.connectTimeout = Millis("--connect-timeout-ms", v);
    });
    cl.Parse(argc, argv);
    if (!cl.Arguments().empty()) cl.Fail("unexpected argument '" + cl.Arguments()[0] + "'");
    // The goals are turned into addresses after parsing, so the message can quote the text as the
    // user wrote it.
    for (const std::string& v : goals) {
        const auto goal = testkit::ParseGoal(v);
        if (!goal)
            cl.Fail("--allow needs an IPv4 address and a port such as 127.0.0.1:7101, not '" + v + "'");
        options.allow.push_back(*goal);
    }
    if (options.allow.empty())
        cl.Fail("at least one --allow GOAL is needed: a gateway relays to named goals only");

    // On false the program ends with status 0 before anything listens or a port file is written.
    if (!cli::WatchForStop()) return 0;

    return cl.Run([&] {
        CheckPortFile(portFile);
        CheckPortFile(echoPortFile);
        // Stays null when no echo was asked for, which the later steps test. Declared before the
        // gateway, so it is destroyed after it.
        std::unique_ptr<testkit::EchoPoint> echoPoint;
        if (echo) echoPoint = std::make_unique<testkit::EchoPoint>(echoDelay, false, echoPort);
        testkit::AccessGateway gateway(options);
        const int port = gateway.Start(wantedPort);
        // Written from the port Start returned, since wantedPort may be 0. The file appears only
        // once the gateway listens, so a script that sees it can connect.
        if (!portFile.empty()) engine::files::WriteAllText(portFile, std::to_string(port) + "\n");
        // Written after the gateway's file, so a script that needs both ports must wait for each
        // file and not take the first as a sign of the second.
        if (echoPoint && !echoPortFile.empty())
            engine::files::WriteAllText(echoPortFile, std::to_string(echoPoint->Port()) + "\n");
        std::fprintf(stderr, "gateway: listening on 127.0.0.1:%d\n", port);
        if (echoPoint) std::fprintf(stderr, "gateway: echo on 127.0.0.1:%d\n", echoPoint->Port());
        // One flag for each record, by its index. Connections end in any order, so a count of
        // printed lines would not do: when the second of three ends first, the flags are false,
        // true, false. This relies on a record keeping its index from one Records() call to the
        // next.
        std::vector<bool> logged;
        auto logEnded = [&] {
            const std::vector<testkit::AccessGateway::Record> records = gateway.Records();
            // Growing keeps the flags already set and adds false for new connections.
            logged.resize(records.size());
            for (size_t i = 0; i < records.size(); ++i) {
                const auto& r = records[i];
                if (logged[i] || r.end == testkit::AccessGateway::End::Open) continue;
                logged[i] = true;
                // The string made by GoalText lives until the end of this call, so its c_str()
                // stays valid while it is printed. A record without a goal must not be
                // dereferenced, hence the test.
                std::fprintf(stderr,
                             "gateway: connection %llu to %s %s, %llu bytes up, %llu down, closed by %s\n",
                             static_cast<unsigned long long>(r.connection),
                             r.goal ? testkit::GoalText(*r.goal).c_str() : "(no goal)",
                             testkit::EndName(r.end), static_cast<unsigned long long>(r.clientToGoal),
                             static_cast<unsigned long long>(r.goalToClient), r.closedBy.c_str());
            }
        };
        cli::WaitForStop(logEnded);
        gateway.Stop();
        // Prints the connections that ended since the last pass, including those ended by Stop.
        // The flags keep lines already printed from appearing twice.
        logEnded();
        std::fprintf(stderr, "gateway: stopped\n");
        return 0;
    });
}
