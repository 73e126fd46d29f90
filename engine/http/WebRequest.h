#pragma once
// engine::WebRequest: one HTTP request made, polled and called back on the main thread. The rules it shares
// with HttpStream (addresses, redirects, time-outs, outcomes) are in Http.h and docs/engine.md, "HTTP"; the
// process-wide driver of its transfers is RequestDriver.h.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Bytes.h"
#include "engine/http/WebForm.h"

namespace engine {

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
    // The largest response body accepted, in bytes (0, the default: no cap). A larger body, announced or
    // received, ends the request as a network error "body larger than N bytes from <address>", also for an
    // error page or a download to a file; the body of a followed redirect does not count.
    std::uint64_t MaxBodyBytes() const;
    void MaxBodyBytes(std::uint64_t bytes);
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

}  // namespace engine
