#pragma once
// Byte buffers of the platform layer: `Bytes` owns, `ByteView` looks at bytes someone else owns.
//
// A ByteView is a std::span of const bytes, so a Bytes, a std::array<uint8_t, N> or a pointer and a length
// pass as one without a copy. Text passes through AsBytes (its bytes as they stand, UTF-8 for our texts).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

// The bytes of a text, without a copy.
inline ByteView AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A copy of a text's bytes.
inline Bytes ToBytes(std::string_view text) {
    ByteView v = AsBytes(text);
    return Bytes(v.begin(), v.end());
}

// Bytes seen as a text, without a copy and without any check of the encoding.
inline std::string_view AsText(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A copy of bytes as a text (no check of the encoding).
inline std::string ToText(ByteView bytes) {
    return std::string(AsText(bytes));
}

}  // namespace engine
