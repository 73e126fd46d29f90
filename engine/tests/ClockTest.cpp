/*
 * Pins the process-wide clock to chosen moments and zones and checks what it then reports. A test
 * sets the time with SetForTest or the zone with TimeZone, and then reads back through UtcNow,
 * EpochMilliseconds, ToLocal or LocalNow. ToLocal and FromLocal are checked as inverses, with the
 * hours that a clock change skips or repeats treated apart. The pinned time and the zone are
 * shared by all threads and outlive a test, so the fixture resets both.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/Errors.h"
#include "engine/device/Clock.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override { clock::TimeZone("UTC"); }
    // A pinned time or a foreign zone left behind would change the results of whatever test runs
    // next in the same process.
    void TearDown() override {
        clock::UseSystemClock();
        clock::TimeZone("UTC");
    }
};

// Takes milliseconds since 1970, negative for earlier moments; callers add finer parts themselves,
// as in At(-1) + 500us.
clock::TimePoint At(int64_t ms) {
    return clock::TimePoint(std::chrono::milliseconds(ms));
}

TEST_F(ClockTest, FixedTimeStandsStillUntilMoved) {
    clock::SetForTest(At(1700000000123) + 456us);
    // The microseconds survive in UtcNow and UnixSeconds, while EpochMilliseconds drops them:
    // 123.456 ms reads as 123.
    EXPECT_EQ(clock::UtcNow(), At(1700000000123) + 456us);
    EXPECT_EQ(clock::EpochMilliseconds(), 1700000000123);
    EXPECT_DOUBLE_EQ(clock::UnixSeconds(), 1700000000.123456);
    clock::Advance(1500ms);
    EXPECT_EQ(clock::EpochMilliseconds(), 1700000001623);
    // A fixed time may also move backwards: 1700000001623 less 2000 ms is 1699999999623.
    clock::Advance(-2s);
    EXPECT_EQ(clock::EpochMilliseconds(), 1699999999623);
    // Before 1970 too: milliseconds round down.
    clock::SetForTest(At(-1) + 500us);
    // The moment is half a millisecond before 1970. Cutting towards zero would give 0, rounding
    // down gives -1.
    EXPECT_EQ(clock::EpochMilliseconds(), -1);

    clock::UseSystemClock();
    // Only a fixed time can be advanced; once the system clock is back in use there is nothing to
    // move.
    EXPECT_THROW(clock::Advance(1s), InvalidOperation);
    auto now = std::chrono::system_clock::now();
    EXPECT_LT(std::chrono::abs(clock::UtcNow() - now), 5s);
}

TEST_F(ClockTest, LocalDatePartsInEachKindOfZone) {
    struct Case {
        const char* zone;
        int64_t epoch;
        // After the seconds come milliseconds, weekday (0 is Sunday), day of the year (from 1) and
        // the offset from UTC in seconds. For UTC-05:30 the offset is -(5 * 3600 + 1800) = -19800,
        // so epoch 0 shows as 18:30 on the day before.
        clock::LocalTime local;
    } cases[] = {
        {"UTC", 0, {1970, 1, 1, 0, 0, 0, 0, 4, 1, 0}},
        {"UTC", -1, {1969, 12, 31, 23, 59, 59, 0, 3, 365, 0}},
        {"UTC", 1709164800, {2024, 2, 29, 0, 0, 0, 0, 4, 60, 0}},
        {"UTC", 253402300799, {9999, 12, 31, 23, 59, 59, 0, 5, 365, 0}},
        {"UTC+08:00", 1700000000, {2023, 11, 15, 6, 13, 20, 0, 3, 319, 28800}},
        {"UTC-05:30", 0, {1969, 12, 31, 18, 30, 0, 0, 3, 365, -19800}},
        {"UTC+8", 0, {1970, 1, 1, 8, 0, 0, 0, 4, 1, 28800}},
        {"Asia/Shanghai", 1700000000, {2023, 11, 15, 6, 13, 20, 0, 3, 319, 28800}},
        {"Asia/Kolkata", 1700000000, {2023, 11, 15, 3, 43, 20, 0, 3, 319, 19800}},
        {"America/New_York", 1688169600, {2023, 6, 30, 20, 0, 0, 0, 5, 181, -14400}},
        {"America/New_York", 1704067200, {2023, 12, 31, 19, 0, 0, 0, 0, 365, -18000}},
        {"America/Sao_Paulo", 1700000000, {2023, 11, 14, 19, 13, 20, 0, 2, 318, -10800}},
        {"Europe/London", 1711846799, {2024, 3, 31, 0, 59, 59, 0, 0, 91, 0}},
        {"Europe/London", 1711846800, {2024, 3, 31, 2, 0, 0, 0, 0, 91, 3600}},
        // Past the zone files' last transition the files' own rule decides.
        {"America/New_York", 4118083200, {2100, 6, 30, 20, 0, 0, 0, 3, 181, -14400}},
        {"Australia/Sydney", 4102444800, {2100, 1, 1, 11, 0, 0, 0, 5, 1, 39600}},
        {"Australia/Sydney", 4118083200, {2100, 7, 1, 10, 0, 0, 0, 4, 182, 36000}},
        {"Pacific/Chatham", 4102444800, {2100, 1, 1, 13, 45, 0, 0, 5, 1, 49500}},
        {"Europe/Dublin", 4118083200, {2100, 7, 1, 1, 0, 0, 0, 4, 182, 3600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.epoch));
        clock::TimeZone(c.zone);
        // The name comes back exactly as it was set: "UTC+8" is not rewritten as "UTC+08:00".
        EXPECT_EQ(clock::TimeZone(), c.zone);
        EXPECT_EQ(clock::ToLocal(c.epoch), c.local);
        EXPECT_EQ(clock::FromLocal(c.local), c.epoch);
    }
}

TEST_F(ClockTest, LocalTimesRoundTripThroughTheYear) {
    for (const char* zone :
         {"America/New_York", "Europe/Berlin", "Australia/Lord_Howe", "Asia/Tokyo", "UTC-03:00"}) {
        SCOPED_TRACE(zone);
        clock::TimeZone(zone);
        // Two years from the start of 2023, in steps of 10817 seconds. Eight steps make a day and
        // 136 seconds, so the sampled time of day drifts and doesn't keep hitting the same hours.
        for (int64_t t = 1672531200; t < 1672531200 + 2 * 366 * 86400; t += 3 * 3600 + 17) {
            clock::LocalTime l = clock::ToLocal(t);
            int64_t back = clock::FromLocal(l);
            // Only a local time shown twice (the hour a backward change repeats) may come back earlier.
            if (back != t) {
                ASSERT_LT(back, t);
                ASSERT_EQ(clock::ToLocal(back).hour, l.hour);
                ASSERT_EQ(clock::ToLocal(back).minute, l.minute);
            }
        }
    }
}

TEST_F(ClockTest, SkippedAndRepeatedLocalTimes) {
    clock::TimeZone("America/New_York");
    // 2023-03-12 02:30 does not exist: read with the offset before the change, shown as 03:30.
    int64_t skipped = clock::FromLocal({2023, 3, 12, 2, 30, 0});
    // 02:30 read at five hours behind UTC is 07:30 UTC. The change came at 07:00 UTC, so that
    // moment is shown at four hours behind, as 03:30.
    EXPECT_EQ(skipped, 1678606200);
    EXPECT_EQ(clock::ToLocal(skipped).hour, 3);
    // 2023-11-05 01:30 happens twice: the earlier moment.
    EXPECT_EQ(clock::FromLocal({2023, 11, 5, 1, 30, 0}), 1699162200);
}

TEST_F(ClockTest, OutOfRangeFieldsCarryOver) {
    auto epoch = [](int y, int mo, int d, int h, int mi, int s) {
        return clock::FromLocal({y, mo, d, h, mi, s});
    };
    EXPECT_EQ(epoch(2023, 13, 1, 0, 0, 0), epoch(2024, 1, 1, 0, 0, 0));
    EXPECT_EQ(epoch(2024, 0, 1, 0, 0, 0), epoch(2023, 12, 1, 0, 0, 0));
    // Day 0 is the last day of the month before, which needs the leap year rule here.
    EXPECT_EQ(epoch(2024, 3, 0, 0, 0, 0), epoch(2024, 2, 29, 0, 0, 0));
    EXPECT_EQ(epoch(2024, 1, 1, 0, -1, 0), epoch(2023, 12, 31, 23, 59, 0));
    EXPECT_EQ(epoch(2024, 1, 31, 48, 0, 0), epoch(2024, 2, 2, 0, 0, 0));
    // Month 0 of 2024 is December 2023, so month -11 is eleven months earlier, January 2023.
    EXPECT_EQ(epoch(2024, -11, 1, 0, 0, 0), epoch(2023, 1, 1, 0, 0, 0));
}

TEST_F(ClockTest, MillisecondsAndLocalNow) {
    clock::TimeZone("UTC+01:00");
    clock::SetForTest(At(1234) + 999us);
    clock::LocalTime t = clock::ToLocal(clock::UtcNow());
    EXPECT_EQ(t.second, 1);
    EXPECT_EQ(t.millisecond, 234);
    EXPECT_EQ(clock::LocalNow(), t);
    EXPECT_EQ(t.hour, 1);
    // Half a second before 1970 is second -1 plus 500 ms, never a negative millisecond field; one
    // hour east of UTC it shows as 00:59:59.500.
    clock::LocalTime before = clock::ToLocal(At(-500));
    EXPECT_EQ(before.hour, 0);
    EXPECT_EQ(before.minute, 59);
    EXPECT_EQ(before.second, 59);
    EXPECT_EQ(before.millisecond, 500);
    EXPECT_THROW(clock::ToLocal(int64_t(1) << 60), ArgumentError);
}

TEST_F(ClockTest, BadZoneNamesLeaveTheZoneAsItWas) {
    clock::TimeZone("Asia/Tokyo");
    struct Case {
        const char* name;
        // EXPECT_THROW needs the exception type at compile time, so each row carries its whole
        // check and not just a type.
        std::function<void()> expectThrow;
    } cases[] = {
        {"Nowhere/City", [] { EXPECT_THROW(clock::TimeZone("Nowhere/City"), NotFound); }},
        {"America", [] { EXPECT_THROW(clock::TimeZone("America"), NotFound); }},
        {"../../etc/passwd", [] { EXPECT_THROW(clock::TimeZone("../../etc/passwd"), ArgumentError); }},
        {"/etc/localtime", [] { EXPECT_THROW(clock::TimeZone("/etc/localtime"), ArgumentError); }},
        {"", [] { EXPECT_THROW(clock::TimeZone(""), ArgumentError); }},
        {"UTC+25:00", [] { EXPECT_THROW(clock::TimeZone("UTC+25:00"), ArgumentError); }},
        {"UTC+1:2:3", [] { EXPECT_THROW(clock::TimeZone("UTC+1:2:3"), ArgumentError); }},
        {"zone.tab", [] { EXPECT_THROW(clock::TimeZone("zone.tab"), FormatError); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.expectThrow();
        // A refused name must change neither the reported zone nor the conversions, so both are
        // read again after each failure.
        EXPECT_EQ(clock::TimeZone(), "Asia/Tokyo");
        EXPECT_EQ(clock::ToLocal(0).hour, 9);
    }
}

TEST_F(ClockTest, WorkersReadWhileTheMainThreadSets) {
    clock::SetForTest(At(0));
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        while (!stop.load()) {
            clock::LocalTime t = clock::LocalNow();
            // A failed ASSERT only leaves the lambda, which ends the worker, so the join below
            // still returns.
            ASSERT_GE(t.year, 1969);
            clock::EpochMilliseconds();
        }
    });
    for (int i = 0; i < 200; ++i) {
        clock::TimeZone(i % 2 ? "Europe/Paris" : "UTC+08:00");
        clock::Advance(1s);
    }
    // Must come before the join: the worker loops until it sees the flag.
    stop = true;
    worker.join();
    // 200 steps of one second from zero; the zone changes in between don't touch the time.
    EXPECT_EQ(clock::EpochMilliseconds(), 200000);
}

}  // namespace
