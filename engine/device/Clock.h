#pragma once
// The wall clock and the device's time zone, both injectable.
//
// Now is the system clock unless a test fixed it (SetForTest), after which it stands still until moved
// (Advance) or released (UseSystemClock). The time zone is an IANA name read from the system's zone database
// (/usr/share/zoneinfo, the tzdata package) or a fixed offset "UTC", "UTC+08:00", "UTC-5"; its file is read
// once when the zone is set and converted by our own code (transitions, then the file's rule for later
// years), so no process-wide TZ variable is touched. Before any zone is set it is the one named by TZ when
// that loads, else the system's /etc/localtime, else UTC.
//
// Every function may be called from any thread.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::clock {

using TimePoint = std::chrono::system_clock::time_point;

TimePoint UtcNow();           // full resolution of the system clock
double UnixSeconds();         // seconds since 1970-01-01 UTC, with fraction
int64_t EpochMilliseconds();  // milliseconds since 1970-01-01 UTC, rounded down

// Test override: fixes now at t; Advance moves the fixed time (InvalidOperation when not fixed).
void SetForTest(TimePoint t);
void Advance(std::chrono::system_clock::duration by);
void UseSystemClock();

// The current zone's name as it was set ("Asia/Shanghai", "UTC+08:00"). Setting an unknown name is a
// NotFound, a name that is not a plain relative path (or not a valid offset) an ArgumentError, a damaged
// zone file a FormatError; the zone in use stays as it was in every case.
std::string TimeZone();
void TimeZone(std::string_view name);

// A moment as date parts in the current zone.
struct LocalTime {
    int year = 1970;
    int month = 1;             // 1..12
    int day = 1;               // 1..31
    int hour = 0;              // 0..23
    int minute = 0;            // 0..59
    int second = 0;            // 0..59
    int millisecond = 0;       // 0..999
    int weekday = 4;           // 0 = Sunday .. 6 = Saturday
    int yearday = 1;           // 1..366
    int utcOffsetSeconds = 0;  // local minus UTC at that moment
    bool operator==(const LocalTime&) const = default;
};

// Epoch seconds within +-10^16 (ArgumentError otherwise).
LocalTime ToLocal(int64_t epochSeconds);
LocalTime ToLocal(TimePoint t);
LocalTime LocalNow();

// Epoch seconds of a local date and time (year to second; the other fields are ignored). Fields out of
// range carry over (month 13 is January of the next year, minute -1 the last minute of the hour before). A
// local time that a forward change skips is read with the offset in effect before the change (02:30 on a
// night that jumps from 02:00 to 03:00 gives the moment shown as 03:30); one that a backward change repeats
// gives the earlier of its two moments.
int64_t FromLocal(const LocalTime& local);

}  // namespace engine::clock
