/*
 * Wraps POSIX calls and std::filesystem into whole-file reads, atomic replacement, listing,
 * deletion and path text handling, and turns system failures into IoError. A replacing write runs
 * through Staged: contents go to a temporary beside the target, are flushed and closed, then
 * Commit renames it into place and SyncFolder flushes the folder entry. ReplaceAtomically does
 * this for one file; WriteAllTogether stages all files first and adds Backup links so that earlier
 * renames can be undone. Appends skip this path and write straight into the file. The one global
 * is an atomic countdown that makes a chosen rename fail in tests.
 */
#include "engine/io/Files.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include "engine/Errors.h"

namespace fs = std::filesystem;

namespace engine::files {
namespace {

// The error number arrives by value, so the caller's errno is read before building the message can
// change it. Cleanup done before calling this must therefore not disturb errno either.
[[noreturn]] void Fail(std::string_view what, const std::string& path, int err) {
    throw IoError(std::string(what) + " '" + path + "': " + std::strerror(err));
}

[[noreturn]] void Fail(std::string_view what, const std::string& path, const std::error_code& ec) {
    throw IoError(std::string(what) + " '" + path + "': " + ec.message());
}

// A file descriptor closed on every path out of a scope.
class Fd {
public:
    // Takes ownership of an open descriptor; a negative one is tolerated and never closed. Copying
    // is deleted because two owners would close the same number twice.
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    // Closes now, reporting the error a deferred write may only show here.
    int Close() {
        // The member is cleared even when close fails: Linux has released the number by then, and
        // a second close from the destructor could hit a descriptor another thread has just been
        // given. For the same reason there is no retry on EINTR.
        int r = ::close(m_fd);
        m_fd = -1;
        return r;
    }

private:
    int m_fd;
};

// The caller owns the result and should wrap it in an Fd at once. Opening a folder read-only
// succeeds on Linux, which is why ReadWhole and Copy test S_ISDIR themselves after fstat.
int OpenRead(const std::string& path) {
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) Fail("Cannot open", path, errno);
    return fd;
}

// One write may accept fewer bytes than asked, so the pointer and the remaining size advance by
// what was taken until nothing is left. A signal before any byte was written only repeats the
// call. Empty data makes no system call.
void WriteFully(int fd, const uint8_t* data, size_t size, const std::string& path) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("Cannot write", path, errno);
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Out is a byte container with resize and data, here std::string or a byte vector. The buffer
// starts at the reported size and is cut to the bytes really read, so an empty file starts with
// 4096 bytes and ends with none.
template <class Out>
Out ReadWhole(const std::string& path) {
    Fd fd(OpenRead(path));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) Fail("Cannot read", path, errno);
    if (S_ISDIR(st.st_mode)) Fail("Cannot read", path, EISDIR);
    Out out;
    // The size is a hint only: files such as those under /proc report 0, others may grow while read.
    out.resize(st.st_size > 0 ? static_cast<size_t>(st.st_size) : 4096);
    size_t used = 0;
    // Returns 0 only at the end of the file; interrupted reads are repeated and other errors
    // throw.
    auto readSome = [&](void* into, size_t size) -> size_t {
        for (;;) {
            ssize_t n = ::read(fd.get(), into, size);
            if (n >= 0) return static_cast<size_t>(n);
            if (errno != EINTR) Fail("Cannot read", path, errno);
        }
    };
    for (;;) {
        if (used == out.size()) {
            // Full at the size the file had: a small read tells the end (the usual case) without growing the
            // buffer, which would copy and clear it.
            char probe[4096];
            size_t n = readSome(probe, sizeof probe);
            if (n == 0) break;
            // Doubling keeps the number of copies low, and the second operand makes room for the
            // probe when the file was small. A 10000-byte file that gained 50 bytes grows the
            // buffer to max(20000, 10050) = 20000; a 10-byte one that gained 4096 grows to 4106.
            out.resize(std::max(out.size() * 2, used + n));
            std::memcpy(out.data() + used, probe, n);
            used += n;
            continue;
        }
        size_t n = readSome(out.data() + used, out.size() - used);
        if (n == 0) break;
        used += n;
    }
    out.resize(used);
    return out;
}

