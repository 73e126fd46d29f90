/*
 * Builds a frame in one reused buffer, with its length written last. Begin lays down the header,
 * the Add methods append once Room agrees, and Finish fills in the length. Passing the cap sets
 * m_overflow, which holds until Begin or Discard, so later fields are refused even if they would
 * fit.
 */
#include "native/knet/PacketWriter.h"

#include <algorithm>
#include <cstring>

#include "native/knet/Wire.h"

namespace knet {

void PacketWriter::Begin(int32_t cmd) {
    // Drops an earlier frame's fields; the length bytes may be stale until Finish writes them.
    m_bytes.resize(kHeaderBytes);
    PutU32(m_bytes.data() + kLengthBytes, static_cast<uint32_t>(cmd));
    m_cmd = cmd;
    m_open = true;
    m_overflow = false;
}

bool PacketWriter::Room(size_t more) {
    // The length field itself does not count. With a cap of 16, the 8 header bytes count as 4,
    // leaving room for 12 bytes of fields.
    if (!m_overflow && m_bytes.size() - kLengthBytes + more > m_cap) m_overflow = true;
    return !m_overflow;
}

int32_t PacketWriter::AddInt(int32_t num, int32_t len) {
    if (!m_open || len < 1 || len > 8) return -1;
    return AddLong(static_cast<int64_t>(num),
                   len);  // the widening keeps the sign, the low bytes are the same
}

int32_t PacketWriter::AddLong(int64_t num, int32_t len) {
    if (!m_open || len < 1 || len > 8) return -1;
    if (!Room(static_cast<size_t>(len))) return -1;
    const uint64_t v = static_cast<uint64_t>(num);
    for (int32_t i = 0; i < len; ++i)
        m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return len;
}

int32_t PacketWriter::AddBinary(const uint8_t* data, int32_t size, int32_t len) {
    if (!m_open || len < 0) return -1;
    if (len == 0) return 0;
    if (!Room(static_cast<size_t>(len))) return -1;
    // With size 3 and len 5, 3 bytes are copied and 2 zeroed; with size 9, 5 are copied.
    const size_t copied =
        data && size > 0 ? std::min<size_t>(static_cast<size_t>(size), static_cast<size_t>(len)) : 0;
    const size_t at = m_bytes.size();
    m_bytes.resize(at + static_cast<size_t>(len));
    if (copied) std::memcpy(m_bytes.data() + at, data, copied);
    std::memset(m_bytes.data() + at + copied, 0, static_cast<size_t>(len) - copied);
    return len;
}

std::span<const uint8_t> PacketWriter::Finish() {
    if (!m_open) return {};
    m_open = false;
    if (m_overflow) {
        m_bytes.clear();
        return {};
    }
    // A single 2-byte field makes 10 bytes in all, so the length written is 6.
    PutU32(m_bytes.data(), static_cast<uint32_t>(m_bytes.size() - kLengthBytes));
    return {m_bytes.data(), m_bytes.size()};
}

void PacketWriter::Discard() {
    m_open = false;
    m_overflow = false;
    m_bytes.clear();
}

// Applies no size cap, as it uses no writer state.
std::vector<uint8_t> PacketWriter::Encode(int32_t cmd, std::span<const uint8_t> fields) {
    std::vector<uint8_t> out(kHeaderBytes + fields.size());
    PutU32(out.data(), static_cast<uint32_t>(kMinLength + fields.size()));
    PutU32(out.data() + kLengthBytes, static_cast<uint32_t>(cmd));
    if (!fields.empty()) std::memcpy(out.data() + kHeaderBytes, fields.data(), fields.size());
    return out;
}

}  // namespace knet
