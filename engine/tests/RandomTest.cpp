/*
 * Holds the shared random generator to a fixed sequence, range limits and an even spread, and the
 * secure source to its bounds and sizes. The generator is one state that all callers share, so
 * tests of seeded draws seed it first; otherwise earlier draws would shift theirs. Spread is
 * judged by counting draws into buckets and allowing a margin around the expected count.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <thread>

#include "engine/Errors.h"
#include "engine/Random.h"

using namespace engine;

namespace {

TEST(Random, SeededSequenceIsPinned) {
    // Saved games and replays depend on these draws: a change of generator must be deliberate.
    rnd::Seed(42);
    // The order and kind of the draws down to the unit circle belong to the pinned result: one
    // extra draw would shift those after it.
    int ints[5];
    for (int& i : ints)
        i = rnd::Range(0, 100);
    EXPECT_EQ(std::vector<int>(std::begin(ints), std::end(ints)), (std::vector<int>{41, 96, 0, 53, 65}));
    EXPECT_FLOAT_EQ(rnd::Value(), 0.59479624f);
    EXPECT_FLOAT_EQ(rnd::Range(-1.0f, 1.0f), 0.369204044f);
    Vec2 c = rnd::InsideUnitCircle();
    EXPECT_FLOAT_EQ(c.x, 0.0452076197f);
    EXPECT_FLOAT_EQ(c.y, 0.661295176f);
    rnd::Seed(-7);
    EXPECT_EQ(rnd::Range(-1000000, 1000000), 290185);
    EXPECT_EQ(rnd::Range(-1000000, 1000000), -727411);
    EXPECT_EQ(rnd::Range(-1000000, 1000000), -668719);
}

TEST(Random, SameSeedSameDrawsOtherSeedOtherDraws) {
    auto draws = [](int seed) {
        rnd::Seed(seed);
        std::vector<int> v;
        for (int i = 0; i < 20; ++i)
            v.push_back(rnd::Range(0, 1000));
        return v;
    };
    EXPECT_EQ(draws(123), draws(123));
    EXPECT_NE(draws(123), draws(124));
    EXPECT_NE(draws(0), draws(1));
}

TEST(Random, IntegerRangeBounds) {
    rnd::Seed(1);
    struct Case {
        int min, max;
    } cases[] = {
        {0, 1}, {-3, 3}, {10000, 99999}, {INT_MIN, INT_MAX}, {INT_MAX - 2, INT_MAX}, {INT_MIN, INT_MIN + 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = rnd::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // The upper bound is excluded, so -3..3 has six values, -3 to 2, and 2000 draws must hit
        // them all. The subtraction is done in 64 bits because INT_MAX - INT_MIN overflows an int.
        if (static_cast<int64_t>(c.max) - c.min <= 6) {
            EXPECT_EQ(seen.size(), size_t(int64_t(c.max) - c.min));
        }
    }
    // An empty or reversed integer range gives its first argument.
    EXPECT_EQ(rnd::Range(5, 5), 5);
    EXPECT_EQ(rnd::Range(7, 3), 7);
}

TEST(Random, FloatRangeIncludesItsEnds) {
    rnd::Seed(2);
    for (int i = 0; i < 5000; ++i) {
        float v = rnd::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        float r = rnd::Range(-2.5f, 4.0f);
        ASSERT_GE(r, -2.5f);
        ASSERT_LE(r, 4.0f);
        // Reversed float bounds still give a value between the two, unlike the integer form.
        float back = rnd::Range(3.0f, 1.0f);
        ASSERT_GE(back, 1.0f);
        ASSERT_LE(back, 3.0f);
    }
    EXPECT_EQ(rnd::Range(2.0f, 2.0f), 2.0f);
}

TEST(Random, PointsFillTheUnitCircleAndSphere) {
    rnd::Seed(3);
    int quadrants[4] = {}, octants[8] = {};
    for (int i = 0; i < 4000; ++i) {
        Vec2 p = rnd::InsideUnitCircle();
        ASSERT_LE(p.x * p.x + p.y * p.y, 1.0f);
        // A negative coordinate sets its own bit of the index: x = -0.5, y = 0.2 counts in
        // quadrant 1. Of 4000 points a quadrant expects 1000 and an octant 500.
        ++quadrants[(p.x < 0) + 2 * (p.y < 0)];
        Vec3 q = rnd::InsideUnitSphere();
        ASSERT_LE(q.x * q.x + q.y * q.y + q.z * q.z, 1.0f);
        ++octants[(q.x < 0) + 2 * (q.y < 0) + 4 * (q.z < 0)];
    }
    for (int n : quadrants)
        EXPECT_NEAR(n, 1000, 150);
    for (int n : octants)
        EXPECT_NEAR(n, 500, 110);
}

TEST(Random, SecureSource) {
    EXPECT_THROW(rnd::SecureBelow(0), ArgumentError);
    EXPECT_EQ(rnd::SecureBelow(1), 0u);
    // With the bound 3 * 2^30 a plain modulo would give the lowest third half of all draws.
    constexpr uint32_t big = 0xC0000000u;
    int low = 0, counts[3] = {};
    for (int i = 0; i < 30000; ++i) {
        // big / 3 is 2^30. A plain modulo would map two of the 2^32 raw values onto each result
        // below that, so about 15000 of the 30000 draws would be low instead of 10000.
        if (rnd::SecureBelow(big) < big / 3) ++low;
        ++counts[rnd::SecureBelow(3)];
    }
    EXPECT_NEAR(low, 10000, 600);
    for (int n : counts)
        EXPECT_NEAR(n, 10000, 600);

    EXPECT_TRUE(rnd::SecureBytes(0).empty());
    auto a = rnd::SecureBytes(64), b = rnd::SecureBytes(64);
    EXPECT_EQ(a.size(), 64u);
    EXPECT_NE(a, b);
    EXPECT_EQ(rnd::SecureBytes(100000).size(), 100000u);
}

TEST(Random, SharedAcrossThreads) {
    rnd::Seed(9);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 1000; ++i) {
                // Thread timing decides who gets which draw, so only bounds can be checked here,
                // not values.
                ASSERT_LT(rnd::Range(0, 10), 10);
                ASSERT_LE(rnd::Value(), 1.0f);
                rnd::SecureBelow(100);
            }
        });
    for (auto& th : threads)
        th.join();
}

}  // namespace
