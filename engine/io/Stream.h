#pragma once
// A seekable stream of bytes, and the two read-only streams the host reads bundles and packaged files
// through. Subclasses (a decrypting stream, a packaged-asset stream) override what they offer; the base's
// Write, Flush, SetLength and Position setter fail with engine::NotImplemented, which is what a read-only
// stream does. A stream is used by one thread at a time.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Stream {
public:
    enum class Origin { Begin, Current, End };

    virtual ~Stream() = default;

    // Reads up to buffer.size() bytes at the position and moves past them; 0 at or after the end.
    virtual size_t Read(std::span<uint8_t> buffer) = 0;
    // Moves the position to offset from the origin and returns it. A position before the start is an
    // ArgumentError; one after the end is allowed (reads there return 0).
    virtual int64_t Seek(int64_t offset, Origin origin) = 0;
    virtual int64_t Length() const = 0;
    virtual int64_t Position() const = 0;
    virtual void Position(int64_t position);
    virtual void Write(std::span<const uint8_t> data);
    virtual void Flush();
    virtual void SetLength(int64_t length);
    // Releases what the stream holds; later calls other than Close fail with InvalidOperation.
    virtual void Close() = 0;

    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

protected:
    // The new position for Seek, checked; `length` and `position` are the stream's current ones.
    static int64_t SeekTarget(int64_t offset, Origin origin, int64_t position, int64_t length);
};

// Reads a file through its descriptor; the length is taken when the stream opens. Failures to open are
// IoError naming the path.
class FileReadStream : public Stream {
public:
    explicit FileReadStream(const std::string& path);
    ~FileReadStream() override;

    size_t Read(std::span<uint8_t> buffer) override;
    int64_t Seek(int64_t offset, Origin origin) override;
    int64_t Length() const override;
    int64_t Position() const override;
    using Stream::Position;
    void Close() override;

private:
    void CheckOpen() const;
    std::string m_path;
    int m_fd = -1;
    int64_t m_length = 0;
    int64_t m_position = 0;
};

// Reads bytes held in memory.
class MemoryReadStream : public Stream {
public:
    explicit MemoryReadStream(std::vector<uint8_t> data);

    size_t Read(std::span<uint8_t> buffer) override;
    int64_t Seek(int64_t offset, Origin origin) override;
    int64_t Length() const override;
    int64_t Position() const override;
    using Stream::Position;
    void Close() override;

private:
    void CheckOpen() const;
    std::vector<uint8_t> m_data;
    int64_t m_position = 0;
    bool m_closed = false;
};

}  // namespace engine
