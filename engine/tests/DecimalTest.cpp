/*
 * Checks decimal numbers held as an integer mantissa with a count of decimals, from parsing
 * through printing, rounding and comparing. Parse gives back something that may be empty, so
 * refused texts test as false and accepted ones are dereferenced. The rounding cases also send the
 * same text through a double and the pattern formatter, and both routes must print the same.
 */
#include "engine/text/Decimal.h"

#include <gtest/gtest.h>

#include "engine/text/Format.h"

using engine::text::Decimal;

namespace {

TEST(Decimal, ParseKeepsTheDigitsAsWritten) {
    struct Case {
        const char* text;
        int64_t mantissa;
        int scale;
    };
    // The scale counts the digits written after the point, zeros included: "150.50" gives 15050
    // and 2, while "5." gives 5 and 0.
    for (const Case& c :
         {Case{"150", 150, 0}, Case{"150.50", 15050, 2}, Case{"0.99", 99, 2}, Case{"-1", -1, 0},
          Case{".5", 5, 1}, Case{"5.", 5, 0}, Case{"9223372036854775807", INT64_MAX, 0}}) {
        auto d = Decimal::Parse(c.text);
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(d->Mantissa(), c.mantissa) << c.text;
        EXPECT_EQ(d->Scale(), c.scale) << c.text;
    }
    EXPECT_EQ(Decimal::Parse("150.50")->Text(), "150.50");
    EXPECT_EQ(Decimal::Parse(".5")->Text(), "0.5");
    // An integer mantissa has no negative zero, so the sign goes while both decimals stay.
    EXPECT_EQ(Decimal::Parse("-0.00")->Text(), "0.00");
}

TEST(Decimal, ParseRefusesWhatIsNoPlainDecimal) {
    for (const char* text : {"", "-", ".", "NT150", "1,5", "1.2.3", " 1", "1 ", "+1", "1e3",
                             "9223372036854775808", "0.0000000000000000001"})
        EXPECT_FALSE(Decimal::Parse(text)) << '"' << text << '"';
}

TEST(Decimal, MicrosDropTrailingZeroDecimals) {
    EXPECT_EQ(Decimal::FromMicros(4990000).Text(), "4.99");
    EXPECT_EQ(Decimal::FromMicros(30000000).Text(), "30");
    EXPECT_EQ(Decimal::FromMicros(1).Text(), "0.000001");
    EXPECT_EQ(Decimal::FromMicros(0).Text(), "0");
    EXPECT_EQ(Decimal::FromMicros(-1500000).Text(), "-1.5");
}

// Two decimals as the order requests write prices: the same text as the platform's "#0.00" pattern on the
// same digits, half away from zero.
TEST(Decimal, FixedTwoMatchesThePricePattern) {
    struct Case {
        const char* text;
        const char* fixed2;
    };
    for (const Case& c :
         {Case{"0", "0.00"}, Case{"30", "30.00"}, Case{"4.99", "4.99"}, Case{"1.234567", "1.23"},
          Case{"1.005", "1.01"}, Case{"1234567.5", "1234567.50"}, Case{"-1", "-1.00"}, Case{"2.675", "2.68"},
          Case{"-2.675", "-2.68"}, Case{"0.004", "0.00"}, Case{"-0.004", "0.00"}, Case{"0.995", "1.00"}}) {
        // As doubles, 1.005 and 2.675 lie just below the tie, so the pattern has to round the
        // decimal digits, not the binary value.
        Decimal d = *Decimal::Parse(c.text);
        EXPECT_EQ(d.Fixed(2), c.fixed2) << c.text;
        EXPECT_EQ(engine::text::Pattern(engine::text::ParseDouble(c.text), "#0.00"), c.fixed2) << c.text;
    }
    // The widest mantissa widened to more decimals does not overflow.
    EXPECT_EQ(Decimal(INT64_MAX, 0).Fixed(2), "9223372036854775807.00");
    // The value is -92233720368547758.08. INT64_MIN has no positive counterpart in 64 bits, so
    // rounding cannot simply negate the mantissa.
    EXPECT_EQ(Decimal(INT64_MIN, 2).Fixed(0), "-92233720368547758");
}

TEST(Decimal, ValuesCompareAcrossScales) {
    EXPECT_EQ(*Decimal::Parse("150"), *Decimal::Parse("150.00"));
    EXPECT_NE(*Decimal::Parse("150"), *Decimal::Parse("150.01"));
    EXPECT_DOUBLE_EQ(Decimal::Parse("4.99")->ToDouble(), 4.99);
}

}  // namespace
