/*
 * Checks the text helpers for Base64, hexadecimal, UTF-8 and UTF-16, ASCII, byte-order marks, URL
 * escaping, casing, trimming and splitting, mostly with tables of input and expected output. Bad
 * input is met in two ways: the Base64, hexadecimal and percent decoders refuse it with a result
 * that tests false, while the Unicode conversions always give a text, with U+FFFD in place of what
 * is ill-formed. Many byte tables are built with Hex, which itself runs on HexDecode and throws on
 * a bad literal, so a broken HexDecode also fails tests in other sections.
 */
#include "engine/text/Text.h"

#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/tests/TestHelpers.h"

using namespace engine;
using namespace engine::text;
using testing_helpers::Hex;

namespace {

// ---- Base64

TEST(TextBase64, Rfc4648VectorsBothWays) {
    // Lengths 0 to 6 pass twice through each padding: one byte left over ends in "==", two in "=",
    // none without a mark. For "f" (0x66) the six-bit groups are 25 and 32, which gives "Zg==".
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(AsBytes(c.plain)), c.encoded);
        auto decoded = Base64Decode(c.encoded);
        ASSERT_TRUE(decoded) << c.encoded;
        EXPECT_EQ(ToText(*decoded), c.plain);
    }
    // Every byte value once; 256 leaves one byte over after groups of three, so the padded end is
    // covered too.
    Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
    // The bits of fb ff split into 62, 63 and 60, which reaches "+" and "/", the two signs where
    // the URL alphabet differs.
    EXPECT_EQ(Base64Encode(Hex("fbff")), "+/8=");
}

TEST(TextBase64, BlanksAreSkippedAndMalformedTextIsRefused) {
    EXPECT_EQ(Base64Decode(" Zm9v\r\nYmFy\t"), ToBytes("foobar"));
    // Missing or surplus padding, data after padding, the URL alphabet's "-" and "_", and a byte
    // outside ASCII.
    for (const char* bad : {"Zm9", "Zm9vY", "Zm9v=", "Z===", "Zg=a", "Zg==Zg==", "Zm-v", "Zm_v", "Zm9v\x80",
                            "=Zm9", "Zg", "Zm9vYg="}) {
        EXPECT_FALSE(Base64Decode(bad)) << bad;
    }
}

// ---- Hexadecimal

TEST(TextHex, ThreeFormsAndDecodingOfEitherCase) {
    Bytes b = Hex("000a0f10abff");
    EXPECT_EQ(HexUpper(b), "000A0F10ABFF");
    EXPECT_EQ(HexLower(b), "000a0f10abff");
    // Each byte drops its own leading zero, not just the first: 00, 0a, 0f, 10 become "0", "a",
    // "f", "10". The result cannot be decoded again, as the byte borders are lost.
    EXPECT_EQ(HexLowerNoLeadingZero(b), "0af10abff");
    EXPECT_EQ(HexDecode("aBcD09"), Hex("abcd09"));
    // Empty text is a valid result of no bytes, distinct from the refusals below.
    EXPECT_EQ(HexDecode(""), Bytes{});
    for (const char* bad : {"a", "abc", "0g", "zz", " 0a", "0a ", "0x0a", "+1"})
        EXPECT_FALSE(HexDecode(bad)) << bad;
}

// ---- UTF-8 and UTF-16

TEST(TextUtf, CountsSurrogatePairsAsTwoUnits) {
    // Eleven bytes but six UTF-16 units. U+1F600 less 0x10000 is 0xF600; its upper ten bits give
    // D83D and its lower ten DE00.
    std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z";  // a é 中 😀 z
    std::u16string u = Utf8ToUtf16(text);
    EXPECT_EQ(u, (std::u16string{u'a', 0x00E9, 0x4E2D, 0xD83D, 0xDE00, u'z'}));
    EXPECT_EQ(Utf16Length(text), 6u);
    EXPECT_EQ(Utf16ToUtf8(u), text);
    EXPECT_TRUE(IsValidUtf8(text));
}

