#pragma once
// PacketReader: reads the fields of one received packet in order, the decoding the library and the test
// game server share. Integers of 1 to 3 bytes read unsigned, 4 bytes signed; every read stays inside the
// packet whatever width it is asked for.
#include <cstddef>
#include <cstdint>
#include <span>

namespace knet {

class PacketReader {
public:
    PacketReader() = default;
    PacketReader(const uint8_t* fields, size_t size, size_t position = 0)
        : m_data(fields), m_size(size), m_pos(position < size ? position : size) {}

    // len 1..3 unsigned, 4 signed, 5..8 consumed with the low 32 bits returned; another width gives 0 and
    // does not move; fewer bytes left than len give 0 and leave the cursor at the end.
    int32_t UnpackInt(int32_t len);
    // len 1..7 unsigned, 8 signed; otherwise as UnpackInt.
    int64_t UnpackLong(int32_t len);
    // The next min(len, remaining) bytes; len 0 takes every remaining byte; empty for len < 0 or at the end.
    std::span<const uint8_t> UnpackBinary(int32_t len);

    size_t Remaining() const { return m_size - m_pos; }
    size_t Position() const { return m_pos; }
    std::span<const uint8_t> All() const { return {m_data, m_size}; }

private:
    // The low `len` bytes at the cursor, moved past; false (cursor at the end) when fewer remain.
    bool Take(int32_t len, uint64_t& value);

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
};

}  // namespace knet
