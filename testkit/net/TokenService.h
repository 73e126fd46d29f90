#pragma once
// testkit::TokenService: the access gateway's token service on loopback, over testkit::HttpServer, as our
// library `kgw` talks to it (docs/formats.md, "Access gateway library (kgw)").
//
// - POST /kgw/token with the request parameters (a JSON object; `proid`, `bsid`, `port` integers, `cid` a
//   text) is answered 200 with a token answer: `bsid` and `port` as the request's numbers in decimal text,
//   `ip` "127.0.0.1", `result` "0", the server list, and a fresh token of 32 lower-case hexadecimal digits
//   from the system's secure random source. Every token issued is kept in the registry (token, proid, bsid,
//   cid, time of issue) that the test game server consults. A body that is not a JSON object is answered 400.
// - POST /kgw/result records the connect report's body and answers 200.
//
// The server list is one `servers` element whose `s` lists the entries set; an entry may lack either list or
// hold any texts (for the faults of a reader). Faults of the token answer: any status, a stall before it, a
// body of one's own (not JSON, say), or an edit of the answer's JSON (a `result` other than "0", numbers in
// place of texts, a "|" in `desc`). Thread-safe: the set-up may change while it serves.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/text/Json.h"
#include "testkit/HttpServer.h"

namespace testkit {

class TokenService {
public:
    using Clock = std::chrono::system_clock;

    // One element of the server list's `s`.
    struct Entry {
        std::optional<std::vector<std::string>> normal;  // address, port, UDP port, real-server flag
        std::optional<std::vector<std::string>> echo;    // the echo point's address and port
    };
    // An entry for an access point, with its echo point when `echoPort` is above 0.
    static Entry Point(std::string address, int port, int udpPort, int real, int echoPort = 0);

    struct Issued {
        std::string token;
        int32_t proid = 0;
        int32_t bsid = 0;
        std::string cid;
        Clock::time_point time;
    };

    // A fault of the token answer.
    struct Fault {
        int status = 0;                      // this status (and a short text) instead of the answer; 0: 200
        std::chrono::milliseconds stall{0};  // no byte at all for this long, then the answer
        std::optional<std::string> body;     // this body instead of the answer (with a 200 unless status)
        std::function<void(engine::Json&)> edit;  // changes the answer's JSON before it is written
        int times = -1;  // the requests it applies to, then it is gone; -1: every one
    };

    explicit TokenService(HttpServer::Options options = {});
    ~TokenService();
    TokenService(const TokenService&) = delete;
    TokenService& operator=(const TokenService&) = delete;

    int Start(int port = 0);  // binds the loopback port (0: a free one); returns it
    void Stop();
    int Port() const { return m_http.Port(); }
    std::string TokenUrl() const { return m_http.Url("/kgw/token"); }
    std::string ResultUrl() const { return m_http.Url("/kgw/result"); }
    HttpServer& Http() { return m_http; }

    // The library's settings naming this service (docs/formats.md, "Settings file"), with the speed test's
    // `round_timeout_ms` and the requests' `timeout_ms` when above 0.
    std::string SettingsText(int roundTimeoutMs = 0, int timeoutMs = 0) const;

    void SetServers(std::vector<Entry> entries);
    void SetFault(Fault fault);
    void ClearFault();

    // The registry: every token issued, in order; one by its text.
    std::vector<Issued> Tokens() const;
    std::optional<Issued> Find(std::string_view token) const;
    // The bodies of the connect reports, in order.
    std::vector<std::string> Results() const;
    std::vector<RecordedRequest> Requests(std::string_view path) const { return m_http.Requests(path); }

    struct Impl;

private:
    HttpServer m_http;
    std::unique_ptr<Impl> m;
};

}  // namespace testkit