TEST(TextUtf, IllFormedSequencesBecomeOneReplacementEach) {
    const std::u16string R = u"\uFFFD";
    // A cut-off sequence that began correctly, such as E4 B8, counts as one error. In E0 80 80 the
    // second byte may not follow E0, so each of the three bytes is an error of its own. The
    // literal "a\xFF" stands apart from "b" because "b" would be read as another digit of the
    // escape.
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"\x80", R},                          // lone continuation byte
        {"\xC0\xAF", R + R},                  // over-long form: two bytes, each ill-formed
        {"\xE0\x80\x80", R + R + R},          // over-long three-byte form
        {"\xED\xA0\x80", R + R + R},          // an encoded surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
        {"\xE4\xB8", R},                      // truncated at the end: one maximal subpart
        {"\xE4\xB8x", R + u"x"},              // truncated before ASCII
        {"\xF0\x9F\x98", R},                  // truncated four-byte form
        {"a\xFF"
         "b",
         u"a" + R + u"b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(HexLower(AsBytes(c.in)));
        EXPECT_EQ(Utf8ToUtf16(c.in), c.out);
        // The length has to count replacements just as the conversion writes them, or the two
        // would disagree on damaged text.
        EXPECT_EQ(Utf16Length(c.in), c.out.size());
        EXPECT_FALSE(IsValidUtf8(c.in));
        EXPECT_EQ(ToValidUtf8(AsBytes(c.in)), Utf16ToUtf8(c.out));
    }
    EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");  // lone high surrogate
    EXPECT_EQ(Utf16ToUtf8(u"\xDC00"), "\xEF\xBF\xBD");    // lone low surrogate
}

TEST(TextUtf, AgreesWithIcuOnRandomBytes) {
    // ICU substitutes U+FFFD per maximal subpart too: an independent check of the decoder on arbitrary input.
    std::mt19937 rng(42);
    // Values on both sides of the limits for lead and second bytes, such as C1/C2, 8F/90 and
    // 9F/A0. Bytes drawn evenly from all 256 would seldom combine into these edge cases.
    const uint8_t interesting[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                   0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                                   0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    // The generator has a fixed seed, so a failing round comes back on the next run.
    for (int round = 0; round < 3000; ++round) {
        // Lengths 0 to 11, so the empty text is drawn as well.
        std::string bytes(rng() % 12, '\0');
        for (char& c : bytes)
            c = static_cast<char>(interesting[rng() % sizeof interesting]);
        // A UTF-8 byte never yields more than one UTF-16 unit, so the input size is enough; the
        // extra unit is room for the terminating zero.
        std::u16string icu(bytes.size() + 1, u'\0');
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(icu.data(), static_cast<int32_t>(icu.size()), &length, bytes.data(),
                             static_cast<int32_t>(bytes.size()), 0xFFFD, nullptr, &status);
        ASSERT_TRUE(U_SUCCESS(status));
        icu.resize(static_cast<size_t>(length));
        ASSERT_EQ(Utf8ToUtf16(bytes), icu) << HexLower(AsBytes(bytes));
        ASSERT_EQ(Utf16Length(bytes), icu.size());
        // Repairing first and decoding afterwards must give the same units as decoding the damaged
        // bytes directly.
        ASSERT_EQ(Utf8ToUtf16(ToValidUtf8(AsBytes(bytes))), icu);
    }
}

// ---- ASCII

TEST(TextAscii, QuestionMarksForAnythingOutside) {
    EXPECT_EQ(AsciiEncode("abc \xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80!"),
              "abc ???"
              "!");  // one "?" per character
    EXPECT_EQ(AsciiEncode("x\xFFy"), "x?y");
    // 7F is still ASCII and stays; 80 and FF lie outside and become one "?" each.
    EXPECT_EQ(AsciiDecode(Hex("41427f80ff43")), "AB\x7f??C");
}

// ---- Decoding by byte-order mark

TEST(TextBom, DecodesByMarkAndKeepsItOnRequest) {
    const std::string text = "A\xC3\xA9\xF0\x9F\x98\x80";  // A é 😀
    const std::string bom = "\xEF\xBB\xBF";
    // The UTF-32 little-endian mark, ff fe 00 00, begins with the UTF-16 one, ff fe. The longer
    // mark has to be tested first, or that case would be read as UTF-16.
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"utf-8 mark", Hex("efbbbf41c3a9f09f9880")},
        {"utf-16 le", Hex("fffe4100e9003dd800de")},
        {"utf-16 be", Hex("feff004100e9d83dde00")},
        {"utf-32 le", Hex("fffe000041000000e900000000f60100")},
        {"utf-32 be", Hex("0000feff00000041000000e90001f600")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeText(c.bytes), text);
        // The kept mark comes out as UTF-8 whatever the source encoding was.
        EXPECT_EQ(DecodeText(c.bytes, Bom::Keep), bom + text);
    }
    EXPECT_EQ(DecodeText(AsBytes(text)), text);  // no mark: UTF-8
    // Keep preserves a mark that is there; it does not add one.
    EXPECT_EQ(DecodeText(AsBytes(text), Bom::Keep), text);
    EXPECT_EQ(DecodeText({}), "");
    EXPECT_EQ(DecodeText(Hex("efbbbf")), "");
}

