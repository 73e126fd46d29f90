#include "boot/update/HttpDownloader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

#include "boot/update/FileMD5.h"
#include "engine/Errors.h"
#include "engine/device/Clock.h"
#include "engine/http/HttpStream.h"
#include "engine/io/Files.h"
#include "engine/text/Format.h"
#include "framework/log/Log.h"

namespace VAvivozozo {
namespace {

// The body is copied through this one buffer: memory stays bounded whatever the size of the download. 64 KiB
// rather than 4 KiB keeps the write calls few enough for the transfer to run at the link's speed.
constexpr size_t kBufferSize = 64 * 1024;

std::string SystemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// The Last-Modified header as local time in the form "yyyy/M/d H:mm:ss"; a header that is not an HTTP date is
// kept as sent, and no header gives "".
std::string LocalTimeText(const std::optional<std::string>& header) {
    if (!header) return {};
    std::optional<int64_t> seconds = engine::text::ParseHttpDate(*header);
    if (!seconds) return *header;
    engine::clock::LocalTime t = engine::clock::ToLocal(*seconds);
    return engine::text::FormatDate(
        engine::text::DateParts{t.year, t.month, t.day, t.hour, t.minute, t.second, 0}, "yyyy/M/d H:mm:ss");
}

void WriteAll(int fd, const uint8_t* data, size_t n, const std::string& path) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            throw engine::IoError(SystemError("cannot write", path));
        }
        data += w;
        n -= static_cast<size_t>(w);
    }
}

bool HasLowerCaseLetter(const std::string& s) {
    for (char c : s)
        if (c >= 'a' && c <= 'z') return true;
    return false;
}

}  // namespace

HttpDownloader::HttpDownloader(PackageInfo packageInfo)
    : _packageInfo(std::move(packageInfo)), buffer(kBufferSize) {}

HttpDownloader::~HttpDownloader() {
    HttpDownloader::Dispose();
}

float HttpDownloader::Progress() const {
    int64_t total = TotalSize();
    if (total <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(CurByteNum()) / static_cast<double>(total));
}

void HttpDownloader::Fail(std::string error) {
    _error = std::move(error);
    _complete.store(true, std::memory_order_release);
}

void HttpDownloader::Start() {
    if (_started)
        throw engine::InvalidOperation("the download of " + _packageInfo.name + " was started already");
    _started = true;
    if (_packageInfo.name.empty()) {
        Fail("PackageInfo Error: package name reference null or empty.");
        return;
    }
    if (_packageInfo.address.empty()) {
        Fail("PackageInfo Error: address reference null or empty.");
        return;
    }
    if (_packageInfo.md5.empty())
        Log::Warning("download not verified: no digest is given for " + _packageInfo.name);
    else if (HasLowerCaseLetter(_packageInfo.md5))
        Log::Warning("the expected digest of " + _packageInfo.name +
                     " has lower-case letters; downloads are checked against upper-case hexadecimal digits, "
                     "so it will not match");
    buffer.resize(kBufferSize);
    _thread = std::jthread([this](std::stop_token stop) { Download(stop); });
}

void HttpDownloader::Dispose() {
    if (_thread.joinable()) {
        _thread.request_stop();
        _thread.join();
    }
    _thread = std::jthread();
    buffer.clear();
    buffer.shrink_to_fit();
    _error.clear();
}

void HttpDownloader::Download(std::stop_token stop) {
    const std::string& path = _packageInfo.path;
    const std::string temp = TemporaryPath(path);
    int fd = -1;
    try {
        engine::HttpStream stream(_packageInfo.address);
        stream.StallTimeout(_stallTimeout);
        std::stop_callback abort(stop, [&stream] { stream.Abort(); });
        stream.Open();
        _totalSize.store(stream.ContentLength(), std::memory_order_relaxed);

        _packageInfo.lastModified = LocalTimeText(stream.LastModified());
        PackageInfo::Save(&_packageInfo, path);

        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) throw engine::IoError(SystemError("cannot create", temp));
        for (;;) {
            size_t n = stream.Read(buffer.data(), buffer.size());
            if (n == 0) break;
            WriteAll(fd, buffer.data(), n, temp);
            _curByteNum.store(_curByteNum.load(std::memory_order_relaxed) + static_cast<int64_t>(n),
                              std::memory_order_relaxed);
        }
        // Not flushed to disk: a download is used right away (extracted, or handed to the installer), and
        // every start that needs one again deletes its folder and downloads afresh, so nothing reads a
        // download after a power loss. The rename below still keeps a partial file from ever taking the
        // target's name.
        int closed = ::close(fd);
        fd = -1;
        if (closed != 0) throw engine::IoError(SystemError("cannot close", temp));
    } catch (const std::exception& e) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        Fail(e.what());
        return;
    }

    // Only a checked file takes the target's place.
    if (!CheckFile(temp)) {
        ::unlink(temp.c_str());
        _complete.store(true, std::memory_order_release);
        return;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::string error = SystemError("cannot move the download into place at", path);
        ::unlink(temp.c_str());
        Fail(std::move(error));
        return;
    }
    _complete.store(true, std::memory_order_release);
}

bool HttpDownloader::CheckFile(const std::string& file) {
    if (_packageInfo.md5.empty()) return true;
    std::string digest;
    try {
        digest = KVPublic::FileMD5::GetFileMD5(file);
    } catch (const std::exception& e) {
        _error = std::string("Check File Exception: ") + e.what();
        return false;
    }
    if (digest == _packageInfo.md5) return true;
    _error = "Downloaded file not match source file in server.";
    return false;
}

}  // namespace VAvivozozo
