/*
 * Checks the text functions of engine::text: composite format strings, number texts, number and
 * bool parsers, and date conversion. Literal cases fix the rules and their edges, while loops over
 * random values compare results with printf, a standard parser or the system's date command. The
 * generators have fixed seeds, so a failing value comes up again on the next run. The tests share
 * no state and can run in any order.
 */
#include "engine/text/Format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "engine/Errors.h"
#include "engine/tests/TestHelpers.h"
#include "engine/text/Text.h"

using namespace engine;
using namespace engine::text;

namespace {

// The format must take its precision through '*' and then one double, as in "%.*f". Text beyond
// 511 characters would be cut, which the values and precisions used here don't reach.
std::string Printf(const char* format, int precision, double v) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, precision, v);
    return buf;
}

// ---- Composite formatting

TEST(FormatComposite, PlaceholdersItemsAndAlignment) {
    EXPECT_EQ(Format("({0:F1}, {1:F1}, {2:F1})", 1.0f, -2.45f, 0.04), "(1.0, -2.5, 0.0)");
    // Rounding works on the shortest decimal digits. The double nearest 2.675 lies slightly below
    // it, so rounding the exact binary value would give 2.67 instead of 2.68.
    EXPECT_EQ(Format("{0:F2} {1:F2} {2:F2} {3:F2}", 0.125, 2.675, 1.005, 10), "0.13 2.68 1.01 10.00");
    EXPECT_EQ(Format("{0:F}", 1.5), "1.50");
    // Halves go away from zero, so 2.5 gives 3 where rounding to even would give 2.
    EXPECT_EQ(Format("{0:F0} {1:F0} {2:F0} {3:F0}", 0.5, 1.5, 2.5, -2.5), "1 2 3 -3");
    // The precision counts digits and leaves out the sign: -42 with D5 takes six characters.
    EXPECT_EQ(Format("{0:D} {1:D5} {2:d2}", 42, -42, int64_t{7}), "42 -00042 07");
    // Negative integers show their two's complement at the argument's own width: eight digits for
    // int, sixteen for int64_t.
    EXPECT_EQ(Format("{0:X} {1:x} {2:X4} {3:x}", 255, -1, 10, int64_t{-1}),
              "FF ffffffff 000A ffffffffffffffff");
    EXPECT_EQ(Format("{0:X}", uint64_t{0xDEADBEEFCAFE}), "DEADBEEFCAFE");
    // The literal is split because a hex escape takes every hex digit after it; joined, \x9A and 0
    // would be read as \x9A0.
    EXPECT_EQ(Format("GS2C\xEF\xBC\x9A"
                     "0x{0:x}",
                     224),
              "GS2C\xEF\xBC\x9A"
              "0xe0");
    EXPECT_EQ(Format("{0:0.##}|{1:0.##}|{2:0.##}|{3:0.##}|{4:0.##}", 3.14159, 2.0, 0.005, 1.999, 0.0),
              "3.14|2|0.01|2|0");
    // A negative value that rounds to zero loses its sign, so -0.004 gives 0.00.
    EXPECT_EQ(Format("{0:#0.00}|{1:#0.00}|{2:#0.00}|{3:#0.00}", 2, 0.285, 1234.5, -0.004),
              "2.00|0.29|1234.50|0.00");
    // '#' writes no digit for a zero, so 0.2 leaves only the pattern's literal space.
    EXPECT_EQ(Format("{0:# }|{1:# }|{2:000}", 123456.7, 0.2, 5), "123457 | |005");
    EXPECT_EQ(Format("{0} {1} {2} {3}", true, false, "text", std::string("str")), "True False text str");
    EXPECT_EQ(Format("{0}{0}{1}", 'a', 'b'), "aab");
    EXPECT_EQ(Format("{{0}} {{{0}}}", 5), "{0} {5}");
    // Positive widths align right and negative ones left. The width is a minimum: longer text is
    // kept whole.
    EXPECT_EQ(Format("[{0,5}][{1,-5}][{2,3}]", 42, "ab", "long text"), "[   42][ab   ][long text]");
    EXPECT_EQ(Format("[{0,4:F1}]", 1.25), "[ 1.3]");
    EXPECT_EQ(Format("[{0,3}]", "\xE4\xB8\xAD"), "[  \xE4\xB8\xAD]");  // width in UTF-16 units
    EXPECT_EQ(Format("\xE7\x89\x88\xE6\x9C\xAC:{0} \xE8\xA1\xA5\xE4\xB8\x81:{1}", "1.2.3", 45),
              "\xE7\x89\x88\xE6\x9C\xAC:1.2.3 \xE8\xA1\xA5\xE4\xB8\x81:45");
    EXPECT_EQ(Format("<color={0}>{1}</color>", "#ff0000", "hi"), "<color=#ff0000>hi</color>");
    EXPECT_EQ(Format(" ----[{0}] {1}---- ", "tag", "msg"), " ----[tag] msg---- ");
    EXPECT_EQ(Format("no placeholders", 1, 2), "no placeholders");
    EXPECT_EQ(Format("{0:F1}", "text ignores items"), "text ignores items");
    EXPECT_EQ(Format("{0 }", 3), "3");
}

