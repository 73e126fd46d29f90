/*
 * Converts text between UTF-8, UTF-16, UTF-32, ASCII, Base64, hexadecimal and URL escapes, and
 * offers ASCII case, trimming and splitting helpers. The UTF-8 readers share one decoder that
 * reports an ill-formed sequence by a marker value; each caller decides whether that becomes
 * U+FFFD, "?" or a failure. Strict decoders (Base64, hexadecimal, percent escapes) return nullopt
 * on bad input, while the character set conversions substitute and carry on. The functions keep no
 * changing state between calls. Trimming returns views into the caller's text, whereas splitting
 * returns copies.
 */
#include "engine/text/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstring>

namespace engine::text {
namespace {

constexpr char kUpperDigits[] = "0123456789ABCDEF";
constexpr char kLowerDigits[] = "0123456789abcdef";
constexpr char32_t kReplacement = 0xFFFD;
// Lies above U+10FFFF, so it cannot be confused with a decoded code point, not even with a U+FFFD
// that the text really contains.
constexpr char32_t kIllFormed = 0xFFFFFFFF;

// Decodes one code point at p (p < end) and moves p past it. An ill-formed sequence gives kIllFormed, with p
// past its maximal ill-formed subsequence: the lead byte and every continuation byte that still fitted.
char32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end) {
    unsigned b = *p++;
    if (b < 0x80) return b;
    int need;
    char32_t cp;
    // The allowed range of the next continuation byte. Some lead bytes narrow it for the first one
    // only, and the loop widens it again afterwards.
    unsigned lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        cp = b & 0x0F;
        if (b == 0xE0)
            lo = 0xA0;  // no over-long forms
        else if (b == 0xED)
            hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        cp = b & 0x07;
        if (b == 0xF0)
            lo = 0x90;  // no over-long forms
        else if (b == 0xF4)
            hi = 0x8F;  // nothing above U+10FFFF
    } else {
        // Bytes 80 to C1 and F5 to FF cannot start a sequence; just that one byte is consumed. C0
        // and C1 belong here because they could only begin over-long forms.
        return kIllFormed;
    }
    for (int i = 0; i < need; ++i) {
        // The offending byte is not consumed, so decoding resumes at it. ED A0 80 (a surrogate)
        // therefore gives three ill-formed results of one byte each, while a text cut off after E2
        // 82 gives one result for both bytes.
        if (p == end || *p < lo || *p > hi) return kIllFormed;
        cp = (cp << 6) | (*p++ & 0x3F);
        lo = 0x80;
        hi = 0xBF;
    }
    return cp;
}

// Expects a code point up to U+10FFFF that is not a surrogate; the callers substitute U+FFFD
// beforehand. U+20AC takes the three-byte branch: E0 | 2, 80 | 02 and 80 | 2C give E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // The offset above U+10000 fits in 20 bits, ten for each surrogate. U+1F600 leaves F600:
        // its upper bits 3D give D83D and its lower bits 200 give DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (cp >> 10));
        out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
    }
}