TEST(TextBom, DamagedContentBecomesReplacementCharacters) {
    const std::string R = "\xEF\xBF\xBD";
    EXPECT_EQ(DecodeText(Hex("fffe410000d8")), "A" + R);  // lone surrogate
    EXPECT_EQ(DecodeText(Hex("fffe4100")), "A");
    EXPECT_EQ(DecodeText(Hex("fffe410042")), "A" + R);    // odd trailing byte
    EXPECT_EQ(DecodeText(Hex("0000feff00110000")), R);    // above U+10FFFF
    EXPECT_EQ(DecodeText(Hex("0000feff000000")), R);      // partial code unit
    EXPECT_EQ(DecodeText(Hex("41ff42")), "A" + R + "B");  // no mark, invalid UTF-8
}

// ---- URL texts

TEST(TextUrl, PercentEncodingKeepsTheRfc2396Marks) {
    EXPECT_EQ(PercentEncode("AZaz09-_.!~*'()"), "AZaz09-_.!~*'()");
    EXPECT_EQ(PercentEncode("a b+c/d"), "a%20b%2Bc%2Fd");
    EXPECT_EQ(PercentEncode("=&?#%\xC3\xA9"), "%3D%26%3F%23%25%C3%A9");
    // The explicit length is needed: a string made from the literal alone would end at the zero
    // and be empty.
    EXPECT_EQ(PercentEncode(std::string("\0", 1)), "%00");
}

TEST(TextUrl, FormEscapingLeavesHexadecimalTextAlone) {
    EXPECT_EQ(FormEscape("A0730AD94383F46B"), "A0730AD94383F46B");
    EXPECT_EQ(FormEscape("9fd89c0ffad1edae"), "9fd89c0ffad1edae");
    EXPECT_EQ(FormEscape("a b+c/d=e&f"), "a+b%2Bc%2Fd%3De%26f");
    // Unlike PercentEncode, this escapes "!", "~", the apostrophe and the parentheses, and a blank
    // becomes "+" rather than "%20".
    EXPECT_EQ(FormEscape("-_.*!~'()"), "-_.*%21%7E%27%28%29");
    EXPECT_EQ(FormEscape("\xE4\xB8\xAD"), "%E4%B8%AD");
}

TEST(TextUrl, DecodingReversesBothEscapings) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(PercentDecode(PercentEncode(all), false), all);
    // The second argument turns "+" into a blank. It has to be true for form text, where blanks
    // are written that way; with false, as below, "+" stays itself.
    EXPECT_EQ(PercentDecode(FormEscape(all), true), all);
    EXPECT_EQ(PercentDecode("a+b%2b%2B", false), "a+b++");
    for (const char* bad : {"%", "%4", "%4g", "a%zz"})
        EXPECT_FALSE(PercentDecode(bad, true)) << bad;
}

