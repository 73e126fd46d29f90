#pragma once
// KVPublic::WordsCheck::RangeU16: a closed range of 16-bit values, code units (the name check's allowed
// zones) or positions in a text (the chat checker's protected ranges).
#include <cstdint>

namespace KVPublic::WordsCheck {

struct RangeU16 {
    uint16_t Begin = 0;
    uint16_t End = 0;

    bool Contains(uint32_t x) const { return Begin <= x && x <= End; }
    bool operator==(const RangeU16&) const = default;
};

}  // namespace KVPublic::WordsCheck
