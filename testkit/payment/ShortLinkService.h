#pragma once
// testkit::ShortLinkService: a stand-in of the maker's link-shortening service ("/urlmap/encode",
// docs/formats.md "Web-pay link") on a loopback testkit::HttpServer, for the web-pay channel's tests. It
// reads the form field "longurl", checks that it starts with the configured page address followed by "?" and
// carries the seven query keys in order, and answers {"code":1,"shorturl":...} with a fresh link on the
// configured host; a request that fails its checks is answered {"code":0,"shorturl":""} and counted. The
// next answers can be scripted (Script), each mode used once. Thread-safe: the server's threads answer.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "testkit/HttpServer.h"

namespace testkit {

class ShortLinkService {
public:
    enum class Mode {
        Shorten,      // the checks, then a link on the configured host
        CodeZero,     // {"code":0,"shorturl":"https://<host>/abc"}
        EmptyLink,    // {"code":1,"shorturl":""}
        HttpLink,     // {"code":1,"shorturl":"http://<host>/abc"}
        ForeignHost,  // {"code":1,"shorturl":"https://evil.example.test/abc"}
        NotJson,      // "not json"
        NoContent,    // status 204, no body
        ServerError,  // status 500
        Stall,        // no byte for `stall`, then a good answer
    };

    // `pageUrl`: the page address the long links must start with; `linkHost`: the host of the links made.
    ShortLinkService(std::string pageUrl, std::string linkHost);
    ~ShortLinkService();

    // Starts the server; returns its base address ("http://127.0.0.1:<port>").
    std::string Start();
    void Stop();
    // The mode of the next answer not yet scripted; `stall` is the wait of Mode::Stall.
    void Script(Mode mode, std::chrono::milliseconds stall = std::chrono::milliseconds(3000));

    // The long links received, in order (the n-th is answered with the link ".../s<n>" when shortened), and
    // how many failed the checks.
    std::vector<std::string> LongUrls() const;
    size_t Violations() const;
    HttpServer& Server();

    struct Impl;

private:
    std::shared_ptr<Impl> m;
};

}  // namespace testkit
