// The hello-answer generator: the frozen table of seeds and answers (the agreement with the game server,
// also in docs/formats.md), checked against the class and against an independent computation of the same
// rule, and the state it passes through on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>

#include "net/PseudoRandom.h"

namespace {

using KVPublic::PseudoRandom;

// The rule computed another way: lags in a queue (newest first), the sum in 128 bits, the fill by a 64-bit
// modular step.
class Reference {
public:
    explicit Reference(int64_t seed) {
        uint64_t s = static_cast<uint64_t>(seed) % (uint64_t{1} << 32);
        uint64_t fill[5];
        for (uint64_t& v : fill) {
            s = (s * 29943829 + (uint64_t{1} << 32) - 1) % (uint64_t{1} << 32);
            v = s;
        }
        m_lags.assign(fill, fill + 4);
        m_carry = fill[4];
        for (int i = 0; i < 19; ++i)
            Draw();
    }
    uint32_t Draw() {
        static constexpr unsigned __int128 kWeights[4] = {5115, 1776, 1492, 2111111111};
        unsigned __int128 sum = m_carry;
        for (int i = 0; i < 4; ++i)
            sum += kWeights[i] * m_lags[i];
        m_lags.pop_back();
        m_lags.push_front(static_cast<uint64_t>(sum & 0xFFFFFFFFu));
        m_carry = static_cast<uint64_t>(sum >> 32);
        return static_cast<uint32_t>(m_lags.front());
    }

private:
    std::deque<uint64_t> m_lags;
    uint64_t m_carry = 0;
};

TEST(PseudoRandom, TheFrozenTableOfHelloAnswersHoldsForTheClassAndAnIndependentComputation) {
    struct Row {
        int32_t seed;
        uint32_t answer;
    };
    const Row kTable[] = {
        {0, 0x562C640B},          {1, 0xDAE16382},          {2, 0x9106AED1},         {12345, 0x5E782B39},
        {0x12345678, 0xAFDF526C}, {2147483647, 0xFD302518}, {INT32_MIN, 0xD4E93689}, {-1, 0xB1A15025},
    };
    for (const Row& row : kTable) {
        SCOPED_TRACE(row.seed);
        EXPECT_EQ(static_cast<uint32_t>(PseudoRandom::HelloAnswer(row.seed)), row.answer);
        EXPECT_EQ(Reference(row.seed).Draw(), row.answer);
        PseudoRandom seeded(static_cast<int64_t>(row.seed));  // widened with its sign, as the login does
        EXPECT_EQ(seeded.BRandom(), static_cast<int64_t>(row.answer));
    }
}

TEST(PseudoRandom, LaterDrawsFollowTheRuleAndOnlyTheSeedsLow32BitsCount) {
    PseudoRandom zero(int64_t{0});
    EXPECT_EQ(zero.BRandom(), 0x562C640B);
    EXPECT_EQ(zero.BRandom(), 0x959407E5);
    EXPECT_EQ(zero.BRandom(), 0x56592FBA);
    PseudoRandom one(int64_t{1});
    EXPECT_EQ(one.BRandom(), 0xDAE16382);
    EXPECT_EQ(one.BRandom(), 0x7F073001);
    EXPECT_EQ(one.BRandom(), 0x9619EEEA);

    // Only the low 32 bits of a wider seed count; every cell stays below 2^32 however long it runs.
    PseudoRandom wide(int64_t{0x7FFFFFFF00000001});
    Reference reference(1);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(wide.BRandom(), reference.Draw()) << "draw " << i;
    for (uint64_t cell : wide.Buf)
        EXPECT_LT(cell, uint64_t{1} << 32);
    EXPECT_GE(wide.Random(), 0.0);
    EXPECT_LT(wide.Random(), 1.0);
    EXPECT_EQ(PseudoRandom::int32(-1), 0xFFFFFFFFLL);
}

}  // namespace