// FolderName gives an empty text for a bare name such as "b.txt", which open would reject; "."
// names the same folder.
std::string FolderOf(const std::string& path) {
    std::string folder = FolderName(path);
    return folder.empty() ? std::string(".") : folder;
}

// A rename changes the folder, not the file, so the folder needs its own fsync before the new name
// is sure to survive a power loss. Errors are ignored since the new contents are already in place.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // the rename has happened; a folder we cannot open is only less durable
    ::fsync(fd);
    ::close(fd);
}

// The writers' renames still to go before one fails with EIO (0: none fails), for tests of what a late
// failure leaves (FailRenameForTest).
std::atomic<int> g_renameCountdown{0};

// With the countdown at 3, two calls lower it to 2 and 1 and rename normally; the third sees 1,
// sets it to 0 and fails with EIO without touching any file. The exchange reloads `left` when
// another thread got there first, so each count is used by one call only. Backup::Restore calls
// ::rename directly and so is neither counted nor made to fail.
int RenameFile(const char* from, const char* to) {
    for (int left = g_renameCountdown.load(); left > 0;)
        if (g_renameCountdown.compare_exchange_weak(left, left - 1)) {
            if (left == 1) {
                errno = EIO;
                return -1;
            }
            break;
        }
    return ::rename(from, to);
}

// A random file name beside `path`: "." + its name + "." + 16 hex digits + `ending`.
std::string SideName(const std::string& path, std::string_view ending, int attempt) {
    // If no random bytes can be had, the process id plus the attempt number still gives each retry
    // a different name. For "save/a.txt" and ".tmp" the result looks like
    // "save/.a.txt.0123456789abcdef.tmp".
    uint64_t r = 0;
    if (::getrandom(&r, sizeof r, 0) != static_cast<ssize_t>(sizeof r))
        r ^= static_cast<uint64_t>(::getpid()) + static_cast<uint64_t>(attempt);
    // Needs 18 bytes: the dot, 16 digits and the terminating NUL.
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(r));
    return Combine(FolderName(path), "." + FileName(path) + suffix + std::string(ending));
}

// The new contents of one target, written in full to a temporary beside it and flushed to disk, not yet in
// place. The temporary goes with the object unless Commit moved it over the target.
class Staged {
public:
    // Does all the work that can fail for lack of space or rights, so that only the rename is left
    // for Commit. `fill` gets the open descriptor and the target's path, the latter for error
    // messages. A negative mode means keep the old file's mode.
    template <class Fill>
    Staged(const std::string& path, int mode, Fill&& fill) : m_path(path) {
        if (path.empty()) throw ArgumentError("Cannot write a file with an empty path");
        std::string name = FileName(path);
        // A path such as "a/" has an empty file name and, like "." and "..", can only mean a
        // folder.
        if (name.empty() || name == "." || name == "..") Fail("Cannot write", path, EISDIR);

        struct stat old {};
        // Follows symbolic links, so the kept mode is that of the file a link points to. A failed
        // stat counts as no old file; a real obstacle shows up when the temporary is opened.
        bool hadOld = ::stat(path.c_str(), &old) == 0;
        if (hadOld && S_ISDIR(old.st_mode)) Fail("Cannot write", path, EISDIR);

        // Exact modes start private and open up only at the end, so a secret is never readable by others.
        mode_t createMode = mode >= 0 ? 0600 : 0666;
        int fd = -1;
        // O_EXCL makes open fail instead of reusing a file that already has this name, so a clash
        // just draws another name. The temporary must be in the target's folder because rename
        // cannot cross file systems.
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            m_tmp = SideName(path, ".tmp", attempt);
            fd = ::open(m_tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
            if (fd < 0 && errno != EEXIST && errno != EINTR) {
                // Cleared because no file of that name was created here, so there is nothing to
                // unlink.
                m_tmp.clear();
                Fail("Cannot write", path, errno);
            }
        }
        if (fd < 0) {
            m_tmp.clear();
            Fail("Cannot write", path, EEXIST);
        }
        Fd file(fd);
        try {
            fill(file.get(), path);
            // fchmod ignores the umask, so the file gets exactly these bits. With no mode asked
            // for and no old file, neither branch runs and the 0666 less umask from open stays.
            if (mode >= 0) {
                if (::fchmod(file.get(), static_cast<mode_t>(mode)) != 0) Fail("Cannot write", path, errno);
            } else if (hadOld) {
                if (::fchmod(file.get(), old.st_mode & 07777) != 0) Fail("Cannot write", path, errno);
            }
            // Flushing must come before the rename: otherwise a crash could leave the target's
            // name on a file whose data never reached the disk.
            if (::fsync(file.get()) != 0) Fail("Cannot write", path, errno);
            // Closed explicitly because the destructor of Fd would drop the error.
            if (file.Close() != 0) Fail("Cannot write", path, errno);
        } catch (...) {
            // The destructor does not run for a constructor that throws.
            ::unlink(m_tmp.c_str());
            throw;
        }
    }
    ~Staged() {
        if (!m_tmp.empty()) ::unlink(m_tmp.c_str());
    }
    Staged(const Staged&) = delete;
    Staged& operator=(const Staged&) = delete;

