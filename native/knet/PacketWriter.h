#pragma once
// PacketWriter: builds one knet frame field by field, the encoding the library and the test game server
// share. Integers are little-endian; a binary field is exactly its width, the data cut at the width or padded
// with zero bytes up to it. A frame that would pass the size limit stops growing and is refused by Finish, so
// no width a caller passes makes the writer hold more than the limit.
//
//   knet::PacketWriter w(cap);
//   w.Begin(1000);
//   w.AddInt(300, 2);  w.AddLong(-1, 8);  w.AddBinary(data, n, 16);
//   std::span<const uint8_t> frame = w.Finish();   // empty when refused; valid until the next Begin
#include <cstdint>
#include <span>
#include <vector>

namespace knet {

class PacketWriter {
public:
    explicit PacketWriter(uint32_t cap) : m_cap(cap) {}

    // The size limit of a frame's `len` (command id plus fields).
    void Cap(uint32_t cap) { m_cap = cap; }
    uint32_t Cap() const { return m_cap; }

    // Starts a frame with this command id, discarding one still open.
    void Begin(int32_t cmd);
    bool Open() const { return m_open; }
    // The frame would have passed the limit.
    bool Overflowed() const { return m_overflow; }
    int32_t Cmd() const { return m_cmd; }
    // The frame's bytes so far, header included.
    size_t Size() const { return m_bytes.size(); }

    // Each returns the bytes added, or -1: no open frame, a width out of range, or past the limit (the frame
    // is then refused by Finish).
    // len 1..4: the low bytes of num; 5..8: num widened with its sign.
    int32_t AddInt(int32_t num, int32_t len);
    // len 1..8: the low bytes of num.
    int32_t AddLong(int64_t num, int32_t len);
    // A field exactly len bytes wide: the first min(size, len) bytes of data, then zero bytes (null data or a
    // negative size count as none); len 0 adds nothing, a negative len is refused.
    int32_t AddBinary(const uint8_t* data, int32_t size, int32_t len);

    // Closes the frame: its bytes with `len` filled in, or empty (nothing open, or over the limit). The bytes
    // stay valid until the next Begin.
    std::span<const uint8_t> Finish();
    void Discard();

    // A whole frame in one call: `cmd` and `fields` as they are.
    static std::vector<uint8_t> Encode(int32_t cmd, std::span<const uint8_t> fields);

private:
    bool Room(size_t more);

    std::vector<uint8_t> m_bytes;
    uint32_t m_cap;
    int32_t m_cmd = 0;
    bool m_open = false;
    bool m_overflow = false;
};

}  // namespace knet
