#pragma once
// engine::HttpStream: a blocking HTTP GET for worker threads, read into the caller's buffer and abortable
// from any thread. It drives its own libcurl transfer on the calling thread; the rules it shares with
// WebRequest (addresses, redirects, time-outs) are in Http.h and docs/engine.md, "HTTP".
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {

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