    const std::string& Path() const { return m_path; }

    // Moves the temporary over the target (with `replace` false, only where no file is).
    void Commit(bool replace) {
        // Either way the temporary's name is gone once the rename succeeds, and m_tmp is cleared
        // so that the destructor has nothing to remove. On failure m_tmp stays set and the
        // destructor deletes the temporary.
        if (replace) {
            if (RenameFile(m_tmp.c_str(), m_path.c_str()) != 0) Fail("Cannot write", m_path, errno);
        } else if (::renameat2(AT_FDCWD, m_tmp.c_str(), AT_FDCWD, m_path.c_str(), RENAME_NOREPLACE) != 0) {
            // A file system without the no-replace rename gets the check made before writing.
            if (errno != EINVAL || RenameFile(m_tmp.c_str(), m_path.c_str()) != 0)
                Fail("Cannot write", m_path, errno);
        }
        m_tmp.clear();
    }

private:
    std::string m_path;
    std::string m_tmp;
};

// The atomic replace shared by the writers and Copy. `fill` writes the contents into the open temporary.
template <class Fill>
void ReplaceAtomically(const std::string& path, int mode, bool replace, Fill&& fill) {
    // If Commit throws, `staged` removes its temporary while the stack unwinds. The folder is
    // synced last, since there is no new entry to flush before the rename.
    Staged staged(path, mode, std::forward<Fill>(fill));
    staged.Commit(replace);
    SyncFolder(FolderOf(path));
}

// A second name (hard link) of an existing file beside it, kept so that a replaced file can be put back;
// removed with the object unless Restore used it.
class Backup {
public:
    // A link costs no copy of the data: the later rename only moves the target's name to the new
    // file, and the old contents live on under the second name. An empty m_backup afterwards
    // records that there was no file before.
    explicit Backup(const std::string& path) : m_path(path) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = SideName(path, ".old", attempt);
            if (::link(path.c_str(), name.c_str()) == 0) {
                m_backup = std::move(name);
                return;
            }
            if (errno == ENOENT) return;  // no old file: nothing to keep
            if (errno != EEXIST && errno != EINTR) Fail("Cannot write", path, errno);
        }
        Fail("Cannot write", path, EEXIST);
    }
    ~Backup() {
        if (!m_backup.empty()) ::unlink(m_backup.c_str());
    }
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;

    // Puts the old file back in place of a new one, or removes the new one where there was none.
    void Restore() {
        // Call this only after the target's Commit succeeded. Without a backup it deletes whatever
        // is at the path, which is then the new file.
        if (m_backup.empty()) {
            ::unlink(m_path.c_str());
        } else if (::rename(m_backup.c_str(), m_path.c_str()) == 0) {
            // The backup name became the target again, so the destructor must not unlink it.
            m_backup.clear();
        }
    }

