/*
 * Walks the segments and blocks of an xlog file, either for framing alone or to decode its
 * records. ScanFraming reads just headers and block lengths through a callback and needs no key.
 * Decode hands the bytes to a Decoder, whose Run loop calls Segment from one header to the next.
 * Segment agrees the block key where the segment is encrypted, opens its blocks in order and
 * passes plain payloads to Records, which appends to the shared result m_out. Damage becomes an
 * entry in the problem list, and after broken framing Resync searches for a later header.
 */
#include "native/xlog/Reader.h"

#include <cstring>

#include "native/xlog/Format.h"

namespace xlog {

char LevelLetter(int level) {
    static const char letters[] = {'V', 'D', 'I', 'W', 'E', 'F'};
    return level >= 0 && level < 6 ? letters[level] : '?';
}

// Steps from length to length without reading payloads, so damage inside a payload goes unnoticed
// here. For example, in an unencrypted file of 150 bytes, a 16-byte header and a block of 100 end
// at 120; if the next length says 50, its block would end at 174, so goodEnd stays 120.
Framing ScanFraming(uint64_t size, const ReadAt& readAt) {
    Framing f;
    if (size == 0) return f;
    uint8_t head[kHeaderSize];
    if (size < kHeaderSize || !readAt(0, head, kHeaderSize) || !ValidHeader(head)) {
        f.headerOk = false;
        return f;
    }
    uint64_t pos = 0;
    for (;;) {
        // A segment header at pos (validated by the caller of this step).
        if (!readAt(pos, head, kHeaderSize) || !ValidHeader(head)) return f;
        uint8_t flags = head[4];
        uint64_t hsize = HeaderSize(flags);
        if (pos + hsize > size) return f;
        pos += hsize;
        // Moves forward only once the whole header, including an ephemeral key, is known to fit; a
        // torn header is thus left outside the good part.
        f.goodEnd = pos;
        uint64_t tag = (flags & kFlagEncrypted) ? kTagSize : 0;
        for (;;) {
            if (pos == size) return f;
            uint8_t len[4];
            if (size - pos < 4 || !readAt(pos, len, 4)) return f;
            // A new segment starts where a length would stand. The two cannot be confused: the
            // magic read as a length is 21449816, above kMaxBlock (16777216).
            if (IsMagic(len)) break;
            uint32_t l = GetU32(len);
            if (l == 0 || l > kMaxBlock) return f;
            uint64_t need = 4 + uint64_t{l} + tag;
            if (pos + need > size) return f;
            pos += need;
            f.goodEnd = pos;
        }
    }
}

namespace {

// Serves a single Run, which moves the result out. It refers to the file bytes and the key without
// copying them, so both must outlive it.
class Decoder {
public:
    Decoder(std::span<const uint8_t> file, const std::optional<Key>& key) : m_file(file), m_key(key) {}

    Decoded Run() {
        uint64_t pos = 0;
        if (m_file.empty()) return std::move(m_out);
        if (m_file.size() < kHeaderSize || !ValidHeader(m_file.data())) {
            Report(0, "no segment header at the start of the file");
            if (!Resync(0, pos)) return std::move(m_out);
        }
        while (pos < m_file.size()) {
            uint64_t next = 0;
            if (!Segment(pos, next)) break;
            pos = next;
        }
        return std::move(m_out);
    }

private:
    void Report(uint64_t offset, std::string message, bool noKey = false) {
        m_out.problems.push_back({offset, std::move(message), noKey});
    }

    // Finds the next valid segment header after `from`; false when there is none.
    bool Resync(uint64_t from, uint64_t& pos) {
        // Starting one byte past `from` guarantees progress after a rejected header, and the bound
        // leaves ValidHeader its 16 bytes.
        for (uint64_t p = from + 1; p + kHeaderSize <= m_file.size(); ++p) {
            if (m_file[p] == kMagic[0] && ValidHeader(m_file.data() + p)) {
                Report(p, "going on with the segment found at this offset");
                pos = p;
                return true;
            }
        }
        return false;
    }

