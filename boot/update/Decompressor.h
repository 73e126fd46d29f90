#pragma once
// VAvivozozo::Decompressor: extracts one zip archive (a resource package) into a folder on a worker thread of
// its own while the main thread polls its progress once a frame.
//
// Extraction is engine::zip::ExtractAll: every entry name is checked before anything is written and one bad
// entry (an absolute name, ".." parts that leave the folder, a link or another special kind, sizes beyond the
// free space) refuses the whole archive; entries are written on helper threads that the worker starts and
// joins; a file that replaces one is written under a temporary name in its folder and renamed into place,
// so no reader ever sees an old file half replaced. Existing files of the same names are replaced; other
// files in the folder are left alone. Files extracted before a damaged entry stay (no rollback); nothing of
// the entries after it is left.
//
// Threads: Progress, Complete, IsError and Error may be read at any time. The entry count is published before
// the first entry is counted, and the last entry is counted only once every file is flushed to disk and the
// worker is done with the archive, so Complete means the folder holds the whole archive. Error is set before
// IsError turns true. The decompressor owns its worker: Dispose() and the destructor stop it (the file being
// written is removed) and join it.
#include <atomic>
#include <stop_token>
#include <string>
#include <thread>

#include "engine/io/Zip.h"

namespace VAvivozozo {

class Decompressor {
public:
    // An empty packagePath logs the error "Decompress failed. Target zip path reference null or empty"; such
    // a decompressor is failed from the start, with that text as its error, and never complete.
    Decompressor(std::string packagePath, std::string targetPath);
    virtual ~Decompressor();
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    // Entries finished / entries of the archive; 0 before the archive is open and for an archive without
    // entries.
    float Progress() const;
    bool Complete() const;
    bool IsError() const { return _failed.load(std::memory_order_acquire); }
    std::string Error() const { return IsError() ? _error : std::string(); }

    // Starts the worker; once, on the main thread. Does nothing for a decompressor failed at construction.
    void Start();
    // Stops and joins the worker, then drops the archive path and the error.
    virtual void Dispose();

private:
    void Decompress(std::stop_token stop);
    // Entries counted as finished (the last one only once the whole job is done).
    int CurCount() const;

    std::atomic<int> _totalCount{1};  // 1 until the worker has opened the archive
    engine::zip::ExtractProgress _progress;
    std::atomic<bool> _finished{false};
    std::string _packagePath;
    std::string _targetPath;
    std::string _error;
    std::atomic<bool> _failed{false};
    bool _started = false;
    std::jthread thread;
};

}  // namespace VAvivozozo