private:
    std::string m_path;
    std::string m_backup;
};

// O_APPEND places each write at the current end of the file, even when another process has
// extended it meanwhile. The 0666 counts only when the file is created; an existing file keeps its
// mode. Nothing is flushed to disk here.
void AppendRaw(const std::string& path, const uint8_t* data, size_t size) {
    int fd;
    do
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) Fail("Cannot append to", path, errno);
    Fd file(fd);
    WriteFully(file.get(), data, size, path);
    if (file.Close() != 0) Fail("Cannot append to", path, errno);
}

bool Matches(std::string_view pattern, const std::string& name) {
    // "*.*" needs this shortcut because fnmatch would demand a dot and miss a name such as
    // "readme". An empty pattern also takes every name.
    if (pattern.empty() || pattern == "*" || pattern == "*.*") return true;
    // The pattern is copied because a string_view need not end in NUL, which fnmatch requires.
    // With flags 0 a wildcard also matches a leading dot, so hidden files are included.
    return ::fnmatch(std::string(pattern).c_str(), name.c_str(), 0) == 0;
}

enum class Kind { Folders, Files };

// Shared by ListFolders and ListFiles. The pattern is applied to files only. An error anywhere,
// such as a sub-folder that cannot be read, throws instead of returning a partial list.
std::vector<std::string> List(const std::string& folder, Kind kind, std::string_view pattern,
                              bool recursive) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        Fail("Cannot list", folder, ec ? ec : std::make_error_code(std::errc::not_a_directory));
    std::vector<std::string> out;
    auto take = [&](const fs::directory_entry& e) {
        std::error_code e2;
        // Both tests follow symbolic links, so a linked folder is listed even though the recursion
        // does not enter it. A failed test answers false, which skips dangling links and entries
        // deleted during the walk.
        bool wanted = kind == Kind::Folders ? e.is_directory(e2) : e.is_regular_file(e2);
        if (!wanted) return;
        std::string name = e.path().filename().string();
        if (kind == Kind::Files && !Matches(pattern, name)) return;
        out.push_back(e.path().string());
    };
    if (recursive) {
        fs::recursive_directory_iterator it(folder, ec), end;
        if (ec) Fail("Cannot list", folder, ec);
        for (; it != end; it.increment(ec)) {
            if (ec) Fail("Cannot list", folder, ec);
            take(*it);
        }
        // An increment that fails also turns the iterator into the end one, so the loop stops
        // before its own check; without this line the error would pass as a complete list.
        if (ec) Fail("Cannot list", folder, ec);
    } else {
        fs::directory_iterator it(folder, ec), end;
        if (ec) Fail("Cannot list", folder, ec);
        for (; it != end; it.increment(ec)) {
            if (ec) Fail("Cannot list", folder, ec);
            take(*it);
        }
        if (ec) Fail("Cannot list", folder, ec);
    }
    // The system returns entries in no particular order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// Texts shown in error messages: control characters (NUL above all) would cut or garble what().
std::string Printable(std::string_view s) {
    std::string out;
    // unsigned char matters: as a signed char, UTF-8 bytes from 0x80 up would be negative, test
    // below 0x20 and be escaped. A NUL comes out as the four characters \x00.
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

// Any failure of stat, including a folder that may not be searched, answers false rather than
// throwing.
bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t Length(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) Fail("Cannot read the length of", path, errno);
    if (S_ISDIR(st.st_mode)) Fail("Cannot read the length of", path, EISDIR);
    return static_cast<int64_t>(st.st_size);
}

