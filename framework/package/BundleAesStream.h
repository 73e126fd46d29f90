#pragma once
// BundleAesStream: a read-only, seekable stream that decrypts a file in the encrypted package format on the
// fly. It holds only the 1024-byte plain head and the 512-byte mask of a fast file; the tail is read from the
// source and unmasked as it passes. Whenever the plain position is 1024 or more, the source stands at that
// position + 16. It owns the source and closes it.
//
// Errors: construction raises the cipher's errors (wrong key, damaged head, a file too short); a source that
// ends before the bytes its length promised raises engine::FormatError "file read err atpos {0} with
// leght{1} {2} head". Seeking before the start is an engine::ArgumentError (the position stays); past the end
// it stops at the length. Setting the position, Write, Flush and SetLength are engine::NotImplemented.
#include <memory>
#include <string_view>

#include "engine/Bytes.h"
#include "engine/io/Stream.h"

class BundleAesStream : public engine::Stream {
public:
    BundleAesStream(std::unique_ptr<engine::Stream> source, std::string_view key);
    ~BundleAesStream() override;

    size_t Read(std::span<uint8_t> buffer) override;
    int64_t Seek(int64_t offset, Origin origin) override;
    int64_t Length() const override;
    int64_t Position() const override;
    using Stream::Position;
    void Close() override;

    bool CanRead() const { return true; }
    bool CanSeek() const { return true; }
    bool CanWrite() const { return false; }

private:
    void CheckOpen() const;
    // Unmasks buffer[offset .. offset + size) holding plain bytes from position q on.
    void DcryptMore(std::span<uint8_t> buffer, size_t offset, size_t size, int64_t q);
    // Reads until `count` bytes or the source's end; returns the bytes read.
    size_t ReadSource(uint8_t* out, size_t count);
    void MoveSource(int64_t target);

    std::unique_ptr<engine::Stream> m_rdStream;
    engine::Bytes m_BaseInfo;
    int64_t m_Length = 0;
    engine::Bytes m_mixSrc;
    bool m_bAllLoad = false;
    int64_t m_curPos = 0;
    bool m_closed = false;
};
