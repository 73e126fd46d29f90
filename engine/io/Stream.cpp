/*
 * Supplies the refusing defaults of the stream base class, the shared seek arithmetic, and two
 * readers, one over a file descriptor and one over a byte vector. Both readers keep their own
 * position: Seek sets it through SeekTarget, and Read starts there and advances it by the bytes
 * delivered. Their operations first pass CheckOpen, so use after Close throws, while Close itself
 * may be repeated.
 */
#include "engine/io/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "engine/Errors.h"

namespace engine {

void Stream::Position(int64_t) {
    throw NotImplemented("This stream cannot set its position");
}
void Stream::Write(std::span<const uint8_t>) {
    throw NotImplemented("This stream cannot write");
}
void Stream::Flush() {
    throw NotImplemented("This stream cannot flush");
}
void Stream::SetLength(int64_t) {
    throw NotImplemented("This stream cannot set its length");
}

// Has no upper limit. With length 100, End and -30 give 70, and End and 5 give 105; Current at 10
// with -11 gives -1 and throws.
int64_t Stream::SeekTarget(int64_t offset, Origin origin, int64_t position, int64_t length) {
    int64_t from = 0;
    switch (origin) {
        case Origin::Begin:
            from = 0;
            break;
        case Origin::Current:
            from = position;
            break;
        case Origin::End:
            from = length;
            break;
        default:
            throw ArgumentError("Unknown seek origin");
    }
    int64_t target;
    // The builtin catches a sum beyond int64_t, which would be undefined as a plain addition.
    // Overflow is reported with the same message as a negative target.
    if (__builtin_add_overflow(from, offset, &target) || target < 0)
        throw ArgumentError("Cannot seek before the beginning of the stream");
    return target;
}

// --- FileReadStream ---

FileReadStream::FileReadStream(const std::string& path) : m_path(path) {
    do
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) throw IoError("Cannot open '" + path + "': " + std::strerror(errno));
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // open succeeds on a folder for reading, so folders are turned away here. The error is
        // picked before close can change errno; after a failed fstat the zeroed st is no folder,
        // and errno is used.
        int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(m_fd);
        m_fd = -1;
        throw IoError("Cannot open '" + path + "': " + std::strerror(err));
    }
    m_length = static_cast<int64_t>(st.st_size);
}

FileReadStream::~FileReadStream() {
    Close();
}

void FileReadStream::CheckOpen() const {
    if (m_fd < 0) throw InvalidOperation("The stream of '" + m_path + "' is closed");
}

size_t FileReadStream::Read(std::span<uint8_t> buffer) {
    CheckOpen();
    if (buffer.empty()) return 0;
    for (;;) {
        // pread takes the offset explicitly and leaves the descriptor's own alone, so Seek needs
        // no system call. It may deliver less than asked, and it ignores m_length, so bytes
        // appended after opening can still be read.
        ssize_t n = ::pread(m_fd, buffer.data(), buffer.size(), static_cast<off_t>(m_position));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoError("Cannot read '" + m_path + "': " + std::strerror(errno));
        }
        m_position += n;
        return static_cast<size_t>(n);
    }
}

int64_t FileReadStream::Seek(int64_t offset, Origin origin) {
    CheckOpen();
    // SeekTarget throws before the assignment, so a refused seek leaves the position as it was.
    m_position = SeekTarget(offset, origin, m_position, m_length);
    return m_position;
}

int64_t FileReadStream::Length() const {
    CheckOpen();
    return m_length;
}

int64_t FileReadStream::Position() const {
    CheckOpen();
    return m_position;
}

void FileReadStream::Close() {
    if (m_fd >= 0) ::close(m_fd);
    // -1 marks the stream closed for CheckOpen and keeps the destructor from closing a descriptor
    // number that may since have been reused.
    m_fd = -1;
}

// --- MemoryReadStream ---

MemoryReadStream::MemoryReadStream(std::vector<uint8_t> data) : m_data(std::move(data)) {}

void MemoryReadStream::CheckOpen() const {
    if (m_closed) throw InvalidOperation("The memory stream is closed");
}

size_t MemoryReadStream::Read(std::span<uint8_t> buffer) {
    CheckOpen();
    int64_t size = static_cast<int64_t>(m_data.size());
    // Seek may have gone past the end. With 10 bytes and position 15, the difference below would
    // be -5 and turn into a huge size_t.
    if (m_position >= size) return 0;
    size_t n = std::min(buffer.size(), static_cast<size_t>(size - m_position));
    // Skips the call for an empty buffer, whose pointer may be null, which memcpy does not allow
    // even for zero bytes.
    if (n) std::memcpy(buffer.data(), m_data.data() + m_position, n);
    m_position += static_cast<int64_t>(n);
    return n;
}

int64_t MemoryReadStream::Seek(int64_t offset, Origin origin) {
    CheckOpen();
    m_position = SeekTarget(offset, origin, m_position, static_cast<int64_t>(m_data.size()));
    return m_position;
}

int64_t MemoryReadStream::Length() const {
    CheckOpen();
    return static_cast<int64_t>(m_data.size());
}

int64_t MemoryReadStream::Position() const {
    CheckOpen();
    return m_position;
}

void MemoryReadStream::Close() {
    // A separate flag is needed because an open stream may hold no bytes, so empty data cannot
    // stand for closed.
    m_closed = true;
    m_data.clear();
    // clear keeps the capacity; this asks the vector to give the memory back while the stream
    // object lives on.
    m_data.shrink_to_fit();
}

}  // namespace engine