// ---- Casing, trimming, splitting

TEST(TextCase, InvariantAsciiOnly) {
    EXPECT_EQ(AsciiLower("AbC-\xC3\x89Z"), "abc-\xC3\x89z");  // É stays
    EXPECT_EQ(AsciiUpper("aBc-i"), "ABC-I");                  // no Turkish dotted I
    EXPECT_TRUE(EqualsIgnoreCase("Bundle_01.AB", "bundle_01.ab"));
    EXPECT_FALSE(EqualsIgnoreCase("abc", "abd"));
    EXPECT_FALSE(EqualsIgnoreCase("abc", "ab"));
    EXPECT_EQ(CompareIgnoreCase("ABC", "abc"), 0);
    // Where one text is the start of the other, the shorter comes first.
    EXPECT_LT(CompareIgnoreCase("ab", "ABC"), 0);
    EXPECT_GT(CompareIgnoreCase("b", "A"), 0);
    EXPECT_GT(CompareIgnoreCase("Z", "_"), 0);  // "Z" (0x5A) is before "_" (0x5F), "z" (0x7A) after
    // Bytes compare as unsigned: C3 is above "z" (7A), while as a signed char it would be negative
    // and sort first.
    EXPECT_GT(CompareIgnoreCase("\xC3\xA9", "z"), 0);
}

TEST(TextCase, SimpleLowerMapsEveryCodePointAlike) {
    // One code point always maps to one, without regard to its neighbours, but the byte length can
    // change: "İI" takes three bytes and its result two.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Tom Lee+1/2@Mail.CN", "tom lee+1/2@mail.cn"},
        {"\xC3\x84\xC3\x89\xC3\x98", "\xC3\xA4\xC3\xA9\xC3\xB8"},  // ÄÉØ -> äéø
        {"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x83"},  // ΣΑΣ -> σασ, no final sigma
        {"\xC4\xB0I", "ii"},                                       // İI -> ii: one code point each
        {"\xC3\x9F\xE8\xA7\x92\xE8\x89\xB2", "\xC3\x9F\xE8\xA7\x92\xE8\x89\xB2"},  // ß, CJK stay
        {"\xD0\x96\xEF\xBC\xA1", "\xD0\xB6\xEF\xBD\x81"},  // Cyrillic Ж, full-width Ａ
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},          // Deseret U+10400 -> U+10428
        {"A\xFF"
         "B",
         "a\xEF\xBF\xBD"
         "b"},  // ill-formed: U+FFFD
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(SimpleLower(in), out) << in;
}

TEST(TextTrimSplit, Pieces) {
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimStart("  a "), "a ");
    EXPECT_EQ(TrimEnd("  a "), "  a");
    EXPECT_EQ(Trim(" \n "), "");
    EXPECT_EQ(Trim("\"x\"", "\""), "x");
    // A text made up only of trimmed characters ends empty; the two ends must not pass each other.
    EXPECT_EQ(Trim("\"\"", "\""), "");

    using V = std::vector<std::string>;
    EXPECT_EQ(SplitText("a,b,,c,", ','), (V{"a", "b", "", "c", ""}));
    EXPECT_EQ(SplitText("a,b,,c,", ',', Split::SkipEmpty), (V{"a", "b", "c"}));
    // A text with n separators gives n + 1 pieces, so an empty text gives one empty piece, which
    // SkipEmpty then drops.
    EXPECT_EQ(SplitText("", ','), (V{""}));
    EXPECT_EQ(SplitText("", ',', Split::SkipEmpty), V{});
    // The separator is matched as a whole, so "||" is one cut and not two with an empty piece
    // between them.
    EXPECT_EQ(SplitText("1||2||", "||"), (V{"1", "2", ""}));
    // An empty separator matches nowhere and leaves the text in one piece.
    EXPECT_EQ(SplitText("abc", ""), (V{"abc"}));
    EXPECT_EQ(SplitText("a|b|c|d", '|').size(), 4u);
}

}  // namespace
