#pragma once
// The layout of xlog files (docs/formats.md, "Log files"): constants and the little-endian helpers shared by
// the writer and the reader.
//
// A file is a sequence of segments. A segment is a header and then blocks:
//   header   "XLG" 0x01, flags (bit 0 encrypted, bit 1 simple format), 3 zero bytes, creation time as Unix ms
//            (int64 LE); when encrypted, the 32-byte X25519 public key of the segment's ephemeral key pair
//   block    payload length L (uint32 LE, 1..kMaxBlock), L payload bytes, and when encrypted the 16-byte
//            AES-256-GCM tag (nonce: 4 zero bytes + the block's index in its segment as uint64 LE; additional
//            data: the 4 length bytes; key: HKDF-SHA256 over X25519(ephemeral, service key), salt = the
//            header, info "xlog block key")
//   payload  records: level (uint8), time as Unix ms (int64 LE), [process id, thread id (uint32 LE each) only
//            when the segment is not in the simple format], text length (uint32 LE), text bytes
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace xlog {

inline constexpr uint8_t kMagic[4] = {'X', 'L', 'G', 0x01};
inline constexpr uint8_t kFlagEncrypted = 0x01;
inline constexpr uint8_t kFlagSimple = 0x02;
inline constexpr size_t kHeaderSize = 16;         // without the ephemeral key
inline constexpr size_t kKeySize = 32;            // X25519 keys, AES-256 keys
inline constexpr size_t kTagSize = 16;            // AES-GCM tag
inline constexpr uint32_t kMaxBlock = 16u << 20;  // below the magic read as a length (0x01474C58)
inline constexpr uint32_t kMaxText = 1u << 20;    // longer texts are cut to this many bytes
inline constexpr const char* kKeyInfo = "xlog block key";
inline constexpr const char* kPublicKeyFile = "xlog.pubkey";

inline size_t HeaderSize(uint8_t flags) {
    return kHeaderSize + ((flags & kFlagEncrypted) ? kKeySize : 0);
}
inline size_t RecordFixedSize(bool simple) {
    return 1 + 8 + (simple ? 0 : 8) + 4;
}

inline void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutU64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t GetU32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}
inline uint64_t GetU64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

inline bool IsMagic(const uint8_t* p) {
    return std::memcmp(p, kMagic, 4) == 0;
}

// Whether the 16 fixed bytes at p form a valid segment header.
inline bool ValidHeader(const uint8_t* p) {
    return IsMagic(p) && (p[4] & ~(kFlagEncrypted | kFlagSimple)) == 0 && p[5] == 0 && p[6] == 0 && p[7] == 0;
}

// Appends one record to a payload.
inline void AppendRecord(std::vector<uint8_t>& out, int level, int64_t timeMs, bool simple, uint32_t pid,
                         uint32_t tid, std::string_view text) {
    size_t at = out.size();
    out.resize(at + RecordFixedSize(simple) + text.size());
    uint8_t* p = out.data() + at;
    *p++ = static_cast<uint8_t>(level);
    PutU64(p, static_cast<uint64_t>(timeMs));
    p += 8;
    if (!simple) {
        PutU32(p, pid);
        PutU32(p + 4, tid);
        p += 8;
    }
    PutU32(p, static_cast<uint32_t>(text.size()));
    p += 4;
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
}

}  // namespace xlog