const unsigned char* Begin(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Base64 values of the characters, -1 for characters outside the alphabet.
struct Base64Table {
    signed char value[256];
    Base64Table() {
        std::memset(value, -1, sizeof value);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            value[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    }
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsAsciiAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void AppendPercent(std::string& out, unsigned char c) {
    out += '%';
    out += kUpperDigits[c >> 4];
    out += kUpperDigits[c & 15];
}

}  // namespace

// ---- Base64

std::string Base64Encode(ByteView data) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each started group of three bytes yields four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    size_t rest = data.size() - i;
    if (rest > 0) {
        // One or two bytes are left, and the missing ones count as zero bits. The single byte 4D
        // gives v = 4D0000, whose first two 6-bit values are 19 and 16, so the result is "TQ==".
        uint32_t v = uint32_t{data[i]} << 16;
        if (rest == 2) v |= uint32_t{data[i + 1]} << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
    static const Base64Table table;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int inGroup = 0;  // characters of the current group, padding included
    // Not reset after a group, so once a "=" has been seen no later group can start: data fails on
    // padding > 0 and another "=" fails on inGroup < 2.
    int padding = 0;
    for (char ch : text) {
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') continue;
        if (ch == '=') {
            // A group needs two characters before padding, because one carries only 6 bits and
            // cannot fill a byte. The "=" still shifts the group, so the bytes stay at the same
            // bit positions below.
            if (inGroup < 2 || ++padding > 2) return std::nullopt;
            group <<= 6;
        } else {
            int v = table.value[static_cast<unsigned char>(ch)];
            if (v < 0 || padding > 0) return std::nullopt;  // outside the alphabet, or data after "="
            group = (group << 6) | static_cast<uint32_t>(v);
        }
        if (++inGroup == 4) {
            out.push_back(static_cast<uint8_t>(group >> 16));
            // Each "=" takes away one output byte: "TQ==" gives only 4D, a group with one "="
            // gives two bytes and a full group three.
            if (padding < 2) out.push_back(static_cast<uint8_t>(group >> 8));
            if (padding < 1) out.push_back(static_cast<uint8_t>(group));
            group = 0;
            inGroup = 0;
        }
    }
    // The length must come to whole groups, white space aside, so unpadded text such as "TQ" is
    // refused. Empty text gives an empty result.
    if (inGroup != 0) return std::nullopt;
    return out;
}

// ---- Hexadecimal

namespace {
std::string Hex(ByteView data, const char* digits) {
    std::string out(data.size() * 2, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 15];
    }
    return out;
}
}  // namespace

std::string HexUpper(ByteView data) {
    return Hex(data, kUpperDigits);
}
std::string HexLower(ByteView data) {
    return Hex(data, kLowerDigits);
}

std::string HexLowerNoLeadingZero(ByteView data) {
    std::string out;
    out.reserve(data.size() * 2);
    for (uint8_t b : data) {
        // The high digit is dropped for each byte below 16, not just at the start: 0A 1B gives
        // "a1b" and 00 gives "0". The bytes cannot be recovered in general, since 01 23 and 12 03
        // both give "123".
        if (b >= 16) out += kLowerDigits[b >> 4];
        out += kLowerDigits[b & 15];
    }
    return out;
}

std::optional<Bytes> HexDecode(std::string_view text) {
    // Two digits make one byte, so an odd length fails before anything is read. An empty text
    // passes and gives an empty result.
    if (text.size() % 2 != 0) return std::nullopt;
    Bytes out(text.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int hi = HexValue(text[2 * i]), lo = HexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return out;
}

// ---- UTF-8 and UTF-16

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: one to three bytes become one unit, and four bytes become two.
    out.reserve(utf8.size());
    const unsigned char* p = Begin(utf8);
    const unsigned char* end = p + utf8.size();
    while (p < end) {
        if (*p < 0x80) {
            out += static_cast<char16_t>(*p++);
            continue;
        }
        char32_t cp = DecodeUtf8(p, end);
        AppendUtf16(out, cp == kIllFormed ? kReplacement : cp);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t u = utf16[i];
        // The pair test comes first, so that the next branch sees only surrogates without a
        // partner. D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600, and the extra ++i steps over
        // the second half.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = kReplacement;  // a lone surrogate
        }
        AppendUtf8(out, u);
    }
    return out;
}

size_t Utf16Length(std::string_view utf8) {
    size_t n = 0;
    const unsigned char* p = Begin(utf8);
    const unsigned char* end = p + utf8.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            ++n;
            continue;
        }
        char32_t cp = DecodeUtf8(p, end);
        // Counts exactly what Utf8ToUtf16 would write, without building the string. The test for
        // kIllFormed is needed because that value also exceeds 0x10000, yet its replacement U+FFFD
        // takes one unit.
        n += (cp != kIllFormed && cp >= 0x10000) ? 2 : 1;
    }
    return n;
}

bool IsValidUtf8(std::string_view text) {
    const unsigned char* p = Begin(text);
    const unsigned char* end = p + text.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
        } else if (DecodeUtf8(p, end) == kIllFormed) {
            return false;
        }
    }
    return true;
}

std::string ToValidUtf8(ByteView bytes) {
    std::string_view text = AsText(bytes);
    // Well-formed text is copied in one go; the slower rebuild below runs only when there is
    // something to replace.
    if (IsValidUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    const unsigned char* p = bytes.data();
    const unsigned char* end = p + bytes.size();
    while (p < end) {
        // Remembers where the sequence began, so that a good one is copied byte for byte and not
        // encoded again.
        const unsigned char* start = p;
        char32_t cp = DecodeUtf8(p, end);
        if (cp == kIllFormed)
            AppendUtf8(out, kReplacement);
        else
            out.append(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start));
    }
    return out;
}

// ---- ASCII

