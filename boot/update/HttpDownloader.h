#pragma once
// VAvivozozo::HttpDownloader: downloads one large file (an expansion package, a new application package) on a
// worker thread of its own while the main thread polls its progress once a frame.
//
// The job: Start() on the main thread; the worker fetches the record's address (engine::HttpStream, no
// proxy), writes "PackageInfo.txt" beside the target once the answer's head has arrived, streams the body
// through a fixed buffer (64 KiB) into a temporary file beside the target ("<path>.download"), checks the
// file's MD5 digest against the record, and only then renames it over the target. So the target is only ever
// a whole, checked file: a failed, stalled, stopped or mismatching download removes the temporary file and
// leaves the target as it was. A server that sends nothing for StallTimeout() (30 s unless set) fails the
// job.
//
// Threads: CurByteNum, TotalSize and Complete may be read at any time; Error is final once Complete is true
// (the worker sets it first and publishes completion last, with release order). The downloader owns its
// worker: Dispose() and the destructor stop it (the transfer is aborted) and join it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "boot/update/PackageInfo.h"

namespace VAvivozozo {

class HttpDownloader {
public:
    explicit HttpDownloader(PackageInfo packageInfo);
    virtual ~HttpDownloader();
    HttpDownloader(const HttpDownloader&) = delete;
    HttpDownloader& operator=(const HttpDownloader&) = delete;

    int64_t CurByteNum() const { return _curByteNum.load(std::memory_order_relaxed); }
    // The length the server announced; -1 when it announced none, 0 before the answer.
    int64_t TotalSize() const { return _totalSize.load(std::memory_order_relaxed); }
    bool Complete() const { return _complete.load(std::memory_order_acquire); }
    // "" while the job runs and when it succeeded; the reason of the failure once Complete is true.
    std::string Error() const { return Complete() ? _error : std::string(); }
    // CurByteNum / TotalSize, or 0 while the length is unknown.
    float Progress() const;
    // The job record; its lastModified is filled in by the worker, so read it once Complete is true.
    const PackageInfo& Info() const { return _packageInfo; }

    // Longest time without a byte from the server (set before Start).
    std::chrono::milliseconds StallTimeout() const { return _stallTimeout; }
    void StallTimeout(std::chrono::milliseconds value) { _stallTimeout = value; }

    // Checks the record and starts the worker; once per downloader, on the main thread. An empty name or
    // address fails the job at once ("PackageInfo Error: package name reference null or empty." /
    // "PackageInfo Error: address reference null or empty."), without a worker.
    void Start();
    // Stops and joins the worker, drops the buffer and clears the error.
    virtual void Dispose();

    // The temporary file a download at `path` is written to.
    static std::string TemporaryPath(const std::string& path) { return path + ".download"; }

private:
    void Download(std::stop_token stop);
    // Checks the digest of the file at `file` against the record; sets _error and returns false when it
    // fails.
    bool CheckFile(const std::string& file);
    void Fail(std::string error);

    std::atomic<int64_t> _curByteNum{0};
    std::atomic<bool> _complete{false};
    std::string _error;
    PackageInfo _packageInfo;
    std::atomic<int64_t> _totalSize{0};
    std::vector<uint8_t> buffer;
    std::chrono::milliseconds _stallTimeout{30000};
    bool _started = false;
    std::jthread _thread;
};

}  // namespace VAvivozozo
