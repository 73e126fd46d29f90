/*
 * Decodes little-endian integers and byte runs from a buffer it does not own. The integer methods
 * check the width and then read through Take; m_pos never passes m_size, so the remaining count
 * cannot wrap.
 */
#include "native/knet/PacketReader.h"

#include <algorithm>

namespace knet {

bool PacketReader::Take(int32_t len, uint64_t& value) {
    if (static_cast<size_t>(len) > m_size - m_pos) {
        m_pos = m_size;
        return false;
    }
    value = 0;
    // The first byte is the lowest: 2C 01 gives 0x2C + (0x01 << 8) = 300.
    for (int32_t i = 0; i < len; ++i)
        value |= static_cast<uint64_t>(m_data[m_pos + static_cast<size_t>(i)]) << (8 * i);
    m_pos += static_cast<size_t>(len);
    return true;
}

int32_t PacketReader::UnpackInt(int32_t len) {
    if (len < 1 || len > 8) return 0;
    uint64_t v = 0;
    if (!Take(len, v)) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(v));  // 1..3 bytes stay unsigned, 4 and more wrap
}

int64_t PacketReader::UnpackLong(int32_t len) {
    if (len < 1 || len > 8) return 0;
    uint64_t v = 0;
    if (!Take(len, v)) return 0;
    return static_cast<int64_t>(v);
}

std::span<const uint8_t> PacketReader::UnpackBinary(int32_t len) {
    if (len < 0) return {};
    const size_t n = len == 0 ? m_size - m_pos : std::min(static_cast<size_t>(len), m_size - m_pos);
    // The span points into the packet's buffer and lives no longer than it.
    std::span<const uint8_t> out(m_data + m_pos, n);
    m_pos += n;
    return out;
}

}  // namespace knet