    // Decodes the segment at pos; sets next to where the following segment starts. False when decoding ends.
    bool Segment(uint64_t pos, uint64_t& next) {
        const uint8_t* head = m_file.data() + pos;
        if (m_file.size() - pos < kHeaderSize) {
            Report(pos, "torn segment header at the end of the file");
            return false;
        }
        if (!ValidHeader(head)) {
            Report(pos, "damaged segment header");
            return Resync(pos, next);
        }
        uint8_t flags = head[4];
        bool encrypted = flags & kFlagEncrypted;
        bool simple = flags & kFlagSimple;
        uint64_t hsize = HeaderSize(flags);
        if (pos + hsize > m_file.size()) {
            Report(pos, "torn segment header at the end of the file");
            return false;
        }
        ++m_out.segments;
        std::optional<Gcm> gcm;
        // When false, the blocks are still walked by their lengths, which are not encrypted, so
        // that the following segment is found.
        bool readable = true;
        if (encrypted) {
            if (!m_key) {
                Report(pos, "encrypted segment, and no private key was given", true);
                readable = false;
            } else {
                Key eph{};
                std::memcpy(eph.data(), head + kHeaderSize, kKeySize);
                // The salt is the whole 48-byte header as stored. A changed time byte therefore
                // gives a different key, and shows up as blocks failing authentication.
                auto blockKey = BlockKey(*m_key, eph, std::span(head, hsize));
                if (!blockKey) {
                    Report(pos, "encrypted segment whose key cannot be agreed (damaged header)");
                    readable = false;
                } else {
                    gcm.emplace(*blockKey);
                    Wipe(blockKey->data(), blockKey->size());
                }
            }
        }
        uint64_t p = pos + hsize;
        uint64_t counter = 0;
        size_t failed = 0;
        uint64_t firstFailed = 0;
        // Gathers a segment's failed blocks into one problem at the first of them, so a wrong key
        // does not give a message for each block. Every way out of the loop below must call it
        // first.
        auto reportFailures = [&] {
            if (failed)
                Report(firstFailed,
                       std::to_string(failed) + (failed == 1 ? " block" : " blocks") +
                           " from this offset on failed authentication (wrong key or damaged data)");
        };
        const uint64_t tag = encrypted ? kTagSize : 0;
        for (;;) {
            // Ending exactly on a block boundary is a normal end: false stops Run, with no problem
            // added for it.
            if (p == m_file.size()) {
                reportFailures();
                return false;
            }
            if (m_file.size() - p < 4) {
                reportFailures();
                Report(p, "torn block at the end of the file");
                return false;
            }
            const uint8_t* b = m_file.data() + p;
            if (IsMagic(b)) {
                reportFailures();
                next = p;
                return true;
            }
            uint32_t l = GetU32(b);
            if (l == 0 || l > kMaxBlock) {
                reportFailures();
                Report(p, "damaged block length " + std::to_string(l));
                return Resync(p, next);
            }
            uint64_t need = 4 + uint64_t{l} + tag;
            if (p + need > m_file.size()) {
                reportFailures();
                Report(p, "torn block at the end of the file (" + std::to_string(m_file.size() - p) + " of " +
                              std::to_string(need) + " bytes)");
                return false;
            }
            std::span<const uint8_t> payload(b + 4, l);
            if (encrypted) {
                if (readable) {
                    m_plain.resize(l);
                    // The length bytes are authenticated along with the payload. Records sees the
                    // plain bytes only when the tag matches, and copies the texts out, so m_plain
                    // can be reused for the next block.
                    if (gcm->Open(counter, std::span(b, 4), payload, b + 4 + l, m_plain.data())) {
                        Records(p, m_plain, simple);
                    } else {
                        if (!failed) firstFailed = p;
                        ++failed;
                    }
                }
            } else {
                Records(p, payload, simple);
            }
            // Counts failed and unread blocks too, because the nonce is the block's index.
            // Skipping one would make all later blocks of the segment fail.
            ++counter;
            p += need;
        }
    }

    // Splits a payload into records. A damaged record ends its block, since the start of the next
    // one is then unknown, but records already taken from the block are kept.
    void Records(uint64_t blockOffset, std::span<const uint8_t> payload, bool simple) {
        size_t fixed = RecordFixedSize(simple);
        size_t i = 0;
        while (i < payload.size()) {
            if (payload.size() - i < fixed) {
                Report(blockOffset, "damaged record in the block at this offset");
                return;
            }
            const uint8_t* r = payload.data() + i;
            Record rec;
            rec.level = r[0];
            rec.timeMs = static_cast<int64_t>(GetU64(r + 1));
            size_t at = 9;
            if (!simple) {
                rec.hasThread = true;
                rec.pid = GetU32(r + 9);
                rec.tid = GetU32(r + 13);
                at = 17;
            }
            uint32_t len = GetU32(r + at);
            at += 4;
            // Compares with what is left rather than adding to len, which could overflow. The
            // check against fixed above keeps the subtraction from going below zero. With 30 bytes
            // and a 21-byte fixed part, 9 remain, so a length of 10 is damaged.
            if (len > payload.size() - i - at) {
                Report(blockOffset, "damaged record in the block at this offset");
                return;
            }
            rec.text.assign(reinterpret_cast<const char*>(r + at), len);
            m_out.records.push_back(std::move(rec));
            i += at + len;
        }
    }

    std::span<const uint8_t> m_file;
    const std::optional<Key>& m_key;
    std::vector<uint8_t> m_plain;
    Decoded m_out;
};

}  // namespace

Decoded Decode(std::span<const uint8_t> file, const std::optional<Key>& privateKey) {
    return Decoder(file, privateKey).Run();
}

}  // namespace xlog
