/*
 * Gathers a body in a hidden file and puts it in place with one rename, so the target is not seen
 * half written. Open comes first, then any number of writes, then Commit or Discard; both leave
 * the object empty.
 */
#include "engine/http/TempFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "engine/http/HttpShared.h"

namespace engine::http::detail {

std::string TempFile::Open(const std::filesystem::path& target) {
    std::filesystem::path dir = target.parent_path();
    // The same directory keeps the rename within one file system. "a.zip" becomes ".a.zip.part-"
    // plus six characters that mkstemp fills in, hence the writable copy.
    std::string tmpl = (dir / ("." + target.filename().string() + ".part-XXXXXX")).string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    fd = ::mkstemp(buf.data());
    if (fd < 0) return "cannot create a file beside " + target.string() + ": " + SystemError(errno);
    ::fchmod(fd, 0644);
    path = buf.data();
    return {};
}

std::string TempFile::Write(const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return "cannot write " + path.string() + ": " + SystemError(errno);
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return {};
}

std::string TempFile::Commit(const std::filesystem::path& target, const std::stop_token& stop) {
    std::string err;
    // Flushing before the rename keeps a crash from leaving the target's name on incomplete data.
    // The close runs even after a failed flush, and the first error is kept.
    if (::fsync(fd) != 0) err = "cannot write " + path.string() + ": " + SystemError(errno);
    if (::close(fd) != 0 && err.empty()) err = "cannot write " + path.string() + ": " + SystemError(errno);
    fd = -1;
    if (err.empty() && stop.stop_requested()) err = "aborted";
    if (err.empty() && ::rename(path.c_str(), target.c_str()) != 0)
        err = "cannot replace " + target.string() + ": " + SystemError(errno);
    if (!err.empty()) ::unlink(path.c_str());
    path.clear();
    return err;
}

void TempFile::Discard() {
    if (fd >= 0) ::close(fd);
    if (!path.empty()) ::unlink(path.c_str());
    fd = -1;
    path.clear();
}

void CommitJob::Start() {
    // The thread is the last member, so it is joined before the members it uses are destroyed.
    thread = std::jthread([this](std::stop_token stop) {
        error = temp.Commit(target, stop);
        done.store(true, std::memory_order_release);
    });
}

}  // namespace engine::http::detail