std::chrono::system_clock::time_point CreationTime(const std::string& path) {
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0)
        Fail("Cannot read the creation time of", path, errno);
    // statx succeeds even when the file system has no birth time; stx_mask tells which fields were
    // really filled in.
    const struct statx_timestamp& ts = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
    auto since = std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
}

// Each time is read once, before sorting, so the comparison makes no system calls and cannot
// change its answer midway. One path whose time cannot be read makes the whole call throw.
std::vector<std::string> NewestFirst(std::vector<std::string> paths) {
    std::vector<std::pair<std::chrono::system_clock::time_point, std::string>> keyed;
    keyed.reserve(paths.size());
    // The std::move is only a cast; the path is moved inside emplace_back, after CreationTime has
    // read it.
    for (auto& p : paths)
        keyed.emplace_back(CreationTime(p), std::move(p));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    paths.clear();
    for (auto& k : keyed)
        paths.push_back(std::move(k.second));
    return paths;
}

std::vector<uint8_t> ReadAllBytes(const std::string& path) {
    return ReadWhole<std::vector<uint8_t>>(path);
}

std::string ReadAllText(const std::string& path) {
    return ReadWhole<std::string>(path);
}

std::vector<std::string> ReadAllLines(const std::string& path) {
    std::string text = ReadAllText(path);
    std::vector<std::string> lines;
    size_t start = 0;
    // "a\r\nb\n" gives "a" and "b": the first line ends at 2 and stops at 1, the second starts at
    // 3, and start = 5 then equals the size. An empty text gives no lines, and "\n\n" gives two
    // empty ones.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t stop = end;
        // The guard keeps an empty line from looking at the character before its start. A "\r" at
        // the very end of the text is removed too, even with no "\n" after it.
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines.emplace_back(text, start, stop - start);
        start = end + 1;
    }
    return lines;
}

void WriteAllBytes(const std::string& path, std::span<const uint8_t> data, int mode) {
    ReplaceAtomically(path, mode, true,
                      [&](int fd, const std::string& p) { WriteFully(fd, data.data(), data.size(), p); });
}

void WriteChunked(const std::string& path, const std::function<void(const ChunkSink&)>& fill, int mode) {
    ReplaceAtomically(path, mode, true, [&](int fd, const std::string& p) {
        // Write-back of what is written starts every few MiB, so that the final flush to disk finds little
        // left and the disk works while the contents are still being made.
        constexpr off_t kWriteBackStep = off_t{8} << 20;
        // Both count from 0 because the temporary starts empty. With pieces of 3 MiB the total
        // reaches 9 MiB at the third, so bytes 0 to 9 MiB are sent off and `started` moves to 9
        // MiB. This only starts the writing early; the fsync in Staged is what guarantees the
        // data.
        off_t written = 0, started = 0;
        fill([&](std::span<const uint8_t> data) {
            WriteFully(fd, data.data(), data.size(), p);
            written += static_cast<off_t>(data.size());
            if (written - started >= kWriteBackStep) {
                ::sync_file_range(fd, started, written - started, SYNC_FILE_RANGE_WRITE);
                started = written;
            }
        });
    });
}

void WriteAllText(const std::string& path, std::string_view text, int mode) {
    WriteAllBytes(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, mode);
}

