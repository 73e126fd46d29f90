#pragma once
// The constants and byte order of the knet framing, shared by the library, the test game server and the
// fuzz target (docs/formats.md, "Game-server transport (knet)").
//
// A frame is `len` (u32 little-endian: the bytes of `cmd` and the fields) + `cmd` (i32 little-endian) + the
// fields, untagged. Command ids above 0 are the application's packets; 0 is a control frame of the library
// (its first field byte says which); below 0 the frame is dropped.
#include <cstdint>
#include <cstring>

namespace knet {

constexpr uint32_t kLengthBytes = 4;
constexpr uint32_t kHeaderBytes = 8;  // len and cmd
constexpr uint32_t kMinLength = 4;    // a frame's len counts at least its cmd

// The frame size limit (KNet_SetClientMaxPackSize): its default and the values accepted.
constexpr uint32_t kDefaultMaxPackSize = 524288;
constexpr int32_t kMinMaxPackSize = 16;
constexpr int32_t kMaxMaxPackSize = 16777216;

constexpr int32_t kControlCmd = 0;
// Control types, the first field byte of a control frame. Ping and pong carry a u32 sequence number.
enum class Control : uint8_t { Ping = 1, Pong = 2, StartTls = 3 };

inline void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace knet
