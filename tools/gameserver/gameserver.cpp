// gameserver: testkit's game server on loopback as a program, for running the host against it by hand or from
// a script (`./dev run`).
//
//   gameserver [--port N] [--port-file FILE] [--echo none|raw|frames]
//
// Exit status: 0 stopped by SIGTERM, SIGINT or the end of its parent; 1 it cannot listen; 2 wrong use.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/Files.h"
#include "testkit/net/GameServer.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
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
    CLI::App app{
        "Serves the game connection's transport (knet framing) on 127.0.0.1 at a free or a given port. With\n"
        "--echo frames (the default) every packet comes back as it was sent, re-framed; with raw every byte "
        "comes\n"
        "back unchanged; with none nothing is answered but pings. Prints \"listening on 127.0.0.1:PORT\", "
        "then\n"
        "each connection, packet and close, to standard error. Runs until SIGTERM or SIGINT, or until its "
        "parent\n"
        "process ends. Exit status: 0 stopped, 1 it cannot listen, 2 wrong use.",
        "gameserver"};
    int wantedPort = 0;
    std::string portFile;
    std::string echo = "frames";
    app.add_option("--port", wantedPort,
                   "listen at port N instead of a free one; a port that is taken is an error")
        ->check(CLI::Range(1, 65535));
    app.add_option(
        "--port-file", portFile,
        "write the port number (digits and a line feed) to FILE once the server listens; the file is "
        "written whole or not at all");
    app.add_option("--echo", echo, "what comes back: none, raw or frames (default frames)")
        ->check(CLI::IsMember({"none", "raw", "frames"}));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return e.get_exit_code() == 0 ? 0 : 2;
    }

    // The end of the parent ends the server too, so a script that dies never leaves it behind.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    if (getppid() != parent) return 0;

    try {
        testkit::GameServer server;
        testkit::GameServer::Behaviour behaviour;
        behaviour.echo = echo == "raw"      ? testkit::GameServer::Echo::Raw
                         : echo == "frames" ? testkit::GameServer::Echo::Frames
                                            : testkit::GameServer::Echo::None;
        server.SetBehaviour(behaviour);
        const int port = server.Start(wantedPort);
        if (!portFile.empty()) engine::files::WriteAllText(portFile, std::to_string(port) + "\n");
        std::fprintf(stderr, "gameserver: listening on 127.0.0.1:%d\n", port);
        size_t logged = 0;
        while (!g_stop && getppid() == parent) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
        }
        server.Stop();
        std::fprintf(stderr, "gameserver: stopped\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gameserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
