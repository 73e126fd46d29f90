#pragma once
// Encodings and small text services of the platform layer. Texts are UTF-8 in std::string; UTF-16 appears
// only where a length or a position must be counted in UTF-16 code units (a character outside the BMP counts
// 2).
//
// Invalid UTF-8 is never an error here: each maximal ill-formed subsequence (the longest prefix of a valid
// sequence, or else one byte) becomes one U+FFFD, as the Unicode standard recommends. Lone surrogates in
// UTF-16 become U+FFFD likewise.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Bytes.h"

namespace engine::text {

// ---- Base64 (RFC 4648, standard alphabet "+/", "=" padding)

std::string Base64Encode(ByteView data);
// Blanks (space, tab, CR, LF) anywhere are skipped. What remains must be whole groups of four characters with
// at most two "=" at the very end; anything else gives nullopt. Unused low bits of the last group are
// ignored.
std::optional<Bytes> Base64Decode(std::string_view text);

// ---- Hexadecimal

std::string HexUpper(ByteView data);  // two digits per byte, "0A1B"
std::string HexLower(ByteView data);  // two digits per byte, "0a1b"
// Lower case without the leading zero of each byte: 0x0A 0x1B gives "a1b". (Not reversible.)
std::string HexLowerNoLeadingZero(ByteView data);
// Digits of either case, two per byte, nothing else; nullopt for an odd length or any other character.
std::optional<Bytes> HexDecode(std::string_view text);

// ---- UTF-8 and UTF-16

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// The number of UTF-16 code units of the text (the size Utf8ToUtf16 would give), without building it.
size_t Utf16Length(std::string_view utf8);
bool IsValidUtf8(std::string_view text);
// The text with every ill-formed sequence replaced by U+FFFD; a valid text comes back unchanged.
std::string ToValidUtf8(ByteView bytes);

// ---- ASCII

// Every character outside ASCII (and every ill-formed UTF-8 sequence) becomes one "?".
std::string AsciiEncode(std::string_view utf8);
// Every byte above 127 becomes "?".
std::string AsciiDecode(ByteView bytes);

// ---- Decoding by byte-order mark

enum class Bom { Skip, Keep };
// Decodes bytes to UTF-8 by their byte-order mark: EF BB BF UTF-8, FF FE 00 00 UTF-32 LE, 00 00 FE FF UTF-32
// BE, FF FE UTF-16 LE, FE FF UTF-16 BE; without a mark, UTF-8. Ill-formed input becomes U+FFFD (a trailing
// partial code unit too). With Bom::Keep the result begins with U+FEFF when the input had a mark.
std::string DecodeText(ByteView bytes, Bom bom = Bom::Skip);

// ---- URL texts

// Percent-encoding over the text's UTF-8 bytes after RFC 2396: A-Z a-z 0-9 and - _ . ! ~ * ' ( ) stay, every
// other byte is "%XX" with upper-case digits (a blank is "%20", "+" is "%2B", "/" is "%2F").
std::string PercentEncode(std::string_view utf8);
// Escaping of a form value (application/x-www-form-urlencoded), the layer's URL escaping: A-Z a-z 0-9 and
// - _ . * stay, a blank becomes "+", every other byte of the UTF-8 text is "%XX" with upper-case digits.
// Hexadecimal text therefore passes unchanged.
std::string FormEscape(std::string_view utf8);
// The reverse of both: "%XX" (either case) becomes its byte and, when plusIsSpace, "+" a blank. nullopt for
// a "%" not followed by two hexadecimal digits. The result is bytes, as they were escaped.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace);

// ---- Invariant ASCII casing (only A-Z and a-z change; every other byte, UTF-8 included, stays)

char AsciiLower(char c);
char AsciiUpper(char c);
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Ordinal comparison after ASCII lower-casing: negative, zero or positive.
int CompareIgnoreCase(std::string_view a, std::string_view b);

// ---- Unicode casing

// Every code point replaced by its simple lower-case mapping of the Unicode character database: one code
// point for one, the same in every culture and context ("Ä" gives "ä", "Σ" always "σ", "İ" "i" and not the
// full mapping's "i̇", "ß" and characters without a mapping stay). Ill-formed UTF-8 becomes U+FFFD, as
// everywhere here.
std::string SimpleLower(std::string_view utf8);

// ---- Trimming and splitting

// Blanks are the ASCII white space characters: space, tab, LF, VT, FF, CR.
bool IsBlank(char c);
std::string_view Trim(std::string_view text);
std::string_view TrimStart(std::string_view text);
std::string_view TrimEnd(std::string_view text);
// Trims any of the given characters (bytes) instead of blanks.
std::string_view Trim(std::string_view text, std::string_view chars);

enum class Split { KeepEmpty, SkipEmpty };
// Pieces between separators, in order. KeepEmpty: n separators always give n + 1 pieces ("" gives {""}).
std::vector<std::string> SplitText(std::string_view text, char separator, Split mode = Split::KeepEmpty);
// An empty separator gives the whole text as one piece.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator,
                                   Split mode = Split::KeepEmpty);

}  // namespace engine::text
