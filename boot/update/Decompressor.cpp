/*
 * Extracts a zip archive on one worker thread while the owner polls its state through atomics.
 * Start launches the worker, which publishes the entry count and later either _finished or
 * _failed; Dispose stops and joins it. _error is a plain string written before the release store
 * to _failed, so another thread may read it only after seeing that flag set.
 */
#include "boot/update/Decompressor.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/Errors.h"
#include "framework/log/Log.h"

namespace VAvivozozo {
namespace {

constexpr size_t kBufferSize = 20480;
constexpr const char* kNoPath = "Decompress failed. Target zip path reference null or empty";

}  // namespace

Decompressor::Decompressor(std::string packagePath, std::string targetPath)
    : _packagePath(std::move(packagePath)), _targetPath(std::move(targetPath)) {
    // An empty path does not throw; it marks the object as failed, and Start then launches no
    // thread.
    if (_packagePath.empty()) {
        Log::Error(kNoPath);
        _error = kNoPath;
        _failed.store(true, std::memory_order_release);
    }
}

Decompressor::~Decompressor() {
    Decompressor::Dispose();
}

int Decompressor::CurCount() const {
    // Read before the total: an entry counted implies the real total is visible.
    if (_finished.load(std::memory_order_acquire)) return _totalCount.load(std::memory_order_acquire);
    int done = static_cast<int>(_progress.done.load(std::memory_order_acquire));
    int total = _totalCount.load(std::memory_order_acquire);
    // Held one below the total until _finished is set: with 10 of 10 entries written this gives 9,
    // so Complete stays false while the archive is still open.
    return std::min(done, std::max(total - 1, 0));
}

float Decompressor::Progress() const {
    int cur = CurCount();
    int total = _totalCount.load(std::memory_order_acquire);
    return total == 0 ? 0.0f : static_cast<float>(cur) / static_cast<float>(total);
}

bool Decompressor::Complete() const {
    int cur = CurCount();
    return cur >= _totalCount.load(std::memory_order_acquire);
}

void Decompressor::Start() {
    // Dispose does not clear _started, so an object serves for one extraction only.
    if (_started)
        throw engine::InvalidOperation("the extraction of " + _packagePath + " was started already");
    _started = true;
    if (IsError()) return;
    thread = std::jthread([this](std::stop_token stop) { Decompress(stop); });
}

void Decompressor::Dispose() {
    if (thread.joinable()) {
        // The worker uses the path and may write the error, so both are cleared only after the
        // join.
        thread.request_stop();
        thread.join();
    }
    thread = std::jthread();
    _packagePath.clear();
    _error.clear();
}

void Decompressor::Decompress(std::stop_token stop) {
    // An exception that left the thread function would end the process, so it is turned into an
    // error state.
    try {
        bool completed = false;
        {
            engine::zip::Reader package = engine::zip::Reader::Open(_packagePath);
            _totalCount.store(static_cast<int>(package.Count()), std::memory_order_release);
            engine::zip::ExtractOptions options;
            options.bufferSize = kBufferSize;
            options.stop = stop;
            options.progress = &_progress;
            completed = engine::zip::ExtractAll(package, _targetPath, options) ==
                        engine::zip::ExtractResult::Completed;
        }  // the archive is closed before the job counts as complete
        // A stopped extraction sets neither flag, so it counts as neither complete nor failed.
        if (completed) _finished.store(true, std::memory_order_release);
    } catch (const std::exception& e) {
        _error = e.what();
        _failed.store(true, std::memory_order_release);
    }
}

}  // namespace VAvivozozo
