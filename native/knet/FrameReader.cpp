/*
 * Cuts a byte stream into length-prefixed frames that point into the reader's own buffer. Feed
 * appends to m_data, Next scans from m_head and moves it past each frame, and a later Feed drops
 * the consumed front. A bad length is final: Feed then ignores input and Next keeps answering
 * BadLength.
 */
#include "native/knet/FrameReader.h"

#include "native/knet/Wire.h"

namespace knet {

Scan ScanFrame(const uint8_t* data, size_t size, uint32_t cap, Frame& frame, size_t& consumed,
               uint32_t& badLength) {
    if (size < kLengthBytes) return Scan::More;
    const uint32_t len = GetU32(data);
    if (len < kMinLength || len > cap) {
        badLength = len;
        return Scan::BadLength;
    }
    // size is at least kLengthBytes here, so the subtraction cannot wrap.
    if (size - kLengthBytes < len) return Scan::More;
    frame.cmd = static_cast<int32_t>(GetU32(data + kLengthBytes));
    frame.fields = data + kHeaderBytes;
    frame.size = len - kMinLength;
    consumed = kLengthBytes + len;
    return Scan::Frame;
}

FrameReader::FrameReader(uint32_t cap) : m_cap(cap) {}

void FrameReader::Feed(const uint8_t* data, size_t size) {
    if (m_failed || !data || size == 0) return;
    if (m_head > 0 && m_head == m_data.size()) {
        m_data.clear();
        m_head = 0;
    } else if (m_head > 0 && m_head >= m_data.size() / 2) {
        // Waiting until about half is consumed keeps the bytes moved in proportion to those read.
        m_data.erase(m_data.begin(), m_data.begin() + static_cast<std::ptrdiff_t>(m_head));
        m_head = 0;
    }
    m_data.insert(m_data.end(), data, data + size);
}

Scan FrameReader::Next(Frame& frame) {
    if (m_failed) return Scan::BadLength;
    size_t consumed = 0;
    Scan s = ScanFrame(m_data.data() + m_head, m_data.size() - m_head, m_cap, frame, consumed, m_badLength);
    if (s == Scan::Frame) m_head += consumed;
    if (s == Scan::BadLength) m_failed = true;
    return s;
}

}  // namespace knet
