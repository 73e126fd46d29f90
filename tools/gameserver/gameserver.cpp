// gameserver: testkit's game server on loopback as a program, for running the host against it by hand or from
// a script (`./dev run`).
//
//   gameserver [--port N] [--port-file FILE] [--echo none|raw|frames]
//
// Exit status: 0 stopped by SIGTERM, SIGINT or the end of its parent; 1 it cannot listen or write the port
// file; 2 wrong use.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "testkit/net/GameServer.h"
#include "tools/cli/CommandLine.h"
#include "tools/cli/ServerStop.h"

namespace {

constexpr const char* kUsage = R"(usage: gameserver [--port N] [--port-file FILE] [--echo none|raw|frames]

Serves the game connection's transport (knet framing) on 127.0.0.1 at a free or a given port.

  --port N           listen at port N (1..65535) instead of a free one; a port that is taken is an error
  --port-file FILE   write the port number (digits and a line feed) to FILE once the server listens; the
                     file is written whole or not at all, and FILE's folder must exist
  --echo MODE        what comes back: frames (the default) every packet as it was sent, re-framed; raw every
                     byte unchanged; none nothing but the answers to pings
  --version          the version
  --help             this text

Prints "listening on 127.0.0.1:PORT", then each connection, packet and close, to standard error. Runs until
SIGTERM or SIGINT, or until its parent process ends.
Exit status: 0 stopped, 1 it cannot listen or write the port file, 2 wrong use.
)";

// The --echo values, in the words of the help.
testkit::GameServer::Echo EchoOf(const std::string& v) {
    if (v == "none") return testkit::GameServer::Echo::None;
    if (v == "raw") return testkit::GameServer::Echo::Raw;
    if (v == "frames") return testkit::GameServer::Echo::Frames;
    throw cli::WrongUse("--echo needs none, raw or frames, not '" + v + "'");
}

const char* KindName(testkit::GameServer::Record::Kind kind) {
    switch (kind) {
        case testkit::GameServer::Record::Kind::Accepted:
            return "accepted";
        case testkit::GameServer::Record::Kind::Received:
            return "received";
        case testkit::GameServer::Record::Kind::Sent:
            return "sent";
        case testkit::GameServer::Record::Kind::Closed:
            return "closed";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    cli::CommandLine cl("gameserver", kUsage);
    int wantedPort = 0;
    std::string portFile;
    testkit::GameServer::Behaviour behaviour;
    behaviour.echo = testkit::GameServer::Echo::Frames;
    cl.App().add_option_function<std::string>("--port", [&](const std::string& v) {
        wantedPort = static_cast<int>(cli::WholeNumber("--port", v, 1, 65535));
    });
    cl.App().add_option("--port-file", portFile);
    cl.App().add_option_function<std::string>("--echo",
                                              [&](const std::string& v) { behaviour.echo = EchoOf(v); });
    cl.Parse(argc, argv);
    if (!cl.Arguments().empty()) cl.Fail("unexpected argument '" + cl.Arguments()[0] + "'");

    if (!cli::WatchForStop()) return 0;

    return cl.Run([&] {
        // The port file's folder is there before the server listens: a script waiting for the file learns
        // at once that it never comes.
        if (const std::string folder = engine::files::FolderName(portFile); !folder.empty())
            cli::CheckFolder(folder);
        testkit::GameServer server;
        server.SetBehaviour(behaviour);
        const int port = server.Start(wantedPort);
        if (!portFile.empty()) engine::files::WriteAllText(portFile, std::to_string(port) + "\n");
        std::fprintf(stderr, "gameserver: listening on 127.0.0.1:%d\n", port);
        size_t logged = 0;
        cli::WaitForStop([&] {
            std::vector<testkit::GameServer::Record> records = server.Records();
            for (; logged < records.size(); ++logged) {
                const auto& r = records[logged];
                if (r.kind == testkit::GameServer::Record::Kind::Sent) continue;
                std::fprintf(stderr, "gameserver: connection %llu %s",
                             static_cast<unsigned long long>(r.connection), KindName(r.kind));
                if (r.kind == testkit::GameServer::Record::Kind::Received)
                    std::fprintf(stderr, " command %d, %zu bytes", r.cmd, r.bytes.size());
                if (r.kind == testkit::GameServer::Record::Kind::Closed)
                    std::fprintf(stderr, " by %s", r.closedBy.c_str());
                std::fputc('\n', stderr);
            }
        });
        server.Stop();
        std::fprintf(stderr, "gameserver: stopped\n");
        return 0;
    });
}
