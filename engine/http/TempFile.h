#pragma once
// Downloads to a file: the temporary file a body is written to beside its target, and the job that moves a
// complete one over the target off the main thread. Internal to engine/http (WebRequest::DownloadTo).
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <stop_token>
#include <string>
#include <thread>

namespace engine::http::detail {

// A temporary file beside `target`, renamed over it on success. Every operation returns "" or the reason it
// failed.
struct TempFile {
    int fd = -1;
    std::filesystem::path path;

    std::string Open(const std::filesystem::path& target);
    std::string Write(const void* data, std::size_t n);
    // Flushes, closes and renames over the target, unless a stop is asked for before the rename. The
    // temporary file is gone afterwards, whatever the outcome.
    std::string Commit(const std::filesystem::path& target, const std::stop_token& stop = {});
    void Discard();
    bool IsOpen() const { return fd >= 0; }
};

// The end of a download to a file, off the main thread: flushing to disk can take long on a busy disk, and a
// frame must not wait for it. Owned by its request; destroying it stops it before the rename and joins.
struct CommitJob {
    TempFile temp;
    std::filesystem::path target;
    std::string error;  // written before `done` is published
    std::atomic<bool> done{false};
    std::jthread thread;

    void Start();
};

}  // namespace engine::http::detail
