// updateserver: serves an update (as tools/mkupdate lays it out) on loopback until it is told to stop, for
// running the host against it by hand or from a script (`./dev run`).
//
//   updateserver FOLDER [--port N] [--port-file FILE]
//
// Exit status: 0 stopped by SIGTERM, SIGINT or the end of its parent; 1 the folder cannot be served; 2 wrong
// use.
#include <cstdio>
#include <string>

#include "engine/io/Files.h"
#include "testkit/HttpServer.h"
#include "testkit/boot/UpdateServer.h"
#include "tools/cli/CommandLine.h"
#include "tools/cli/ServerStop.h"

namespace {

constexpr const char* kUsage = R"(usage: updateserver FOLDER [--port N] [--port-file FILE]

Serves FOLDER (update.ini at the top, patch/<N>/patch.txt and the files beside it, as tools/mkupdate writes
them; any other file as it is) over HTTP on 127.0.0.1 at a free or a given port. The manifest is served with
its relative addresses completed and naming the address it is served at.

  --port N           listen at port N (1..65535) instead of a free one; a port that is taken is an error
  --port-file FILE   write the port number (digits and a line feed) to FILE once the server listens; the
                     file is written whole or not at all
  --version          the version
  --help             this text

Prints "listening on http://127.0.0.1:PORT" and then one line per request answered, HEAD requests included:
method, path, status and the body's size ("updateserver: GET /update.ini 200 412 bytes"), on standard error.
Runs until SIGTERM or SIGINT, or until its parent process ends.
Exit status: 0 stopped, 1 the folder cannot be served, 2 wrong use.
)";

}  // namespace

int main(int argc, char** argv) {
    cli::CommandLine cl("updateserver", kUsage);
    std::string portFile;
    int wantedPort = 0;
    cl.App().add_option_function<std::string>("--port", [&](const std::string& v) {
        wantedPort = static_cast<int>(cli::WholeNumber("--port", v, 1, 65535));
    });
    cl.App().add_option("--port-file", portFile);
    cl.Parse(argc, argv);
    if (cl.Arguments().empty()) cl.Fail("give the FOLDER to serve");
    if (cl.Arguments().size() > 1) cl.Fail("give one FOLDER");
    const std::string& folder = cl.Arguments()[0];

    if (!cli::WatchForStop()) return 0;

    return cl.Run([&] {
        cli::CheckFolder(folder);
        cli::CheckReadable(engine::files::Combine(folder, "update.ini"));
        testkit::UpdateServer server(folder);
        server.Http().OnServed([](const testkit::HttpServer::Served& r) {
            const std::string size = r.bytes >= 0 ? std::to_string(r.bytes) + " bytes" : "size unknown";
            std::fprintf(stderr, "updateserver: %s %s %d %s\n", r.method.c_str(), r.path.c_str(), r.status,
                         size.c_str());
        });
        const int port = server.Start(wantedPort);
        if (!portFile.empty()) engine::files::WriteAllText(portFile, std::to_string(port) + "\n");
        std::fprintf(stderr, "updateserver: listening on %s, serving %s\n", server.BaseUrl().c_str(),
                     folder.c_str());
        cli::WaitForStop();
        server.Stop();
        std::fprintf(stderr, "updateserver: stopped\n");
        return 0;
    });
}
