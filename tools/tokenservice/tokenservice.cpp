// tokenservice: testkit's token service of the access gateway on loopback as a program, for running the
// host's gateway library against it by hand or from a script (`./dev run`).
//
//   tokenservice [--port N] [--port-file FILE] [--entry ENTRY ...]
//
// Exit status: 0 stopped by SIGTERM, SIGINT or the end of its parent; 1 it cannot listen or write the port
// file; 2 wrong use.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/device/Network.h"
#include "engine/io/Files.h"
#include "testkit/net/TokenService.h"
#include "tools/cli/CommandLine.h"
#include "tools/cli/ServerStop.h"

namespace {

constexpr const char* kUsage = R"(usage: tokenservice [--port N] [--port-file FILE] [--entry ENTRY ...]

Serves the access gateway's token service on 127.0.0.1 at a free or a given port: POST /kgw/token answers
the request with a fresh token and the server list, POST /kgw/result takes connect reports.

  --entry ENTRY      an entry of the server list, in order: ADDRESS,PORT,UDPPORT,REAL (REAL 1 for a game
                     server reached directly, 0 for a relay of the gateway), then optionally ";" and the
                     entry's echo point ADDRESS,PORT, as in 127.0.0.1,7201,7202,0;127.0.0.1,7301
  --port N           listen at port N (1..65535) instead of a free one; a port that is taken is an error
  --port-file FILE   write the port number (digits and a line feed) to FILE once the service listens; the
                     file is written whole or not at all, and FILE's folder must exist
  --version          the version
  --help             this text

Prints "listening on 127.0.0.1:PORT", then each request with its status, to standard error (never a token
or a report's content). Runs until SIGTERM or SIGINT, or until its parent process ends.
Exit status: 0 stopped, 1 it cannot listen or write the port file, 2 wrong use.
)";

std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t to; (to = text.find(at, from)) != std::string::npos; from = to + 1)
        parts.push_back(text.substr(from, to - from));
    parts.push_back(text.substr(from));
    return parts;
}

// "ADDRESS,PORT" parts checked: an IPv4 address and a port; the texts as given.
void CheckPoint(const std::string& entry, const std::string& address, const std::string& port) {
    if (!engine::net::ParseIPv4(address))
        throw cli::WrongUse("--entry '" + entry + "': '" + address + "' is not an IPv4 address");
    cli::WholeNumber("--entry", port, 1, 65535);
}

testkit::TokenService::Entry EntryOf(const std::string& text) {
    const std::vector<std::string> halves = Split(text, ';');
    const std::vector<std::string> normal = Split(halves[0], ',');
    if (halves.size() > 2 || normal.size() != 4)
        throw cli::WrongUse("--entry needs ADDRESS,PORT,UDPPORT,REAL[;ADDRESS,PORT], not '" + text + "'");
    CheckPoint(text, normal[0], normal[1]);
    cli::WholeNumber("--entry", normal[2], 0, 65535);
    cli::WholeNumber("--entry", normal[3], 0, 1);
    testkit::TokenService::Entry entry;
    entry.normal = normal;
    if (halves.size() == 2) {
        const std::vector<std::string> echo = Split(halves[1], ',');
        if (echo.size() != 2)
            throw cli::WrongUse("--entry's echo point needs ADDRESS,PORT, not '" + halves[1] + "'");
        CheckPoint(text, echo[0], echo[1]);
        entry.echo = echo;
    }
    return entry;
}

}  // namespace

int main(int argc, char** argv) {
    cli::CommandLine cl("tokenservice", kUsage);
    int wantedPort = 0;
    std::string portFile;
    std::vector<testkit::TokenService::Entry> entries;
    cl.App().add_option_function<std::string>("--port", [&](const std::string& v) {
        wantedPort = static_cast<int>(cli::WholeNumber("--port", v, 1, 65535));
    });
    cl.App().add_option("--port-file", portFile);
    std::vector<std::string> entryTexts;
    cl.App()
        .add_option("--entry", entryTexts)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cl.Parse(argc, argv);
    if (!cl.Arguments().empty()) cl.Fail("unexpected argument '" + cl.Arguments()[0] + "'");
    for (const std::string& v : entryTexts) {
        try {
            entries.push_back(EntryOf(v));
        } catch (const cli::WrongUse& e) {
            cl.Fail(e.what());
        }
    }

    if (!cli::WatchForStop()) return 0;

    return cl.Run([&] {
        // The port file's folder is there before the service listens: a script waiting for the file learns
        // at once that it never comes.
        if (const std::string folder = engine::files::FolderName(portFile); !folder.empty())
            cli::CheckFolder(folder);
        testkit::TokenService service;
        service.SetServers(entries);
        service.Http().OnServed([](const testkit::HttpServer::Served& s) {
            std::fprintf(stderr, "tokenservice: %s %s %d\n", s.method.c_str(), s.path.c_str(), s.status);
        });
        const int port = service.Start(wantedPort);
        if (!portFile.empty()) engine::files::WriteAllText(portFile, std::to_string(port) + "\n");
        std::fprintf(stderr, "tokenservice: listening on 127.0.0.1:%d\n", port);
        cli::WaitForStop();
        service.Stop();
        std::fprintf(stderr, "tokenservice: stopped\n");
        return 0;
    });
}