void WriteAllTogether(std::span<const FileText> files, int mode) {
    // Checked before anything is written, so a refused call leaves no trace. A repeated path would
    // otherwise get two temporaries, the later silently winning.
    std::set<std::string> targets;
    for (const FileText& f : files)
        if (!targets.insert(f.path).second)
            throw ArgumentError("Cannot write '" + Printable(f.path) + "' twice in one step");
    // If staging any file throws, the destructors of those already staged delete their temporaries
    // and no target has changed. The same holds if a backup link cannot be made below.
    std::vector<std::unique_ptr<Staged>> staged;
    staged.reserve(files.size());
    for (const FileText& f : files)
        staged.push_back(std::make_unique<Staged>(f.path, mode, [&](int fd, const std::string& p) {
            WriteFully(fd, reinterpret_cast<const uint8_t*>(f.text.data()), f.text.size(), p);
        }));
    // Every file but the last keeps its old contents under a second name until all are in place.
    std::vector<std::unique_ptr<Backup>> backups;
    // The last file needs no backup: if its rename fails, its old contents were never replaced,
    // and no rename follows it. Writing i + 1 on the left also avoids the underflow of size() - 1
    // for an empty list.
    for (size_t i = 0; i + 1 < staged.size(); ++i)
        backups.push_back(std::make_unique<Backup>(staged[i]->Path()));
    for (size_t i = 0; i < staged.size(); ++i) {
        try {
            staged[i]->Commit(true);
        } catch (...) {
            // Undoes the finished renames, newest first. With three files and the last failing, i
            // is 2 and backups 1 and 0 are restored; i stays below the file count, so each j has a
            // backup. The error rethrown is the one from the failed rename.
            for (size_t j = i; j-- > 0;)
                backups[j]->Restore();
            throw;
        }
    }
    // A set, so that several files in one folder cost a single folder sync.
    std::set<std::string> folders;
    for (const FileText& f : files)
        folders.insert(FolderOf(f.path));
    for (const std::string& folder : folders)
        SyncFolder(folder);
}

void FailRenameForTest(int nth) {
    // Zero and negative values both switch the failure off, replacing any countdown still running.
    g_renameCountdown.store(nth > 0 ? nth : 0);
}

void AppendAllBytes(const std::string& path, std::span<const uint8_t> data) {
    AppendRaw(path, data.data(), data.size());
}

void AppendAllText(const std::string& path, std::string_view text) {
    AppendRaw(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void Copy(const std::string& from, const std::string& to, bool overwrite) {
    Fd src(OpenRead(from));
    struct stat st {};
    if (::fstat(src.get(), &st) != 0) Fail("Cannot copy", from, errno);
    if (S_ISDIR(st.st_mode)) Fail("Cannot copy", from, EISDIR);
    // An early refusal that spares copying the data. A target that appears after this check is
    // caught by the no-replace rename in Commit, where the file system supports it.
    if (!overwrite && ::access(to.c_str(), F_OK) == 0) Fail("Cannot copy to", to, EEXIST);
    // The source's permission bits are never negative, so they are taken as an exact mode. `src`
    // stays open on the old file throughout, so copying a file onto itself with overwrite still
    // reads the old contents.
    ReplaceAtomically(to, static_cast<int>(st.st_mode & 07777), overwrite, [&](int fd, const std::string& p) {
        std::vector<uint8_t> buffer(1 << 16);
        for (;;) {
            ssize_t n = ::read(src.get(), buffer.data(), buffer.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                Fail("Cannot copy", from, errno);
            }
            if (n == 0) break;
            WriteFully(fd, buffer.data(), static_cast<size_t>(n), p);
        }
    });
}

bool DeleteFile(const std::string& path) {
    struct stat st {};
    // lstat looks at a link itself, so a symbolic link is deleted as a file even when it points to
    // a folder, and its target is left alone.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return false;
        Fail("Cannot delete", path, errno);
    }
    if (S_ISDIR(st.st_mode)) Fail("Cannot delete", path, EISDIR);
    if (::unlink(path.c_str()) != 0) {
        // Someone else may delete the file between the two calls; that counts as there having been
        // none.
        if (errno == ENOENT) return false;
        Fail("Cannot delete", path, errno);
    }
    return true;
}

bool DeleteFolder(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return false;
        Fail("Cannot delete", path, errno);
    }
    // A symbolic link to a folder is refused here as well, since lstat reports the link and not
    // the folder.
    if (!S_ISDIR(st.st_mode)) Fail("Cannot delete", path, ENOTDIR);
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) Fail("Cannot delete", path, ec);
    return true;
}