TEST(FormatComposite, BadFormatsThrowFormatError) {
    EXPECT_THROW(Format("{0} {1}", 1), FormatError);
    EXPECT_THROW(Format("{0}"), FormatError);
    // Each case has an argument for index 0, so most of these must fail on syntax or specifier
    // alone. Grouping and percent patterns are refused, not ignored. A space before the index is
    // an error, although one after it is accepted.
    for (const char* bad : {"{0", "0}", "{}", "{a}", "{-1}", "{+0}", "{ 0}", "{0,x}", "{0{1}}", "{0:Q}",
                            "{0:N2}", "{0:#,##0}", "{0:0%}"}) {
        EXPECT_THROW(Format(bad, 1.5), FormatError) << bad;
    }
    EXPECT_THROW(Format("{0:D}", 1.5), FormatError);
    EXPECT_THROW(Format("{0:X}", 1.5f), FormatError);
    try {
        Format("value {0} and {1}", 1);
        // Reached only if Format didn't throw; FAIL records the failure and returns from the test.
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("{1}"), std::string::npos) << e.what();
    }
}

// ---- Number texts

TEST(FormatNumbers, DefaultTextsOfFloatingValues) {
    // FormatArg has to keep float and double apart: 0.1f gives 0.1, not the longer digits of its
    // widened value. The switch to exponents also depends on the type, with 1e7f already written
    // as 1E+07 while a double stays plain until 1e15.
    struct Case {
        FormatArg v;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},
        {100.0, "100"},
        {-0.0, "0"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {1.25e20, "1.25E+20"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-1.5e-7, "-1.5E-07"},
        {0.1f, "0.1"},
        {1.0f / 3, "0.33333334"},
        {1234567.0f, "1234567"},
        {1e7f, "1E+07"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
        {std::numeric_limits<int32_t>::min(), "-2147483648"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
        {std::numeric_limits<uint64_t>::max(), "18446744073709551615"},
        {size_t{7}, "7"},
        {static_cast<unsigned>(4000000000u), "4000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.v.ToText(), c.text);
}

TEST(FormatNumbers, FixedAgreesWithExactRoundingExceptOnDecimalTies) {
    // Away from ties, rounding the shortest digits and rounding the exact binary value agree; printf does the
    // latter exactly. At a tie of the shortest digits ours rounds away from zero.
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    for (int i = 0; i < 20000; ++i) {
        double v = value(rng);
        if (i % 3 == 0) v = std::round(v * 1000) / 1000;  // values written with few decimals
        int decimals = static_cast<int>(rng() % 7);
        std::string digits = Shortest(v);
        size_t point = digits.find('.');
        // A tie has exactly one digit more than is kept, and that digit is 5: 12.345 at two
        // decimals has 3 = 2 + 1 decimals. These are skipped because printf follows the binary
        // value, which may lie on either side.
        bool tie = point != std::string::npos &&
                   digits.size() - point - 1 == static_cast<size_t>(decimals) + 1 && digits.back() == '5';
        if (tie) continue;
        std::string expected = Printf("%.*f", decimals, v);
        // printf keeps the minus on a value rounded to zero, such as -0.00, but Fixed drops it.
        // The search finds nothing only when every digit is zero.
        if (expected.find_first_not_of("-0.") == std::string::npos && expected[0] == '-')
            expected.erase(0, 1);
        ASSERT_EQ(Fixed(v, decimals), expected) << digits << " F" << decimals;
    }
}

TEST(FormatNumbers, PatternsAndFixed) {
    EXPECT_EQ(Pattern(1048576.0 * 1.5 / 1048576, "0.##"), "1.5");
    EXPECT_EQ(Pattern(12.0 / 7, "0.##"), "1.71");
    EXPECT_EQ(Pattern(0.999, "0.##"), "1");
    EXPECT_EQ(Pattern(0.5, "#.##"), ".5");
    EXPECT_EQ(Pattern(-12.345, "#0.00"), "-12.35");
    EXPECT_EQ(Pattern(7.0, "00.0"), "07.0");
    // Quoted text and the character after a backslash are copied literally, so only the 0 stands
    // for a digit.
    EXPECT_EQ(Pattern(3.0, "'x='0\\#"), "x=3#");
    EXPECT_EQ(Fixed(2.675, 2), "2.68");
    EXPECT_EQ(Fixed(1e-10, 3), "0.000");
    EXPECT_EQ(Fixed(-1e-10, 3), "0.000");
    // The carry runs through the point and adds an integer digit.
    EXPECT_EQ(Fixed(9.9999, 3), "10.000");
    EXPECT_EQ(Fixed(1.0 / 3, 3), "0.333");
    EXPECT_EQ(Fixed(std::nan(""), 2), "NaN");
    EXPECT_EQ(BoolText(true), "True");
}

TEST(FormatNumbers, GeneralMatchesPrintfAndShortestRoundTrips) {
    std::mt19937_64 rng(9);
    for (int i = 0; i < 20000; ++i) {
        // Random bits reach the whole exponent range, tiny and huge values included. They can also
        // form NaN or infinity, which are skipped below.
        uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        ASSERT_EQ(General(v, 7), Printf("%.*g", 7, v));
        // %G writes a capital E, while General uses a small one.
        ASSERT_EQ(General(v, 15), AsciiLower(Printf("%.*G", 15, v)));
        std::string s = Shortest(v);
        double back = 0;
        std::from_chars(s.data(), s.data() + s.size(), back);
        ASSERT_EQ(back, v) << s;
        // The low 32 bits scaled by 1e-9 give floats from 0 to about 4.29, which exercise the
        // float form of Shortest.
        float f = static_cast<float>(static_cast<uint32_t>(bits) * 1e-9);
        std::string fs = Shortest(f);
        ASSERT_EQ(std::strtof(fs.c_str(), nullptr), f) << fs;
    }
    EXPECT_EQ(General(1e20, 15), "1e+20");
    EXPECT_EQ(General(0.1, 7), "0.1");
    EXPECT_EQ(General(123456789.0, 7), "1.234568e+08");
    EXPECT_EQ(Shortest(0.1), "0.1");
    EXPECT_EQ(Shortest(1e20), "1e+20");
    EXPECT_EQ(Shortest(0.1f), "0.1");
    EXPECT_EQ(Shortest(100.0), "100");
}

TEST(FormatParse, IntegersDoublesAndBools) {
    EXPECT_EQ(TryParseInt32(" 42\t"), 42);
    EXPECT_EQ(TryParseInt32("+7"), 7);
    EXPECT_EQ(TryParseInt32("-2147483648"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(TryParseInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
    // 2147483648 is one past the int32_t maximum and must fail, not wrap. The last entry is a
    // full-width digit, which doesn't count as a digit.
    for (const char* bad : {"", " ", "2147483648", "1.0", "1,000", "0x10", "+-1", "-", "+", "1 2", "１"})
        EXPECT_FALSE(TryParseInt32(bad)) << bad;
    EXPECT_FALSE(TryParseInt64("9223372036854775808"));

    EXPECT_EQ(TryParseDouble(" 1.5 "), 1.5);
    EXPECT_EQ(TryParseDouble("-.5"), -0.5);
    EXPECT_EQ(TryParseDouble("+5."), 5.0);
    EXPECT_EQ(TryParseDouble("1e-3"), 0.001);
    EXPECT_EQ(TryParseDouble("0.1"), 0.1);
    // Overflow such as 1e999 is a failure, not infinity. A lone point has no digits, though -.5
    // and 5. are accepted above.
    for (const char* bad :
         {"", "1,5", "inf", "nan", "-inf", "Infinity", "0x1p3", "1e", "1e999", "--1", "+-1", ".", "1.2.3"})
        EXPECT_FALSE(TryParseDouble(bad)) << bad;

    EXPECT_EQ(TryParseBool("True"), true);
    EXPECT_EQ(TryParseBool(" fALSE "), false);
    EXPECT_FALSE(TryParseBool("1"));
    EXPECT_FALSE(TryParseBool("yes"));

    // The Parse forms throw on bad text, where the TryParse forms give a result that tests false.
    EXPECT_EQ(ParseInt32("12"), 12);
    EXPECT_THROW(ParseInt32("12a"), FormatError);
    EXPECT_THROW(ParseDouble("x"), FormatError);
    EXPECT_THROW(ParseBool(""), FormatError);
}

// ---- Dates

TEST(FormatDates, CustomPatterns) {
    // The last field is milliseconds, so 45 becomes 045 under fff.
    DateParts d{2024, 3, 5, 14, 7, 9, 45};
    EXPECT_EQ(FormatDate(d, "yyyy-MM-dd HH:mm"), "2024-03-05 14:07");
    EXPECT_EQ(FormatDate(d, "yyyy/M/d h:mm:ss tt"), "2024/3/5 2:07:09 PM");
    EXPECT_EQ(FormatDate(d, "HH:mm:ss.fff"), "14:07:09.045");
    EXPECT_EQ(FormatDate(d, "ddd, dd MMM yyyy"), "Tue, 05 Mar 2024");
    EXPECT_EQ(FormatDate(d, "dddd d MMMM yy"), "Tuesday 5 March 24");
    EXPECT_EQ(FormatDate(d, "'yyyy:' yyyy \\H H"), "yyyy: 2024 H 14");
    // Hour 0 reads 12 on the twelve-hour clock, and a single t gives just the first letter of AM.
    EXPECT_EQ(FormatDate({9, 1, 1, 0, 0, 0, 0}, "yyyy y hh t"), "0009 9 12 A");
    // The whole date is validated even if the pattern shows only the year: 2023 has no 29
    // February.
    EXPECT_THROW(FormatDate({2023, 2, 29}, "yyyy"), ArgumentError);
    EXPECT_THROW(FormatDate({2024, 13, 1}, "yyyy"), ArgumentError);
    EXPECT_THROW(FormatDate({2024, 1, 1, 24}, "yyyy"), ArgumentError);
    EXPECT_NO_THROW(FormatDate({2024, 2, 29}, "yyyy"));
    // Days count from Sunday as 0.
    EXPECT_EQ(DayOfWeek({1994, 11, 6}), 0);
    EXPECT_EQ(DayOfWeek({2000, 2, 29}), 2);
}

TEST(FormatDates, UnixSecondsAndHttpDates) {
    EXPECT_EQ(ToUnixSeconds({1970, 1, 1}), 0);
    EXPECT_EQ(FromUnixSeconds(784111777), (DateParts{1994, 11, 6, 8, 49, 37, 0}));
    // Times before 1970 must round down to the previous day, keeping the clock fields
    // non-negative.
    EXPECT_EQ(FromUnixSeconds(-1), (DateParts{1969, 12, 31, 23, 59, 59, 0}));
    EXPECT_EQ(FormatHttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    // Three layouts are read, with whitespace around them ignored. The two-digit year 94 means
    // 1994, and the third layout pads the day with a space.
    for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                             "Sun Nov  6 08:49:37 1994", "  Sun, 06 Nov 1994 08:49:37 GMT\r\n"})
        EXPECT_EQ(ParseHttpDate(text), 784111777) << text;
    EXPECT_EQ(ParseHttpDate("Thursday, 01-Jan-70 00:00:00 GMT"), 0);
    EXPECT_EQ(ParseHttpDate("Mon, 01 Jan 2035 00:00:00 GMT"), ToUnixSeconds({2035, 1, 1}));
    // Matching is strict: the zone must be GMT, month names are case-sensitive, and the first
    // layout needs a two-digit day.
    for (const char* bad :
         {"", "yesterday", "Sun, 06 Nov 1994 08:49:37 UTC", "Sun, 6 Nov 1994 08:49:37 GMT",
          "Sun, 31 Feb 1994 08:49:37 GMT", "Sun, 06 Nov 1994 24:00:00 GMT", "Sun, 06 Nov 1994 08:49:37 GMT x",
          "Sun, 06 nov 1994 08:49:37 GMT", "Xyz, 06 Nov 1994 08:49:37 GMT", "Sun Nov  6 08:49:37 94",
          "1994-11-06T08:49:37Z"})
        EXPECT_FALSE(ParseHttpDate(bad)) << bad;
}

TEST(FormatDates, HttpDatesAgreeWithTheDateCommand) {
    std::mt19937_64 rng(3);
    for (int i = 0; i < 5; ++i) {
        int64_t t = static_cast<int64_t>(rng() % 4102444800ull);  // up to 2100
        // LC_ALL=C keeps day and month names English, and -u selects UTC. The command ends its
        // output with a newline, hence the one appended in the comparison.
        std::string expected = ToText(testing_helpers::RunCommand(
            "LC_ALL=C date -u -d @" + std::to_string(t) + " '+%a, %d %b %Y %H:%M:%S GMT'"));
        EXPECT_EQ(FormatHttpDate(t) + "\n", expected);
        EXPECT_EQ(ParseHttpDate(FormatHttpDate(t)), t);
        EXPECT_EQ(ToUnixSeconds(FromUnixSeconds(t)), t);
    }
}

}  // namespace
