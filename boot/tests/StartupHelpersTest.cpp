// The start-up routine's text helpers: sizes in megabytes, the web-address check before the browser opens a
// remote address, and the distribution channel id.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "boot/AssetsInitializer.h"

namespace {

using VAvivozozo::AssetsInitializer;

// The exact ties tell rounding half away from zero from rounding half to even: 1179648 / 1048576
// is 1.125, which must give 1.13, where the even rule would give 1.12. Trailing zeros are dropped
// too, so 1.00 is shown as 1.
TEST(StartupHelpers, MegabytesHaveAtMostTwoDecimalsRoundedHalfAwayFromZero) {
    struct Case {
        int64_t bytes;
        const char* shown;
    } cases[] = {
        {0, "0"},
        {1, "0"},
        {1048576, "1"},
        {1572864, "1.5"},
        {1179648, "1.13"},  // exactly 1.125
        {1441792, "1.38"},  // exactly 1.375
        {2752512, "2.63"},  // exactly 2.625
        {1310720, "1.25"},
        {1043333, "0.99"},     // just below 0.995
        {1043334, "1"},        // just above 0.995
        {1048575, "1"},        // just below one megabyte
        {5368709120, "5120"},  // beyond 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssetsInitializer::Megabytes(c.bytes), c.shown) << c.bytes;
}

// The scheme has to start at the first character and be followed by :// and at least one more
// character. A leading blank is therefore not trimmed away, and httpx does not pass on the
// strength of its first four letters.
TEST(StartupHelpers, OnlyHttpAndHttpsAddressesAreWebAddresses) {
    struct Case {
        const char* url;
        bool web;
    } cases[] = {
        {"http://example.test/vex.apk", true},
        {"https://example.test/vex.apk", true},
        {"HTTPS://EXAMPLE.TEST", true},
        {"Http://x", true},
        {"https://", false},
        {"http:/x", false},
        {"ftp://example.test/vex.apk", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=x", false},
        {" http://x", false},
        {"httpx://x", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssetsInitializer::IsWebAddress(c.url), c.web) << c.url;
}

// The byte-order mark is removed first and the blanks after it, so a mark behind a blank gives no
// id. The rest must be digits alone and fit a signed 64-bit integer; one above the largest value
// is refused, not wrapped or clamped.
TEST(StartupHelpers, TheChannelIdIsADecimalIntegerOrNone) {
    struct Case {
        const char* name;
        // Where digits follow the mark directly the literal is split, because a \x escape would
        // take them in as further hexadecimal digits.
        std::string text;
        std::optional<int64_t> id;
    } cases[] = {
        {"empty", "", std::nullopt},
        {"plain", "324009301", 324009301},
        {"line end", "324009301\n", 324009301},
        {"windows line end", "324009301\r\n", 324009301},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "324012501",
         324012501},
        {"mark and blanks", "\xEF\xBB\xBF \t324011601 \n", 324011601},
        {"only a mark", "\xEF\xBB\xBF", std::nullopt},
        {"letters", "abc", std::nullopt},
        {"digits then letters", "324009301abc", std::nullopt},
        {"only blanks", " \t\r\n", std::nullopt},
        {"blank inside", "3240 09301", std::nullopt},
        {"sign", "-324009301", std::nullopt},
        {"plus sign", "+324009301", std::nullopt},
        {"hexadecimal", "0x1F", std::nullopt},
        {"largest 64-bit value", "9223372036854775807", INT64_C(9223372036854775807)},
        {"beyond 64 bits", "9223372036854775808", std::nullopt},
        {"far beyond 64 bits", "123456789012345678901234567890", std::nullopt},
        {"leading zeros", "000042", 42},
        {"mark not at the start",
         " \xEF\xBB\xBF"
         "42",
         std::nullopt},
    };
    // The name is printed because blanks and line ends in the text would be hard to see.
    for (const Case& c : cases)
        EXPECT_EQ(AssetsInitializer::ParseChannelId(c.text), c.id) << c.name;
}

}  // namespace
