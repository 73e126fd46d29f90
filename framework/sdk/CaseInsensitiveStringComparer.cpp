/*
 * Compares, hashes and trims UTF-8 text one code point at a time. Equals and GetHashCode both read
 * through NextFolded, so names that compare equal also hash equal, as unordered containers
 * require; a change to the folding must reach both.
 */
#include "framework/sdk/CaseInsensitiveStringComparer.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace KVPublic {
namespace {

// The next code point, folded; an ill-formed byte stands for itself (offset past U+10FFFF so it never
// equals a character).
inline uint32_t NextFolded(std::string_view s, size_t& i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b >= 'A' && b <= 'Z' ? b + 32u : b;
    }
    int32_t at = static_cast<int32_t>(i);
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), at, static_cast<int32_t>(s.size()), c);
    if (c < 0) {
        // Only one byte is consumed, however far the decoder went, so each bad byte counts by
        // itself: 0xFF gives 0x1100FF.
        ++i;
        return 0x110000u + b;
    }
    i = static_cast<size_t>(at);
    return static_cast<uint32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
}

}  // namespace

bool CaseInsensitiveStringComparer::Equals(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (NextFolded(a, i) != NextFolded(b, j)) return false;
    }
    // Byte lengths are not compared up front because folding can match characters of different
    // sizes: the three-byte Kelvin sign U+212A equals "k".
    return i == a.size() && j == b.size();
}

size_t CaseInsensitiveStringComparer::GetHashCode(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < s.size();) {
        uint32_t c = NextFolded(s, i);
        h = (h ^ c) * 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

// Expects a decoded code point, not a byte: 0xA0 is also the second byte of "à".
bool CaseInsensitiveStringComparer::IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view CaseInsensitiveStringComparer::TrimStart(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        int32_t at = static_cast<int32_t>(i);
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), at, static_cast<int32_t>(s.size()), c);
        // An ill-formed byte ends the trim and is kept.
        if (c < 0 || !IsWhiteSpace(static_cast<char32_t>(c))) break;
        i = static_cast<size_t>(at);
    }
    return s.substr(i);
}

std::string_view CaseInsensitiveStringComparer::TrimEnd(std::string_view s) {
    int32_t end = static_cast<int32_t>(s.size());
    while (end > 0) {
        int32_t at = end;
        UChar32 c;
        U8_PREV(reinterpret_cast<const uint8_t*>(s.data()), 0, at, c);
        if (c < 0 || !IsWhiteSpace(static_cast<char32_t>(c))) break;
        // The end moves back only past a whole white-space character, so the cut never splits one.
        end = at;
    }
    return s.substr(0, static_cast<size_t>(end));
}

}  // namespace KVPublic
