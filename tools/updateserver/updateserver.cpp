// updateserver: serves an update (as tools/mkupdate lays it out) on loopback until it is told to stop, for
// running the host against it by hand or from a script (`./dev run`).
//
//   updateserver FOLDER [--port N] [--port-file FILE]
//
// Exit status: 0 stopped by SIGTERM, SIGINT or the end of its parent; 1 the folder cannot be served; 2 wrong
// use.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/io/Files.h"
#include "testkit/boot/UpdateServer.h"

namespace {

constexpr const char* kUsage = R"(usage: updateserver FOLDER [--port N] [--port-file FILE]

Serves FOLDER (update.ini at the top, patch/<N>/patch.txt and the files beside it, as tools/mkupdate writes
them; any other file as it is) over HTTP on 127.0.0.1 at a free or a given port. The manifest is served with its
relative addresses completed and naming the address it is served at.

  --port N           listen at port N (1..65535) instead of a free one; a port that is taken is an error
  --port-file FILE   write the port number (digits and a line feed) to FILE once the server listens; the
                     file is written whole or not at all
  --help             this text

Prints "listening on http://127.0.0.1:PORT" and then each request (method and path) to standard error. Runs until SIGTERM or SIGINT, or until its parent process ends.
Exit status: 0 stopped, 1 the folder cannot be served, 2 wrong use.
)";

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

[[noreturn]] void Usage(const std::string& message) {
    std::fprintf(stderr, "updateserver: %s\n(see updateserver --help)\n", message.c_str());
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder, portFile;
    int wantedPort = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--port") {
            if (i + 1 >= argc) Usage("--port needs a number");
            char* end = nullptr;
            long v = std::strtol(argv[++i], &end, 10);
            if (!end || *end || v < 1 || v > 65535) Usage("--port needs a number from 1 to 65535");
            wantedPort = static_cast<int>(v);
        } else if (a == "--port-file") {
            if (i + 1 >= argc) Usage("--port-file needs a file");
            portFile = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            Usage("unknown option '" + std::string(a) + "'");
        } else if (folder.empty()) {
            folder = a;
        } else {
            Usage("give one FOLDER");
        }
    }
    if (folder.empty()) Usage("give the FOLDER to serve");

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
        if (!engine::files::FolderExists(folder)) throw std::runtime_error("no folder " + folder);
        if (!engine::files::FileExists(engine::files::Combine(folder, "update.ini")))
            throw std::runtime_error("no update.ini in " + folder);
        testkit::UpdateServer server(folder);
        const int port = server.Start(wantedPort);
        if (!portFile.empty()) engine::files::WriteAllText(portFile, std::to_string(port) + "\n");
        std::fprintf(stderr, "updateserver: listening on %s, serving %s\n", server.BaseUrl().c_str(),
                     folder.c_str());
        size_t logged = 0;
        while (!g_stop && getppid() == parent) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::vector<testkit::RecordedRequest> requests = server.Http().Requests();
            for (; logged < requests.size(); ++logged)
                std::fprintf(stderr, "updateserver: %s %s\n", requests[logged].method.c_str(),
                             requests[logged].path.c_str());
        }
        server.Stop();
        std::fprintf(stderr, "updateserver: stopped\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "updateserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