void CreateFolder(const std::string& path) {
    if (path.empty()) throw ArgumentError("Cannot create a folder with an empty path");
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) Fail("Cannot create the folder", path, ec);
    // Confirms that a folder really stands at the path, whatever create_directories reported;
    // links to folders pass.
    if (!FolderExists(path)) Fail("Cannot create the folder", path, ENOTDIR);
}

std::vector<std::string> ListFolders(const std::string& folder, bool recursive) {
    return List(folder, Kind::Folders, "*", recursive);
}

std::vector<std::string> ListFiles(const std::string& folder, std::string_view pattern, bool recursive) {
    return List(folder, Kind::Files, pattern, recursive);
}

// An empty b returns a unchanged, without adding a separator. An absolute b discards a entirely,
// so outside text must go through JoinInside, which refuses it first.
std::string Combine(std::string_view a, std::string_view b) {
    if (a.empty() || IsAbsolute(b)) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string out(a);
    if (out.back() != '/') out += '/';
    out += b;
    return out;
}

std::string FileName(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FolderName(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    // Trailing separators of the folder part are not part of its name, except the root itself.
    size_t end = slash;
    // "a//b" gives "a": the last slash is at 2 and end steps back to 1. For "//b" end reaches 0,
    // which means the root.
    while (end > 0 && path[end - 1] == '/')
        --end;
    if (end == 0) return "/";
    return std::string(path.substr(0, end));
}

std::string Extension(std::string_view path) {
    // Cutting to the file name first keeps a dot in a folder, as in "a.b/c", from counting as an
    // extension.
    std::string name = FileName(path);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
    return name.substr(dot);
}

std::string NameWithoutExtension(std::string_view path) {
    std::string name = FileName(path);
    size_t dot = name.rfind('.');
    // A leading dot belongs to the name, so ".bashrc" comes back whole.
    if (dot == std::string::npos || dot == 0) return name;
    return name.substr(0, dot);
}

bool IsAbsolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string CanonicalPath(const std::string& path) {
    std::error_code ec;
    // An empty path stands for the current folder. weakly_canonical resolves links in the part
    // that exists and tidies the remainder as text only.
    fs::path abs = fs::absolute(path.empty() ? fs::path(".") : fs::path(path), ec);
    if (ec) Fail("Cannot resolve", path, ec);
    fs::path c = fs::weakly_canonical(abs, ec);
    if (ec) Fail("Cannot resolve", path, ec);
    std::string out = c.lexically_normal().string();
    // A trailing "/" can survive on a path that does not exist; removing it gives one spelling per
    // path. The size test keeps the root "/" itself.
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

std::string JoinInside(std::string_view base, std::string_view relative) {
    auto refuse = [&](const char* why) -> std::string {
        throw ArgumentError("Path '" + Printable(relative) + "' " + why);
    };
    // A NUL would end the path early once it reaches a system call, so the file opened would
    // differ from the one checked.
    if (relative.find('\0') != std::string_view::npos) refuse("contains a NUL character");
    if (relative.find('\\') != std::string_view::npos) refuse("contains a backslash");
    if (IsAbsolute(relative)) refuse("is absolute");
    std::string joined;
    size_t start = 0;
    // "<=" lets the segment after a final slash, or an empty text, take one pass as an empty
    // segment, which is dropped: "a/" joins as "a".
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        std::string_view seg = relative.substr(start, end - start);
        // Only the exact segment ".." is refused, even where the path would come back inside, as
        // in "a/../b". Names such as "..a" are ordinary.
        if (seg == "..") refuse("leaves its folder");
        if (!seg.empty() && seg != ".") {
            if (!joined.empty()) joined += '/';
            joined += seg;
        }
        start = end + 1;
    }
    // Texts such as "", "." and "./" leave nothing after dropping segments; joining them would
    // name the base folder itself.
    if (joined.empty()) refuse("names no file inside its folder");
    return Combine(base, joined);
}

}  // namespace engine::files