std::string AsciiEncode(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    const unsigned char* p = Begin(utf8);
    const unsigned char* end = p + utf8.size();
    while (p < end) {
        if (*p < 0x80) {
            out += static_cast<char>(*p++);
        } else {
            // The decoded value is not needed, only the step past the sequence: a character of
            // two, three or four bytes becomes a single "?". AsciiDecode works by bytes instead
            // and writes one "?" for each.
            DecodeUtf8(p, end);
            out += '?';
        }
    }
    return out;
}

std::string AsciiDecode(ByteView bytes) {
    std::string out(bytes.size(), '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = bytes[i] < 0x80 ? static_cast<char>(bytes[i]) : '?';
    return out;
}

// ---- Decoding by byte-order mark

namespace {

std::string DecodeUtf16(ByteView b, bool bigEndian) {
    std::string out;
    out.reserve(b.size());
    size_t units = b.size() / 2;
    auto unit = [&](size_t i) -> char32_t {
        return bigEndian ? (char32_t{b[2 * i]} << 8 | b[2 * i + 1])
                         : (char32_t{b[2 * i + 1]} << 8 | b[2 * i]);
    };
    for (size_t i = 0; i < units; ++i) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            char32_t next = unit(i + 1);
            // Only a low surrogate is consumed together with the high one. Otherwise the high one
            // becomes U+FFFD and the next unit is decoded on its own, so a valid character after a
            // stray surrogate is kept.
            if (next >= 0xDC00 && next <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
    }
    // A last byte without its partner is shown as one U+FFFD instead of being dropped silently.
    if (b.size() % 2 != 0) AppendUtf8(out, kReplacement);
    return out;
}

std::string DecodeUtf32(ByteView b, bool bigEndian) {
    std::string out;
    out.reserve(b.size());
    for (size_t i = 0; i + 4 <= b.size(); i += 4) {
        char32_t u =
            bigEndian
                ? (char32_t{b[i]} << 24 | char32_t{b[i + 1]} << 16 | char32_t{b[i + 2]} << 8 | b[i + 3])
                : (char32_t{b[i + 3]} << 24 | char32_t{b[i + 2]} << 16 | char32_t{b[i + 1]} << 8 | b[i]);
        // Values that are not characters are replaced before AppendUtf8, which does not check its
        // argument. One to three bytes left over at the end give a single U+FFFD below.
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) u = kReplacement;
        AppendUtf8(out, u);
    }
    if (b.size() % 4 != 0) AppendUtf8(out, kReplacement);
    return out;
}

bool HasPrefix(ByteView b, std::initializer_list<uint8_t> mark) {
    // The length test comes first, so the loop stays inside the data and the caller may cut off
    // the mark with subspan.
    if (b.size() < mark.size()) return false;
    size_t i = 0;
    for (uint8_t m : mark)
        if (b[i++] != m) return false;
    return true;
}

}  // namespace

std::string DecodeText(ByteView bytes, Bom bom) {
    std::string out;
    // UTF-32 LE is tested before UTF-16 LE, whose mark is its prefix.
    if (HasPrefix(bytes, {0xEF, 0xBB, 0xBF}))
        out = ToValidUtf8(bytes.subspan(3));
    else if (HasPrefix(bytes, {0xFF, 0xFE, 0x00, 0x00}))
        out = DecodeUtf32(bytes.subspan(4), false);
    else if (HasPrefix(bytes, {0x00, 0x00, 0xFE, 0xFF}))
        out = DecodeUtf32(bytes.subspan(4), true);
    else if (HasPrefix(bytes, {0xFF, 0xFE}))
        out = DecodeUtf16(bytes.subspan(2), false);
    else if (HasPrefix(bytes, {0xFE, 0xFF}))
        out = DecodeUtf16(bytes.subspan(2), true);
    else
        return ToValidUtf8(bytes);
    // The mark is written in its UTF-8 form whichever encoding was read, since the result is
    // UTF-8. Text without a mark has returned above, so Bom::Keep does not add one to it.
    if (bom == Bom::Keep) out.insert(0, "\xEF\xBB\xBF");
    return out;
}

// ---- URL texts

std::string PercentEncode(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        auto c = static_cast<unsigned char>(ch);
        // The zero byte is excluded because strchr also finds the terminator of its string;
        // without that test it would pass unescaped instead of as "%00". Escaping goes by bytes,
        // so U+00E9 becomes "%C3%A9".
        if (IsAsciiAlnum(c) || (c != 0 && std::strchr("-_.!~*'()", c) != nullptr))
            out += ch;
        else
            AppendPercent(out, c);
    }
    return out;
}

