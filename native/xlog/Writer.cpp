/*
 * Collects log records in memory and appends them as blocks to a file named after the local day.
 * Write only adds to m_buf under m_bufMutex; the background thread in Run, FlushSync and Stop all
 * go through WriteOut, which swaps the buffer out and does the file work under m_ioMutex. WriteOut
 * has EnsureFile open the file and start a segment where needed, then calls WriteBlock. Records of
 * a failed write wait in m_pending for the next try. Where both mutexes are held at once,
 * m_ioMutex is taken first.
 */
#include "native/xlog/Writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "native/xlog/Format.h"
#include "native/xlog/Reader.h"

namespace xlog {
namespace {

// Cached per thread, so the system call is made once in each thread and not for each entry.
uint32_t ThreadId() {
    thread_local uint32_t tid = static_cast<uint32_t>(::syscall(SYS_gettid));
    return tid;
}

// Stops at one character so that the root folder "/" survives; "/var/log//" becomes "/var/log".
std::string TrimFolder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// Makes a new or renamed directory entry durable, which syncing the file itself does not promise.
// A failure here is ignored and does not stop logging.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Fulfils the ReadAt contract: short reads are continued, and reaching the end of the file before
// n bytes counts as failure.
bool PreadAll(int fd, uint64_t offset, uint8_t* buf, size_t n) {
    while (n > 0) {
        ssize_t r = ::pread(fd, buf, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        buf += r;
        n -= static_cast<size_t>(r);
        offset += static_cast<uint64_t>(r);
    }
    return true;
}

}  // namespace

int64_t Writer::SystemNowMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string Writer::LocalDay(int64_t unixMs) {
    // Rounds down for times before 1970 too, where plain division would round towards zero: -1 ms
    // gives second -1, not 0.
    time_t secs = static_cast<time_t>(unixMs >= 0 ? unixMs / 1000 : (unixMs - 999) / 1000);
    tm local{};
    ::localtime_r(&secs, &local);
    char day[48];
    std::snprintf(day, sizeof day, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return day;
}

Writer::Writer(WriterOptions options) : m_opt(std::move(options)), m_level(m_opt.level) {
    if (m_opt.encrypt && !m_opt.publicKey) throw std::invalid_argument("xlog: encryption needs a public key");
    m_opt.folder = TrimFolder(m_opt.folder);
    // Only NaN differs from itself. It has to be replaced before the clamp, whose comparisons do
    // not order it.
    if (!(m_opt.interval == m_opt.interval)) m_opt.interval = 15.0;
    // An interval of zero or less becomes one millisecond, so the thread does not spin without
    // waiting; the upper limit is one day.
    m_opt.interval = std::min(std::max(m_opt.interval, 0.001), 86400.0);
    m_opt.memoryBound = std::min<size_t>(std::max<size_t>(m_opt.memoryBound, 4096), kMaxBlock / 2);
    if (!m_opt.nowMs) m_opt.nowMs = &Writer::SystemNowMs;
    if (!m_opt.dayOf) m_opt.dayOf = &Writer::LocalDay;
    if (!m_opt.write)
        m_opt.write = [](int fd, const uint8_t* d, size_t n) { return static_cast<long>(::write(fd, d, n)); };
    m_pid = static_cast<uint32_t>(::getpid());
    m_buf.reserve(std::min(m_opt.blockThreshold * 2, m_opt.memoryBound));
    // Started last, because Run uses the options and buffers set up above as soon as it begins.
    m_thread = std::jthread([this](std::stop_token st) { Run(st); });
}

Writer::~Writer() {
    Stop();
}

// Does no file work, so a slow disk does not hold up the caller. The time is taken before the
// lock, so entries of different threads may be stored slightly out of time order.
void Writer::Write(int level, std::string_view text) {
    if (level < 0 || level > 5 || level < m_level.load(std::memory_order_relaxed)) return;
    // The cut counts bytes and may split a multi-byte character.
    if (text.size() > kMaxText) text = text.substr(0, kMaxText);
    const bool simple = m_opt.simpleFormat;
    const int64_t now = m_opt.nowMs();
    const uint32_t tid = simple ? 0 : ThreadId();
    const size_t size = RecordFixedSize(simple) + text.size();
    bool notify = false;
    {
        std::lock_guard lock(m_bufMutex);
        if (m_stopped) return;
        // Records held back by a failed write count against the bound as well. An entry that does
        // not fit is dropped and counted, and WriteOut later logs the count.
        if (m_buf.size() + m_pendingBytes.load(std::memory_order_relaxed) + size > m_opt.memoryBound) {
            ++m_dropped;
            m_droppedTotal.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        AppendRecord(m_buf, level, now, simple, m_pid, tid, text);
        // m_wake stays set until WriteOut takes the buffer, so a burst of entries past the
        // threshold notifies the thread once.
        if (!m_wake && m_buf.size() >= m_opt.blockThreshold) notify = m_wake = true;
    }
    if (notify) m_cv.notify_one();
}

// Writes out after each interval, or sooner when Write sets m_wake. On a stop request it leaves
// without writing, as Stop does the last write-out after the join.
void Writer::Run(std::stop_token stop) {
    const auto interval = std::chrono::duration<double>(m_opt.interval);
    std::unique_lock lock(m_bufMutex);
    while (!stop.stop_requested()) {
        m_cv.wait_for(lock, stop, std::chrono::duration_cast<std::chrono::nanoseconds>(interval),
                      [this] { return m_wake; });
        if (stop.stop_requested()) break;
        // WriteOut locks m_bufMutex itself, so holding it here would deadlock; releasing it also
        // lets Write go on during file work.
        lock.unlock();
        WriteOut(false);
        lock.lock();
    }
}

void Writer::FlushSync() {
    WriteOut(true);
}

// The order matters: m_stopped first shuts out new entries, the join ends the background
// write-outs, and only then are the remaining records written and the file closed. Further calls
// return at once.
void Writer::Stop() {
    {
        std::lock_guard lock(m_bufMutex);
        if (m_stopped) return;
        m_stopped = true;
    }
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    WriteOut(true);
    std::lock_guard io(m_ioMutex);
    CloseFile();
}

// Waits for a running write-out. The path remains after the file is closed, so this names the last
// file opened.
std::string Writer::CurrentFile() const {
    std::lock_guard io(m_ioMutex);
    return m_path;
}

void Writer::WriteOut(bool sync) {
    std::lock_guard io(m_ioMutex);
    uint64_t dropped;
    {
        std::lock_guard lock(m_bufMutex);
        m_spare.clear();
        // Swapping keeps m_bufMutex held only briefly and lets the two buffers reuse their memory
        // in turn. The drop count and wake flag are reset under the same lock, so they match the
        // entries taken.
        m_buf.swap(m_spare);
        dropped = m_dropped;
        m_dropped = 0;
        m_wake = false;
    }
    // What a failed write held back goes first, then the new entries, then the count of those dropped.
    std::vector<uint8_t>& payload = m_pending;
    payload.insert(payload.end(), m_spare.begin(), m_spare.end());
    m_spare.clear();
    // Adds the drops a failed write could not record. If 3 were carried over and 2 are new, the
    // record says "5 entries dropped".
    dropped += m_droppedCarry;
    m_droppedCarry = 0;
    const int64_t now = m_opt.nowMs();
    if (dropped)
        AppendRecord(payload, 3, now, m_opt.simpleFormat, m_pid, m_opt.simpleFormat ? 0 : ThreadId(),
                     std::to_string(dropped) + (dropped == 1 ? " entry dropped" : " entries dropped"));
    if (payload.empty()) {
        // Earlier background write-outs did not sync, so a flush must do it even with nothing new
        // to write.
        if (sync && m_fd >= 0) ::fdatasync(m_fd);
        return;
    }
    bool ok = EnsureFile(now) && WriteBlock(payload);
    if (ok) {
        payload.clear();
        m_pendingBytes.store(0, std::memory_order_relaxed);
        if (sync) ::fdatasync(m_fd);
        return;
    }
    // Keep the records for the next write-out; the count record is made afresh then.
    if (dropped) {
        // The count record was appended last, so shortening the payload by its exact size removes
        // it and nothing else. The text must be built as above: in the simple format "3 entries
        // dropped" takes 13 + 17 = 30 bytes.
        size_t countRecord =
            RecordFixedSize(m_opt.simpleFormat) +
            (std::to_string(dropped) + (dropped == 1 ? " entry dropped" : " entries dropped")).size();
        payload.resize(payload.size() - countRecord);
        m_droppedCarry = dropped;
    }
    m_pendingBytes.store(payload.size(), std::memory_order_relaxed);
}

// With prefix "app" and day "20250131", index 0 gives "app-20250131.xlog" and index 2 gives
// "app-20250131-2.xlog".
std::string Writer::FileName(const std::string& day, int index) const {
    std::string name = m_opt.prefix + "-" + day;
    if (index > 0) name += "-" + std::to_string(index);
    return m_opt.folder + "/" + name + ".xlog";
}

// Each step is skipped when its result still stands, so a retry resumes where the last try failed.
// A failed write clears m_segmentOpen, which leads to a new segment in the same file.
bool Writer::EnsureFile(int64_t now) {
    std::string day = m_opt.dayOf(now);
    if (m_fd >= 0 && day != m_day) CloseFile();
    if (m_fd < 0 && !OpenFile(day)) return false;
    if (!m_segmentOpen && !StartSegment(now)) return false;
    return true;
}

// The members change only at the end, after each check has passed. The file is opened for reading
// as well, since ScanFraming must check what it already holds.
bool Writer::OpenFile(const std::string& day) {
    std::error_code ec;
    std::filesystem::create_directories(m_opt.folder, ec);
    if (ec && !std::filesystem::is_directory(m_opt.folder)) return false;
    // A file closed after an error is opened again under the same number that day; a new number is
    // taken only for a new day or the first open.
    if (m_opt.multiFilePerDay && (day != m_day || m_dayIndex == 0)) {
        // One file per start and day: the next number after those the folder holds.
        int highest = 0;
        const std::string stem = m_opt.prefix + "-" + day + "-";
        for (const auto& entry : std::filesystem::directory_iterator(m_opt.folder, ec)) {
            std::string name = entry.path().filename().string();
            if (name.size() <= stem.size() + 5 || name.compare(0, stem.size(), stem) != 0 ||
                name.compare(name.size() - 5, 5, ".xlog") != 0)
                continue;
            std::string digits = name.substr(stem.size(), name.size() - stem.size() - 5);
            // At most six digits keeps std::stoi within range. For the stem "app-20250131-", the
            // name "app-20250131-12.xlog" yields "12" and the next index is 13.
            if (digits.empty() || digits.size() > 6 ||
                digits.find_first_not_of("0123456789") != std::string::npos)
                continue;
            highest = std::max(highest, std::stoi(digits));
        }
        m_dayIndex = highest + 1;
    }
    std::string path = FileName(day, m_opt.multiFilePerDay ? m_dayIndex : 0);
    bool existed = ::access(path.c_str(), F_OK) == 0;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size > 0) {
        Framing f =
            ScanFraming(size, [fd](uint64_t off, uint8_t* b, size_t n) { return PreadAll(fd, off, b, n); });
        if (!f.headerOk) {
            // Not ours, or damaged at the start: keep it aside under a name the uploader does not pick.
            ::close(fd);
            std::string aside = path + ".damaged";
            for (int i = 2; ::access(aside.c_str(), F_OK) == 0 && i < 1000; ++i)
                aside = path + ".damaged-" + std::to_string(i);
            if (::rename(path.c_str(), aside.c_str()) != 0) return false;
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (fd < 0) return false;
            size = 0;
            existed = false;
        } else if (f.goodEnd < size) {
            // A torn tail from a crash: cut it so the new segment follows whole blocks.
            if (::ftruncate(fd, static_cast<off_t>(f.goodEnd)) != 0) {
                ::close(fd);
                return false;
            }
            size = f.goodEnd;
        }
    }
    if (!existed) SyncFolder(m_opt.folder);
    m_fd = fd;
    m_size = size;
    m_day = day;
    m_path = path;
    m_segmentOpen = false;
    return true;
}

// Writes a header and, when encrypting, sets up a new key under which the block counter can start
// from 0 again. m_segmentOpen is set only after the whole header is written, so a failure at any
// step makes the next write-out start over.
bool Writer::StartSegment(int64_t now) {
    uint8_t header[kHeaderSize + kKeySize] = {};
    std::memcpy(header, kMagic, 4);
    header[4] =
        static_cast<uint8_t>((m_opt.encrypt ? kFlagEncrypted : 0) | (m_opt.simpleFormat ? kFlagSimple : 0));
    PutU64(header + 8, static_cast<uint64_t>(now));
    size_t size = kHeaderSize;
    m_gcm.reset();
    if (m_opt.encrypt) {
        auto pair = KeyPair::Generate();
        if (!pair) return false;
        // The public key must be in place before BlockKey runs, because the header is the salt and
        // the reader derives the key from the same 48 bytes.
        std::memcpy(header + kHeaderSize, pair->publicKey.data(), kKeySize);
        size += kKeySize;
        auto key = BlockKey(pair->privateKey, *m_opt.publicKey, std::span<const uint8_t>(header, size));
        Wipe(pair->privateKey.data(), pair->privateKey.size());
        if (!key) return false;
        m_gcm.emplace(*key);
        Wipe(key->data(), key->size());
        if (!m_gcm->Ok()) return false;
    }
    if (!WriteAll(header, size)) return false;
    m_segmentOpen = true;
    m_counter = 0;
    return true;
}

// Builds the length, payload and tag in one buffer, so that WriteAll can undo the block as a
// whole. A payload of 100 bytes gives a frame of 120 bytes encrypted and 104 plain.
bool Writer::WriteBlock(const std::vector<uint8_t>& payload) {
    // Payloads stay below kMaxBlock: the memory bound is at most half of it.
    const size_t tag = m_opt.encrypt ? kTagSize : 0;
    m_frame.resize(4 + payload.size() + tag);
    PutU32(m_frame.data(), static_cast<uint32_t>(payload.size()));
    if (m_opt.encrypt) {
        // Passing the length as additional data ties it to the tag, and m_counter must equal the
        // block's index in the segment, which the reader counts for itself.
        if (!m_gcm->Seal(m_counter, std::span<const uint8_t>(m_frame.data(), 4), payload, m_frame.data() + 4,
                         m_frame.data() + 4 + payload.size())) {
            m_segmentOpen = false;
            return false;
        }
    } else {
        std::memcpy(m_frame.data() + 4, payload.data(), payload.size());
    }
    if (!WriteAll(m_frame.data(), m_frame.size())) {
        // A new segment (and so a new key) for the retry: a nonce is never used twice.
        m_segmentOpen = false;
        return false;
    }
    ++m_counter;
    return true;
}

// Continues after short writes and moves m_size only on full success, so m_size marks where a
// failed attempt is cut back to.
bool Writer::WriteAll(const uint8_t* data, size_t size) {
    const uint64_t start = m_size;
    size_t done = 0;
    while (done < size) {
        long n = m_opt.write(m_fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, or a write that makes no progress would loop forever. If the
        // cut also fails, closing the file makes the next OpenFile scan it and remove the torn
        // tail.
        if (n <= 0) {
            // Whatever part reached the file is cut off again, so the file only ever holds whole blocks.
            if (::ftruncate(m_fd, static_cast<off_t>(start)) != 0) CloseFile();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    m_size = start + size;
    return true;
}

// Keeps m_day and m_dayIndex, from which OpenFile tells a reopening on the same day from a new
// day.
void Writer::CloseFile() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_segmentOpen = false;
}

}  // namespace xlog
