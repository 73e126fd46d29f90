/*
 * Generates the RC4 keystream and XORs it over the data: InitKey keeps a copy of the scheduled
 * table for Reset to rewind to, and Encrypt draws one GetKey byte per data byte.
 */
#include "services/RC4Tool.h"

#include <utility>

namespace KVPublic::GamePlatform {

void RC4Tool::Reset() {
    m_mixIdx = 0;
    m_dataIdx = 0;
    m_edkey = m_edkeySrc;
}

void RC4Tool::InitKey(std::string_view strKey) {
    Reset();
    if (strKey.empty()) return;
    std::array<uint8_t, 256>& s = m_edkey;
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<uint8_t>(i);
    uint8_t j = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        j = static_cast<uint8_t>(j + s[i] + static_cast<uint8_t>(strKey[i % strKey.size()]));
        std::swap(s[i], s[j]);
    }
    m_edkeySrc = m_edkey;
}

uint8_t RC4Tool::GetKey(uint64_t idx) {
    // The index is advanced before use, so position 0 reads slot 1 and position 255 wraps to slot
    // 0. Positions must be asked for in order, since each call also swaps table entries.
    const uint8_t i = static_cast<uint8_t>((idx + 1) & 0xFF);
    m_mixIdx = static_cast<uint8_t>(m_mixIdx + m_edkey[i]);
    std::swap(m_edkey[i], m_edkey[m_mixIdx]);
    return m_edkey[static_cast<uint8_t>(m_edkey[i] + m_edkey[m_mixIdx])];
}

engine::Bytes RC4Tool::Encrypt(engine::ByteView array) {
    engine::Bytes out(array.begin(), array.end());
    for (uint8_t& b : out)
        b ^= GetKey(m_dataIdx++);
    return out;
}

}  // namespace KVPublic::GamePlatform
