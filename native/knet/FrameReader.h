#pragma once
// FrameReader: splits a byte stream into knet frames, checking every header against the size limit before
// anything is kept for the frame (a peer's `len` is never an allocation).
//
//   knet::FrameReader reader(cap);
//   reader.Feed(bytes, n);                       // any chunks: one byte at a time or many frames at once
//   knet::Frame f;
//   while (reader.Next(f) == knet::Scan::Frame) { ... f.cmd, f.fields, f.size ... }
//   if (reader.Failed()) { ... reader.BadLength() ... }
//
// After a header whose `len` is outside 4..cap the reader has failed: the frames before it were handed out,
// nothing after it is. Frames handed out stay valid until the next Feed or Next.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace knet {

// One whole frame: its command id and its fields (untagged bytes after `cmd`).
struct Frame {
    int32_t cmd = 0;
    const uint8_t* fields = nullptr;
    uint32_t size = 0;
};

enum class Scan { Frame, More, BadLength };

// Looks at the start of `data`: a whole frame (`consumed` is its byte count, header included), more bytes
// needed, or a header whose `len` lies outside kMinLength..cap (`badLength` is that value).
Scan ScanFrame(const uint8_t* data, size_t size, uint32_t cap, Frame& frame, size_t& consumed,
               uint32_t& badLength);

class FrameReader {
public:
    explicit FrameReader(uint32_t cap);

    void Feed(const uint8_t* data, size_t size);
    // The next whole frame, More when the bytes fed so far end inside one, BadLength once failed.
    Scan Next(Frame& frame);

    bool Failed() const { return m_failed; }
    uint32_t BadLength() const { return m_badLength; }
    // Bytes fed and not yet handed out as frames.
    size_t Buffered() const { return m_data.size() - m_head; }

private:
    std::vector<uint8_t> m_data;
    size_t m_head = 0;
    uint32_t m_cap;
    uint32_t m_badLength = 0;
    bool m_failed = false;
};

}  // namespace knet