std::string FormEscape(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        auto c = static_cast<unsigned char>(ch);
        // Fewer marks stay plain than in PercentEncode: "~", "!", "'" and the parentheses are
        // escaped here. A real "+" becomes "%2B", which keeps it apart from a space: "a b+c" gives
        // "a+b%2Bc", and PercentDecode with plusIsSpace restores it.
        if (IsAsciiAlnum(c) || c == '-' || c == '_' || c == '.' || c == '*')
            out += ch;
        else if (c == ' ')
            out += '+';
        else
            AppendPercent(out, c);
    }
    return out;
}

std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // A digit past the end counts as invalid, so "%" and "%4" at the end of the text fail
            // the whole call.
            int hi = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
            int lo = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi << 4 | lo);
            // Skips the two digits; the loop itself steps past the "%". A decoded character is
            // therefore not looked at again, and "%2541" gives "%41", not "A".
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// ---- Invariant ASCII casing

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

std::string SimpleLower(std::string_view utf8) {
    const std::u16string in = Utf8ToUtf16(utf8);
    std::u16string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        UChar32 c;
        // Utf8ToUtf16 leaves no lone surrogates, so this reads whole code points and moves i by
        // one or two units.
        U16_NEXT(in.data(), i, in.size(), c);
        // Maps one code point to one code point without looking at its neighbours, so a capital
        // sigma gives the same letter at the end of a word as elsewhere. The byte length may
        // change: U+0130 takes two bytes and becomes "i".
        const UChar32 lower = u_tolower(c);
        if (U_IS_BMP(lower)) {
            out.push_back(static_cast<char16_t>(lower));
        } else {
            out.push_back(static_cast<char16_t>(U16_LEAD(lower)));
            out.push_back(static_cast<char16_t>(U16_TRAIL(lower)));
        }
    }
    return Utf16ToUtf8(out);
}

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = AsciiUpper(c);
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // ASCII case mapping keeps the length, so different sizes cannot be equal. Bytes outside ASCII
    // must agree exactly.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

int CompareIgnoreCase(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The unsigned comparison puts bytes from 80 up after ASCII whether or not char is signed.
        // Folding to lower case also fixes the order of the marks between the cases: "_" (5F)
        // sorts before "a" (61).
        auto x = static_cast<unsigned char>(AsciiLower(a[i]));
        auto y = static_cast<unsigned char>(AsciiLower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text begins with the other, the shorter comes first: "ab" before "ABC".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// ---- Trimming and splitting

bool IsBlank(char c) {
    // The range covers tab, line feed, vertical tab, form feed and carriage return, codes 9 to 13.
    // Unicode spaces are not blank here.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view TrimStart(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return text.substr(i);
}

std::string_view TrimEnd(std::string_view text) {
    size_t n = text.size();
    while (n > 0 && IsBlank(text[n - 1]))
        --n;
    return text.substr(0, n);
}

std::string_view Trim(std::string_view text) {
    return TrimEnd(TrimStart(text));
}

std::string_view Trim(std::string_view text, std::string_view chars) {
    // `chars` is a set of single bytes, not a prefix or suffix. For "xxabx" and "x", first is 2
    // and last is 3, so the result is "ab". Once first is found, last must exist too.
    size_t first = text.find_first_not_of(chars);
    if (first == std::string_view::npos) return text.substr(0, 0);
    size_t last = text.find_last_not_of(chars);
    return text.substr(first, last - first + 1);
}

namespace {
void AddPiece(std::vector<std::string>& out, std::string_view piece, Split mode) {
    if (mode == Split::KeepEmpty || !piece.empty()) out.emplace_back(piece);
}
}  // namespace

std::vector<std::string> SplitText(std::string_view text, char separator, Split mode) {
    // The view of the parameter is valid for the length of the call, and the pieces are copies of
    // `text`.
    return SplitText(text, std::string_view(&separator, 1), mode);
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator, Split mode) {
    std::vector<std::string> out;
    // An empty separator would be found at `start` each time and the loop would not advance, so
    // the text is kept as one piece.
    if (separator.empty()) {
        AddPiece(out, text, mode);
        return out;
    }
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        AddPiece(out, text.substr(start, at - start), mode);
        start = at + separator.size();
    }
    // The rest after the last separator is a piece too: "a,,b," gives "a", "", "b", "" with
    // KeepEmpty and "a", "b" without. `start` is at most the text's size, so substr does not
    // throw. Empty text gives one empty piece or none.
    AddPiece(out, text.substr(start), mode);
    return out;
}

}  // namespace engine::text
