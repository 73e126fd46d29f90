/*
 * Tells the time, real or fixed by a test, and converts between UTC seconds and local time in the
 * current zone. The fixed time is one atomic value that UtcNow looks at before the system clock. A
 * zone does not change once built: State holds the current one behind a mutex, and conversions
 * keep their own shared reference, so replacing the zone does not disturb them. LoadZone makes a
 * zone from a UTC offset or from a TZif file, whose closing rule goes through RuleParser. ToLocal
 * asks the zone for one offset; FromLocal has to test two.
 */
#include "engine/device/Clock.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/Errors.h"
#include "engine/io/Files.h"

namespace engine::clock {
namespace {

constexpr const char* kZoneFolder = "/usr/share/zoneinfo";
// About 317 million years either way, so the year still fits the int of LocalTime.
constexpr int64_t kLimit = 10'000'000'000'000'000;  // 10^16 seconds, far inside every int the maths uses

// Rounds down where C++ division rounds towards zero. FloorDiv(-1, 86400) is -1, not 0, which puts
// the second before the epoch on the day before it.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (the usual era-of-400-years arithmetic).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    int64_t era = FloorDiv(y, 400);
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 is the distance from 0000-03-01 to the epoch. For
    // 1970-01-01: year 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468
    // = 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int month, day;
};

Civil CivilFromDays(int64_t z) {
    z += 719468;
    int64_t era = FloorDiv(z, 146097);
    int64_t doe = z - era * 146097;
    // The corrections take the leap days out of doe, so that dividing by 365 gives whole years
    // even on a leap year's last day. For day 0, doe is 135080 and yoe (135080 - 92 + 3) / 365 =
    // 369, which leads back to January 1970.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

bool IsLeap(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int64_t y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// The rule a zone file ends with (a POSIX TZ text such as "EST5EDT,M3.2.0,M11.1.0"), which gives the offset
// after the file's last transition.
struct Rule {
    struct Date {
        // "J60" is the first of March in any year, since J days do not count 29 February. A plain
        // "59" counts it, so it is 29 February in a leap year and 1 March otherwise.
        enum Kind { JulianNoLeap, ZeroBased, MonthWeekDay } kind = MonthWeekDay;
        int a = 0, b = 0, c = 0;  // day (J, zero-based) or month, week, weekday
        int time = 7200;          // seconds after local midnight
    };
    int stdOffset = 0;  // seconds east of UTC
    bool hasDst = false;
    int dstOffset = 0;
    Date start, end;

    // Local seconds since the epoch at which the date's change happens in the year.
    static int64_t LocalAt(const Date& d, int64_t year) {
        int64_t day;  // days since the epoch
        switch (d.kind) {
            case Date::JulianNoLeap: {
                int n = d.a - 1;
                if (IsLeap(year) && d.a >= 60) ++n;
                day = DaysFromCivil(year, 1, 1) + n;
                break;
            }
            case Date::ZeroBased:
                day = DaysFromCivil(year, 1, 1) + d.a;
                break;
            default: {
                int64_t first = DaysFromCivil(year, d.a, 1);
                // Day 0 was a Thursday, hence the 4 with Sunday as 0; the second modulo makes days
                // before the epoch positive.
                int firstWeekday = static_cast<int>(((first + 4) % 7 + 7) % 7);
                // The first matching weekday, then whole weeks. "M3.2.0" in 2024: 1 March is a
                // Friday (5), so 1 + 2 + 7 = 10 March.
                int dom = 1 + (d.c - firstWeekday + 7) % 7 + (d.b - 1) * 7;
                // Week 5 means the last such weekday. "M10.5.0" in 2024 first gives 34, which is
                // not in October, and becomes 27.
                while (dom > DaysInMonth(year, d.a))
                    dom -= 7;
                day = first + dom - 1;
                break;
            }
        }
        return day * 86400 + d.time;
    }

    int OffsetAt(int64_t utc) const {
        if (!hasDst) return stdOffset;
        int64_t year = CivilFromDays(FloorDiv(utc + stdOffset, 86400)).year;
        // The start is written in standard time and the end in daylight time, so each is taken to
        // UTC with the offset in force just before it. For "EST5EDT" with changes at 02:00 that is
        // 07:00 and 06:00 UTC.
        int64_t startUtc = LocalAt(start, year) - stdOffset;
        int64_t endUtc = LocalAt(end, year) - dstOffset;
        // South of the equator daylight time runs over the new year, so the start falls after the
        // end; daylight time is then everything outside the stretch from end to start.
        bool dst = startUtc < endUtc ? (utc >= startUtc && utc < endUtc) : !(utc >= endUtc && utc < startUtc);
        return dst ? dstOffset : stdOffset;
    }
};

// Reads the text once from left to right with the cursor m_i. A method that fails may already have
// moved the cursor, and nothing goes back: Parse gives up on the whole text.
class RuleParser {
public:
    explicit RuleParser(std::string_view s) : m_s(s) {}

    std::optional<Rule> Parse() {
        Rule r;
        if (!Name()) return std::nullopt;
        auto standard = Offset(24);
        if (!standard) return std::nullopt;
        // The text counts hours west of UTC as positive, the reverse of the offsets kept here:
        // "EST5" becomes -18000.
        r.stdOffset = -*standard;
        if (Done()) return r;
        if (!Name()) return std::nullopt;
        r.hasDst = true;
        // Daylight time without an offset of its own is one hour ahead of standard time.
        r.dstOffset = r.stdOffset + 3600;
        if (!Done() && Peek() != ',') {
            auto dst = Offset(24);
            if (!dst) return std::nullopt;
            r.dstOffset = -*dst;
        }
        if (Done()) {
            // No dates given: the rule most systems assume (second Sunday of March to first of November).
            r.start = {Rule::Date::MonthWeekDay, 3, 2, 0, 7200};
            r.end = {Rule::Date::MonthWeekDay, 11, 1, 0, 7200};
            return r;
        }
        if (!Eat(',') || !DateRule(r.start) || !Eat(',') || !DateRule(r.end) || !Done()) return std::nullopt;
        return r;
    }

private:
    bool Done() const { return m_i >= m_s.size(); }
    // The '\0' at the end matches no digit, letter or expected sign, so the other methods need no
    // length check of their own.
    char Peek() const { return Done() ? '\0' : m_s[m_i]; }
    bool Eat(char c) {
        if (Peek() != c) return false;
        ++m_i;
        return true;
    }

    bool Name() {
        // The bracketed form allows digits and signs in a name, as in "<+03>-3". Names are checked
        // and passed over, not kept.
        if (Eat('<')) {
            size_t close = m_s.find('>', m_i);
            if (close == std::string_view::npos || close == m_i) return false;
            m_i = close + 1;
            return true;
        }
        size_t start = m_i;
        while (!Done() && std::isalpha(static_cast<unsigned char>(Peek())))
            ++m_i;
        return m_i - start >= 3;
    }

    std::optional<int> Number(int max) {
        if (!std::isdigit(static_cast<unsigned char>(Peek()))) return std::nullopt;
        int v = 0;
        while (std::isdigit(static_cast<unsigned char>(Peek()))) {
            v = v * 10 + (m_s[m_i++] - '0');
            // Tested after each digit, so a long run of digits stops before it can overflow the
            // int.
            if (v > max) return std::nullopt;
        }
        return v;
    }

    // [+-]h[:mm[:ss]] in seconds; hours up to maxHours.
    std::optional<int> Offset(int maxHours) {
        int sign = 1;
        if (Eat('-'))
            sign = -1;
        else
            Eat('+');
        auto h = Number(maxHours);
        if (!h) return std::nullopt;
        int secs = *h * 3600;
        if (Eat(':')) {
            auto m = Number(59);
            if (!m) return std::nullopt;
            secs += *m * 60;
            if (Eat(':')) {
                auto s = Number(59);
                if (!s) return std::nullopt;
                secs += *s;
            }
        }
        return sign * secs;
    }

    bool DateRule(Rule::Date& d) {
        if (Eat('J')) {
            auto n = Number(365);
            if (!n || *n < 1) return false;
            d.kind = Rule::Date::JulianNoLeap;
            d.a = *n;
        } else if (Eat('M')) {
            auto m = Number(12);
            if (!m || *m < 1 || !Eat('.')) return false;
            auto w = Number(5);
            if (!w || *w < 1 || !Eat('.')) return false;
            auto wd = Number(6);
            if (!wd) return false;
            d = {Rule::Date::MonthWeekDay, *m, *w, *wd, 7200};
        } else {
            auto n = Number(365);
            if (!n) return false;
            d.kind = Rule::Date::ZeroBased;
            d.a = *n;
        }
        d.time = 7200;
        if (Eat('/')) {
            // The time may lie outside the day: "/-1" is 23:00 the day before and "/26" is 02:00
            // the day after. LocalAt simply adds it to the day.
            auto t = Offset(167);
            if (!t) return false;
            d.time = *t;
        }
        return true;
    }

    std::string_view m_s;
    size_t m_i = 0;
};

// times and offsetAfter run in parallel and have the same length. With neither times nor a rule,
// the zone has one fixed offset, initialOffset.
struct Zone {
    std::string name;
    std::vector<int64_t> times;    // transition moments, ascending
    std::vector<int> offsetAfter;  // offset in effect from each transition on
    int initialOffset = 0;         // before the first transition
    std::optional<Rule> rule;      // after the last transition

    int OffsetAt(int64_t utc) const {
        if (times.empty()) return rule ? rule->OffsetAt(utc) : initialOffset;
        if (utc < times.front()) return initialOffset;
        if (utc >= times.back() && rule) return rule->OffsetAt(utc);
        // Finds the first transition later than utc; the one before it is in effect. With times
        // {100, 200}, utc 100 gives index 0, so the new offset already holds at the moment of
        // change. The test against the front keeps the index from going below 0.
        auto it = std::upper_bound(times.begin(), times.end(), utc);
        return offsetAfter[static_cast<size_t>(it - times.begin()) - 1];
    }
};

std::shared_ptr<const Zone> FixedZone(std::string name, int offset) {
    auto z = std::make_shared<Zone>();
    z->name = std::move(name);
    z->initialOffset = offset;
    return z;
}

// "UTC", "UTC+8", "UTC+08:00", "UTC-05:30"; nullopt when the text is not of that shape.
std::optional<int> ParseFixedOffset(std::string_view name) {
    if (name.substr(0, 3) != "UTC") return std::nullopt;
    std::string_view rest = name.substr(3);
    if (rest.empty()) return 0;
    // Text that is not an offset at all returns nullopt and is later tried as a zone file; from
    // here on a malformed offset throws instead.
    if (rest[0] != '+' && rest[0] != '-') return std::nullopt;
    int sign = rest[0] == '-' ? -1 : 1;
    rest.remove_prefix(1);
    auto digits = [](std::string_view s) {
        return !s.empty() && s.size() <= 2 &&
               std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    size_t colon = rest.find(':');
    std::string_view hh = rest.substr(0, colon),
                     mm = colon == std::string_view::npos ? "0" : rest.substr(colon + 1);
    if (!digits(hh) || !digits(mm)) throw ArgumentError("Bad time zone offset '" + std::string(name) + "'");
    int h = std::stoi(std::string(hh)), m = std::stoi(std::string(mm));
    if (h > 23 || m > 59) throw ArgumentError("Bad time zone offset '" + std::string(name) + "'");
    // Here plus means east: "UTC-05:30" gives -(5 * 3600 + 30 * 60) = -19800.
    return sign * (h * 3600 + m * 60);
}

// Reads big-endian numbers from a byte buffer and throws at its end. It keeps references, so the
// data and the path must outlive it. m_i stays at or below the size, which keeps the subtractions
// from wrapping.
class Reader {
public:
    Reader(const std::vector<uint8_t>& data, const std::string& path) : m_d(data), m_path(path) {}
    void Need(size_t n) const {
        if (m_d.size() - m_i < n) Bad();
    }
    [[noreturn]] void Bad() const { throw FormatError("Time zone file '" + m_path + "' is damaged"); }
    uint32_t U32() {
        Need(4);
        uint32_t v = uint32_t(m_d[m_i]) << 24 | uint32_t(m_d[m_i + 1]) << 16 | uint32_t(m_d[m_i + 2]) << 8 |
                     m_d[m_i + 3];
        m_i += 4;
        return v;
    }
    int64_t I64() {
        uint64_t hi = U32();
        return static_cast<int64_t>(hi << 32 | U32());
    }
    uint8_t U8() {
        Need(1);
        return m_d[m_i++];
    }
    void Skip(uint64_t n) {
        // Compares with what is left instead of adding to m_i, so a huge count from a damaged file
        // cannot wrap round.
        if (n > m_d.size() - m_i) Bad();
        m_i += static_cast<size_t>(n);
    }
    size_t Pos() const { return m_i; }

private:
    const std::vector<uint8_t>& m_d;
    const std::string& m_path;
    size_t m_i = 0;
};

// Reads a zone file (TZif, versions 1 to 4; leap-second records are skipped).
std::shared_ptr<const Zone> ReadZoneFile(const std::string& path, std::string name) {
    std::vector<uint8_t> data = files::ReadAllBytes(path);
    Reader r(data, path);
    auto header = [&](uint32_t counts[6]) {
        // The header is 4 bytes of magic, 1 of version, 15 unused and six counts of 4 bytes, 44 in
        // all.
        r.Need(44);
        if (r.U8() != 'T' || r.U8() != 'Z' || r.U8() != 'i' || r.U8() != 'f') r.Bad();
        uint8_t version = r.U8();
        r.Skip(15);
        for (int i = 0; i < 6; ++i)
            counts[i] = r.U32();
        return version;
    };
    // The order of the counts in the header, used to index c.
    enum { IsUt, IsStd, Leap, Time, Type, Char };
    uint32_t c[6];
    uint8_t version = header(c);
    int timeSize = 4;
    // The version is a character, and version 1 has a zero byte there. In the block skipped, a
    // transition takes 4 + 1 bytes, a type 6 and a leap second 4 + 4.
    if (version >= '2') {
        // Skip the 32-bit block to the 64-bit one that follows it.
        r.Skip(uint64_t(c[Time]) * 5 + uint64_t(c[Type]) * 6 + c[Char] + uint64_t(c[Leap]) * 8 + c[IsStd] +
               c[IsUt]);
        header(c);
        timeSize = 8;
    }
    // A transition names its type in one byte, hence at most 256. The number of transitions is
    // held to the file's size before the vectors are sized by it, so a damaged count does not ask
    // for gigabytes.
    if (c[Type] == 0 || c[Type] > 256 || c[Time] > data.size()) r.Bad();
    auto z = std::make_shared<Zone>();
    z->name = std::move(name);
    z->times.resize(c[Time]);
    for (auto& t : z->times)
        t = timeSize == 8 ? r.I64() : static_cast<int32_t>(r.U32());
    std::vector<uint8_t> idx(c[Time]);
    for (auto& i : idx) {
        i = r.U8();
        if (i >= c[Type]) r.Bad();
    }
    std::vector<int> offsets(c[Type]);
    for (auto& o : offsets) {
        o = static_cast<int32_t>(r.U32());
        if (o < -25 * 3600 || o > 26 * 3600) r.Bad();
        r.Skip(2);  // is-DST flag, abbreviation index
    }
    // The binary search in Zone::OffsetAt needs ascending times.
    if (!std::is_sorted(z->times.begin(), z->times.end())) r.Bad();
    for (uint8_t i : idx)
        z->offsetAfter.push_back(offsets[i]);
    // The first type applies before the first transition.
    z->initialOffset = offsets[0];
    r.Skip(c[Char] + uint64_t(c[Leap]) * (timeSize + 4) + c[IsStd] + c[IsUt]);
    // Behind the 64-bit data comes the rule text between two newlines. An empty text means no
    // rule; one without its closing newline runs into the end of the data, and Reader throws.
    if (timeSize == 8 && r.Pos() < data.size()) {
        if (r.U8() != '\n') r.Bad();
        std::string footer;
        for (;;) {
            uint8_t ch = r.U8();
            if (ch == '\n') break;
            footer += static_cast<char>(ch);
        }
        if (!footer.empty()) {
            z->rule = RuleParser(footer).Parse();
            if (!z->rule) r.Bad();
        }
    }
    return z;
}

std::shared_ptr<const Zone> LoadZone(std::string_view name) {
    if (name.empty()) throw ArgumentError("The time zone name is empty");
    // Tried first, so "UTC" and offsets from it need no zone file.
    if (auto fixed = ParseFixedOffset(name)) return FixedZone(std::string(name), *fixed);
    std::string path = files::JoinInside(kZoneFolder, name);
    if (!files::FileExists(path)) throw NotFound("Unknown time zone '" + std::string(name) + "'");
    return ReadZoneFile(path, std::string(name));
}

std::shared_ptr<const Zone> SystemZone() {
    // TZ comes first, then /etc/localtime, then plain UTC; an Error from one source is swallowed
    // and the next is tried.
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        std::string_view name(tz);
        if (name.front() == ':') name.remove_prefix(1);
        try {
            return LoadZone(name);
        } catch (const Error&) {
        }
    }
    try {
        const std::string local = "/etc/localtime";
        std::string name = "localtime";
        std::error_code ec;
        // The link is followed to learn the zone's name: a target of Europe/Paris under the zone
        // folder gives "Europe/Paris", while a plain copy stays "localtime". Both paths are made
        // canonical so that they compare alike, and the '/' test keeps out folders whose names
        // merely begin the same.
        auto target = std::filesystem::canonical(local, ec);
        std::string folder = files::CanonicalPath(kZoneFolder);
        if (!ec) {
            std::string t = target.string();
            if (t.size() > folder.size() && t.compare(0, folder.size(), folder) == 0 &&
                t[folder.size()] == '/')
                name = t.substr(folder.size() + 1);
        }
        return ReadZoneFile(local, name);
    } catch (const Error&) {
    }
    return FixedZone("UTC", 0);
}

struct State {
    std::mutex mutex;
    std::shared_ptr<const Zone> zone;
};

State& S() {
    static State s;
    return s;
}

std::shared_ptr<const Zone> CurrentZone() {
    State& s = S();
    // Held while the system zone is read, so threads arriving at first use wait for one load.
    std::lock_guard lock(s.mutex);
    if (!s.zone) s.zone = SystemZone();
    return s.zone;
}

// Fixed time in system-clock ticks since the epoch, or kSystem when the real clock runs.
constexpr TimePoint::rep kSystem = std::numeric_limits<TimePoint::rep>::min();
// One atomic serves as both switch and value, so a reader cannot see one without the other.
std::atomic<TimePoint::rep> g_fixed{kSystem};

}  // namespace

TimePoint UtcNow() {
    TimePoint::rep fixed = g_fixed.load(std::memory_order_acquire);
    if (fixed != kSystem) return TimePoint(TimePoint::duration(fixed));
    return std::chrono::system_clock::now();
}

double UnixSeconds() {
    return std::chrono::duration<double>(UtcNow().time_since_epoch()).count();
}

int64_t EpochMilliseconds() {
    // Rounds down, so half a millisecond before the epoch is -1, not 0.
    return std::chrono::floor<std::chrono::milliseconds>(UtcNow().time_since_epoch()).count();
}

void SetForTest(TimePoint t) {
    TimePoint::rep v = t.time_since_epoch().count();
    // The lowest value is taken as the sign for the real clock, so a time equal to it is moved by
    // one tick.
    if (v == kSystem) ++v;
    g_fixed.store(v, std::memory_order_release);
}

void Advance(std::chrono::system_clock::duration by) {
    TimePoint::rep cur = g_fixed.load(std::memory_order_acquire);
    do {
        // A failed exchange reloads cur, so the test runs again in case UseSystemClock came in
        // between.
        if (cur == kSystem) throw InvalidOperation("The clock is not fixed; call SetForTest first");
    } while (!g_fixed.compare_exchange_weak(cur, cur + by.count(), std::memory_order_acq_rel));
}

void UseSystemClock() {
    g_fixed.store(kSystem, std::memory_order_release);
}

std::string TimeZone() {
    return CurrentZone()->name;
}

void TimeZone(std::string_view name) {
    // A name that cannot be loaded throws here, before the current zone has been touched.
    auto zone = LoadZone(name);  // outside the lock: a file read
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.zone = std::move(zone);
}

LocalTime ToLocal(int64_t epochSeconds) {
    if (epochSeconds > kLimit || epochSeconds < -kLimit)
        throw ArgumentError("Epoch seconds out of range: " + std::to_string(epochSeconds));
    int offset = CurrentZone()->OffsetAt(epochSeconds);
    int64_t local = epochSeconds + offset;
    // Rounding down keeps secs within 0 to 86399 before the epoch too. Second -1 at offset 0 is
    // day -1 with 86399 seconds: 1969-12-31 23:59:59, weekday 3 (Wednesday), yearday 365.
    int64_t days = FloorDiv(local, 86400);
    int64_t secs = local - days * 86400;
    Civil c = CivilFromDays(days);
    LocalTime t;
    t.year = static_cast<int>(c.year);
    t.month = c.month;
    t.day = c.day;
    t.hour = static_cast<int>(secs / 3600);
    t.minute = static_cast<int>(secs / 60 % 60);
    t.second = static_cast<int>(secs % 60);
    t.millisecond = 0;
    t.weekday = static_cast<int>(((days + 4) % 7 + 7) % 7);
    t.yearday = static_cast<int>(days - DaysFromCivil(c.year, 1, 1) + 1);
    t.utcOffsetSeconds = offset;
    return t;
}

LocalTime ToLocal(TimePoint tp) {
    auto since = tp.time_since_epoch();
    // Rounded down so that the remainder is not negative: a quarter second before the epoch is
    // second -1 and 750 ms.
    auto secs = std::chrono::floor<std::chrono::seconds>(since);
    LocalTime t = ToLocal(static_cast<int64_t>(secs.count()));
    t.millisecond = static_cast<int>(std::chrono::floor<std::chrono::milliseconds>(since - secs).count());
    return t;
}

LocalTime LocalNow() {
    return ToLocal(UtcNow());
}

int64_t FromLocal(const LocalTime& l) {
    // Months outside 1 to 12 carry into the year: month 14 of 2023 is February 2024, and month 0
    // is December of the year before. Days, hours, minutes and seconds are just added up, so day 0
    // is the last day of the month before.
    int64_t month0 = static_cast<int64_t>(l.month) - 1;
    int64_t year = l.year + FloorDiv(month0, 12);
    int64_t month = month0 - FloorDiv(month0, 12) * 12 + 1;
    int64_t days = DaysFromCivil(year, month, 1) + (static_cast<int64_t>(l.day) - 1);
    int64_t local = days * 86400 + int64_t(l.hour) * 3600 + int64_t(l.minute) * 60 + l.second;
    if (local > kLimit || local < -kLimit) throw ArgumentError("Local time out of range");
    auto zone = CurrentZone();
    // The offsets in effect a day either side cover every change (none is longer than a day or closer
    // to the next); a candidate is right when the moment it gives has that very offset.
    int before = zone->OffsetAt(local - 86400), after = zone->OffsetAt(local + 86400);
    int64_t best = 0;
    bool found = false;
    for (int off : {before, after}) {
        int64_t utc = local - off;
        // When clocks go back, a local time happens twice and both candidates fit; the earlier
        // moment wins, which is the one before the change.
        if (zone->OffsetAt(utc) == off && (!found || utc < best)) {
            best = utc;
            found = true;
        }
    }
    // When clocks go forward, the skipped times fit neither offset. The old offset is then used:
    // 02:30 in a gap from 02:00 to 03:00 comes out as 03:30 in the new time.
    return found ? best : local - before;
}

}  // namespace engine::clock
