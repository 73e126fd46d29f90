#pragma once
// HTTP for the host, over libcurl.
//
// - WebRequest: one request driven from the main thread. http::Pump() (called once a frame by the frame loop,
//   and by WebRequest::IsDone()) advances every request in flight without blocking and raises completion
//   callbacks. WebRequest and Pump() belong to the main thread.
// - HttpStream: a blocking GET for worker threads, read into the caller's buffer, abortable from any thread.
//
// Rules common to both (docs/engine.md, "HTTP"): only http and https go over the network; TLS peers are
// always verified; redirects are followed up to five times and never from https to http; a connect time-out
// and a stall time-out always apply, even without a total time-out; a failed transfer is a network error, a
// response with status >= 400 an HTTP error.
#include <atomic>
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

#include "engine/Bytes.h"

namespace engine {

namespace http {

// Redirects followed at most per request; one more ends it with a network error.
inline constexpr int kMaxRedirects = 5;
inline constexpr std::chrono::milliseconds kDefaultConnectTimeout{30000};
inline constexpr std::chrono::milliseconds kDefaultStallTimeout{30000};

// Whether a transfer now at `from` may follow a redirect to `to`: the target must be http or https, and a
// transfer that is on https never continues on plain http.
bool RedirectAllowed(std::string_view from, std::string_view to);

// Advances every WebRequest in flight without blocking and raises the completion callbacks that are due, on
// the calling (main) thread. Safe to call from inside a completion callback.
void Pump();

// HTTP's part of the engine's install (engine/EngineInstall.h): Pump() as a standing system at the start of
// every frame's message phase.
void Install();

// Requests sent and not yet complete (network and disk), for diagnostics and tests.
std::size_t InFlight();

}  // namespace http

// A form for a POST: text fields and binary parts in the order added. Without a binary part it is sent URL
// encoded (application/x-www-form-urlencoded), with one it is multipart/form-data.
class WebForm {
public:
    WebForm();

    void AddField(std::string name, std::string value);
    void AddBinary(std::string name, Bytes data, std::string fileName,
                   std::string mimeType = "application/octet-stream");

    bool IsMultipart() const { return m_hasBinary; }
    std::string ContentType() const;
    Bytes Body() const;

private:
    struct Part {
        std::string name;
        std::string data;
        bool binary = false;
        std::string fileName;
        std::string mimeType;
    };
    void KeepBoundaryUnique();

    std::vector<Part> m_parts;
    std::string m_boundary;
    bool m_hasBinary = false;
};

// One HTTP request polled or called back on the main thread. Made by the factories below and held by
// std::shared_ptr; destroying it aborts the transfer without a callback.
//
// Addresses with "file://" and plain paths (no "://") are read from disk: a request that completes with code
// 200 and the file's bytes, or a network error when the file cannot be read.
class WebRequest : public std::enable_shared_from_this<WebRequest> {
    struct Tag {};

public:
    using Callback = std::function<void(WebRequest&)>;

    static std::shared_ptr<WebRequest> Get(std::string url);
    static std::shared_ptr<WebRequest> Post(std::string url, const WebForm& form);
    static std::shared_ptr<WebRequest> PostRaw(std::string url, Bytes body, std::string contentType);
    // Any verb ("GET", "POST", "PUT", "DELETE", "HEAD", ...), with an optional body.
    static std::shared_ptr<WebRequest> Create(std::string method, std::string url, Bytes body = {},
                                              std::string contentType = {});

    WebRequest(Tag, std::string method, std::string url, Bytes body, std::string contentType);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& Method() const;
    const std::string& Url() const;

    // Options; each throws InvalidOperation once the request is sent.
    void SetHeader(std::string name, std::string value);  // replaces a header of the same name
    int Timeout() const;                                  // whole seconds, 0 = no total time-out
    void Timeout(int seconds);
    std::chrono::milliseconds ConnectTimeout() const;
    void ConnectTimeout(std::chrono::milliseconds value);
    std::chrono::milliseconds StallTimeout() const;  // longest time without a byte in either direction
    void StallTimeout(std::chrono::milliseconds value);
    // Writes a successful body (status < 400) to `target` instead of memory: downloaded to a temporary file
    // in the same folder and renamed over the target once complete, so the target is never left half written.
    void DownloadTo(std::filesystem::path target);

    // Called once when a sent request completes (also after Abort()), inside http::Pump().
    void OnComplete(Callback callback);

    void Send();   // throws InvalidOperation when already sent
    void Abort();  // ends a request in flight with the network error "aborted"

    bool IsSent() const;
    bool IsDone() const;  // pumps when the request is still in flight, so a busy poll progresses
    bool IsNetworkError() const;
    bool IsHttpError() const;          // a response arrived with status >= 400
    const std::string& Error() const;  // "" while in flight and on success
    long ResponseCode() const;         // 0 until a response arrived
    const Bytes& Body() const;         // exactly the bytes received (empty when written to a file)
    std::string Text() const;          // the body as UTF-8, invalid sequences replaced by U+FFFD
    float DownloadProgress() const;    // 0..1; stays 0 while the length is unknown, 1 once done
    std::uint64_t DownloadedBytes() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

// A blocking GET for worker threads. Construct, set time-outs, Open(), then Read() until it returns 0.
// Abort() may be called from any other thread; a blocked Open() or Read() then throws promptly.
//
// With a range start, the stream always begins at that byte: when the server ignores the range and sends the
// whole body, the bytes before the start are skipped here.
class HttpStream {
public:
    explicit HttpStream(std::string url, std::int64_t rangeStart = 0);
    ~HttpStream();
    HttpStream(const HttpStream&) = delete;
    HttpStream& operator=(const HttpStream&) = delete;

    std::chrono::milliseconds ConnectTimeout() const;
    void ConnectTimeout(std::chrono::milliseconds value);
    std::chrono::milliseconds StallTimeout() const;
    void StallTimeout(std::chrono::milliseconds value);

    // Connects, follows redirects and reads the response head. Throws IoError on a transport failure, on a
    // status >= 400 (naming the status and reason), on a stall, or when aborted.
    void Open();

    long Status() const;
    std::int64_t ContentLength() const;  // bytes from the range start to the end; -1 when not announced
    const std::optional<std::string>& LastModified() const;  // the Last-Modified header, none when absent

    // Reads up to n bytes into buffer, blocking until at least one byte arrives; returns 0 at the end of the
    // body. Throws IoError when the transfer fails (a truncated body included), stalls, or is aborted.
    std::size_t Read(std::uint8_t* buffer, std::size_t n);

    void Abort();
    bool IsAborted() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

}  // namespace engine
