#pragma once
// ByteQueue: a growable run of bytes read at the front and written at the back, without zero-filling what it
// grows into. Bytes are addressed by offset from the start of the storage; Compact moves the live bytes to
// the front and says by how much every offset moved.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace knet {

class ByteQueue {
public:
    uint8_t* Data() { return m_data.get(); }
    const uint8_t* Data() const { return m_data.get(); }
    size_t Size() const { return m_size; }
    size_t Capacity() const { return m_capacity; }

    // Room for `more` bytes after the end (the storage may move).
    void Reserve(size_t more) {
        if (m_capacity - m_size >= more) return;
        size_t cap = m_capacity ? m_capacity : 4096;
        while (cap - m_size < more)
            cap *= 2;
        std::unique_ptr<uint8_t[]> grown(new uint8_t[cap]);
        if (m_size) std::memcpy(grown.get(), m_data.get(), m_size);
        m_data = std::move(grown);
        m_capacity = cap;
    }
    // The writable room after the end, and the bytes written into it.
    uint8_t* Tail() { return m_data.get() + m_size; }
    size_t Room() const { return m_capacity - m_size; }
    void Grow(size_t written) { m_size += written; }

    void Append(const uint8_t* data, size_t size) {
        if (!size) return;
        Reserve(size);
        std::memcpy(m_data.get() + m_size, data, size);
        m_size += size;
    }
    // Drops the bytes before `keep`; every offset moves down by `keep`.
    void Compact(size_t keep) {
        if (!keep) return;
        if (keep < m_size) std::memmove(m_data.get(), m_data.get() + keep, m_size - keep);
        m_size -= keep < m_size ? keep : m_size;
    }
    void Truncate(size_t size) {
        if (size < m_size) m_size = size;
    }
    void Clear() { m_size = 0; }
    // Gives the storage back.
    void Release() {
        m_data.reset();
        m_size = m_capacity = 0;
    }

private:
    std::unique_ptr<uint8_t[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

}  // namespace knet
