#pragma once
// The writing side of xlog: one log folder, one file per day (or one per start and day), entries buffered in
// memory and written in blocks by a thread of its own.
//
// - Write copies the entry into a bounded buffer and returns; it never waits for the disk. Past the memory
//   bound new entries are dropped and counted, and a record "<N> entries dropped" is written once room
//   returns.
// - The thread writes one block every interval, or sooner when the buffer passes the block threshold.
//   FlushSync writes the buffer from the calling thread and syncs the file (fdatasync) before it returns.
// - Files are only appended to. At the first write of a run the file's tail is checked: a torn block left by
// a
//   crash is cut off, and a file whose first header is damaged is renamed "<name>.damaged" and a new one
//   begun. Each start (and each day change, and each retry after a failed write) begins a new segment.
// - A write that fails (folder missing or not writable, disk full) is cut back off the file; its entries stay
//   in memory, within the bound, and are written at the next interval.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "native/xlog/Crypto.h"

namespace xlog {

struct WriterOptions {
    std::string folder;  // created (with its parents) when missing
    std::string prefix = "log";
    double interval = 15.0;  // seconds between write-outs; clamped to [0.001, 86400], 15 when not a number
    bool encrypt = false;
    std::optional<Key> publicKey;  // the log service's X25519 key; required when encrypt is set
    bool simpleFormat = true;      // without: each record also holds the process and thread id
    bool multiFilePerDay =
        false;      // "<prefix>-<day>-<n>.xlog", a new n for each start, instead of "<prefix>-<day>.xlog"
    int level = 0;  // lowest level written
    size_t memoryBound = 4u << 20;
    size_t blockThreshold = 256u << 10;
    // Wall clock as Unix milliseconds, and the local day "YYYYMMDD" of such a time; the system's by default.
    std::function<int64_t()> nowMs;
    std::function<std::string(int64_t)> dayOf;
    // The system's write(2) by default; tests put faults in here.
    std::function<long(int fd, const uint8_t* data, size_t size)> write;
};

class Writer {
public:
    // Starts the thread. Throws std::invalid_argument when encryption is asked for without a public key.
    explicit Writer(WriterOptions options);
    ~Writer();  // Stop()
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void Write(int level, std::string_view text);
    void SetLevel(int level) { m_level.store(level, std::memory_order_relaxed); }
    int Level() const { return m_level.load(std::memory_order_relaxed); }
    // Everything buffered is in the file, and the file on disk, when this returns (unless the write failed).
    void FlushSync();
    // Final write-out and end of the thread; later entries are dropped. Idempotent.
    void Stop();

    // Entries dropped so far (memory bound), and the file written last ("" before the first write).
    uint64_t Dropped() const { return m_droppedTotal.load(std::memory_order_relaxed); }
    std::string CurrentFile() const;

    static int64_t SystemNowMs();
    static std::string LocalDay(int64_t unixMs);

private:
    void Run(std::stop_token stop);
    void WriteOut(bool sync);
    bool EnsureFile(int64_t now);
    bool OpenFile(const std::string& day);
    bool StartSegment(int64_t now);
    bool WriteBlock(const std::vector<uint8_t>& payload);
    bool WriteAll(const uint8_t* data, size_t size);
    void CloseFile();
    std::string FileName(const std::string& day, int index) const;

    WriterOptions m_opt;
    std::atomic<int> m_level;
    uint32_t m_pid = 0;

    // Buffer side (any thread).
    std::mutex m_bufMutex;
    std::condition_variable_any m_cv;
    std::vector<uint8_t> m_buf;
    uint64_t m_dropped = 0;  // since the last write-out took the count
    bool m_wake = false;
    bool m_stopped = false;
    std::atomic<size_t> m_pendingBytes{0};  // bytes held back by a failed write, counted against the bound
    std::atomic<uint64_t> m_droppedTotal{0};

    // Disk side (the thread, or FlushSync's caller), under m_ioMutex.
    mutable std::mutex m_ioMutex;
    std::vector<uint8_t> m_pending;  // records of a failed write, written first next time
    std::vector<uint8_t> m_spare;
    std::vector<uint8_t> m_frame;
    uint64_t m_droppedCarry = 0;
    int m_fd = -1;
    uint64_t m_size = 0;
    std::string m_day;
    int m_dayIndex = 0;
    std::string m_path;
    bool m_segmentOpen = false;
    uint64_t m_counter = 0;
    std::optional<Gcm> m_gcm;

    std::jthread m_thread;  // last: started when everything else is ready
};

}  // namespace xlog
