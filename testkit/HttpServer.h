#pragma once
// A real HTTP server on loopback for tests, started in-process on a free port. It serves files from a folder
// and scripted answers per path, records every request, and injects faults per path (status codes, stalls, a
// slow drip, a truncated body, no Content-Length, redirects, ranges honoured or ignored, a connection closed
// unanswered). Connection refused
// and unanswered connection attempts come from the two port helpers.
//
// Thread-safe: answers may be changed and requests read while it serves. Every connection is closed after its
// answer, so Stop() joins promptly; a stall or drip in progress is cut short by Stop().
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testkit {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// How the end of an answer's body is marked.
enum class Framing {
    ContentLength,  // Content-Length announced
    Chunked,        // Transfer-Encoding: chunked, no Content-Length
    Close,          // neither: the body ends when the connection closes
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    HeaderList headers;  // extra headers, in order

    Framing framing = Framing::ContentLength;
    bool ranges =
        true;  // answer one "Range: bytes=" request with 206 and the part; false sends the whole body

    // Faults.
    std::chrono::milliseconds stallBeforeHead{0};  // no byte at all for this long, then the answer
    std::optional<std::size_t> stallAt;            // after this many body bytes ...
    std::chrono::milliseconds stallFor{0};         // ... no byte for this long
    std::size_t dripBytes = 0;                     // slow drip: the body in pieces of this size ...
    std::chrono::milliseconds dripEvery{0};        // ... one piece every this long
    std::optional<std::size_t> truncateAt;  // send only this many bytes of the announced body, then close
    bool closeUnanswered = false;           // after the stall before the head, close without a byte sent
};

struct RecordedPart {
    std::string name;
    std::string fileName;  // "" for a text field
    std::string contentType;
    std::string data;
};

struct RecordedRequest {
    std::string method;
    std::string path;   // decoded, without the query
    std::string query;  // raw text after "?", "" when none
    HeaderList headers;
    HeaderList fields;                // URL-encoded form fields, or a multipart form's text fields, in order
    std::vector<RecordedPart> parts;  // every part of a multipart form, in order
    std::string body;                 // the raw body (empty for a multipart form: see parts)

    std::optional<std::string> Header(std::string_view name) const;  // case-insensitive
    std::optional<std::string> Field(std::string_view name) const;
};

class HttpServer {
public:
    struct Options {
        bool tls = false;  // https with a freshly made self-signed certificate (no client trusts it)
        int threads = 16;  // connections served at once
    };

    HttpServer();
    explicit HttpServer(Options options);
    ~HttpServer();  // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds 127.0.0.1 at the port (0: a free one) and serves from a thread; returns the port. engine::IoError
    // when the port cannot be bound (it is taken, say).
    int Start(int port = 0);
    void Stop();  // idempotent; joins every thread of the server
    int Port() const;
    std::string BaseUrl() const;                   // "http://127.0.0.1:<port>" (https with tls)
    std::string Url(std::string_view path) const;  // BaseUrl() + path

    void Answer(std::string path, Reply reply);                               // exact path, without query
    void Redirect(std::string path, std::string location, int status = 302);  // a path or a whole address
    void Remove(std::string_view path);
    void ServeFolder(std::filesystem::path folder);  // files for paths without a scripted answer
    // A function asked first for every request, on the server's threads and outside its lock (so it must be
    // thread-safe): the reply it gives is served with that reply's faults; null passes the request on to the
    // scripted answers and the folder. An empty function removes it.
    using Responder = std::function<std::shared_ptr<const Reply>(const RecordedRequest&)>;
    void Respond(Responder responder);

    // Called on the server's threads once each reply has been written, HEAD requests included (so it must be
    // thread-safe): what a request log shows of it. An empty function removes it.
    struct Served {
        std::string method;
        std::string path;
        int status = 0;
        int64_t bytes =
            -1;  // the body's length as announced (for HEAD, what GET would send); -1 when unknown
    };
    using ServedLog = std::function<void(const Served&)>;
    void OnServed(ServedLog log);

    std::vector<RecordedRequest> Requests() const;
    std::vector<RecordedRequest> Requests(std::string_view path) const;
    void ClearRequests();

    // A loopback port where connecting is refused.
    static int RefusedPort();
    // A loopback port where connection attempts are never answered (for connect time-outs).
    static int UnansweredPort();

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

}  // namespace testkit
