#pragma once
// Utilities the platform services share: the MD5 digest that signs the attribution requests, the routine
// that POSTs an analytics body, and the epoch-second conversions of the weekly app-list gate.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Routine.h"
#include "engine/device/Clock.h"

namespace KVPublic::GamePlatform {

class PlatformUtil {
public:
    // Selects the second studio network's inner endpoints; nothing sets it.
    static inline bool IsTolvik = false;

    // The MD5 digest of the UTF-8 bytes of content, as 32 lower-case hexadecimal digits.
    static std::string GetMD5(std::string_view content);

    // A routine for a component to run: POSTs postData (raw UTF-8, "Content-Type: application/json") to url
    // with a total time-out of timeOut real seconds, keeps no answer body, and writes through KVPublic::Log
    // the warning "GetPostHttpResponse <url>error=<error>" on a network error, "GetPostHttpResponse
    // <url>responseCode=<code>" on any code but 200, nothing on 200. The request is sent inside StartRoutine
    // and disposed when the routine ends, also when it is stopped early (which aborts it).
    static engine::Routine GetPostHttpResponse(std::string url, std::string postData, int timeOut);

    // The local date and time of an epoch second count, in the device's current zone.
    static engine::clock::LocalTime TimeFromGreenwich(int64_t seconds);
    // The local date and time dtIn minus the local date and time of 1970-01-01 00:00:00 UTC, in whole
    // seconds: the Unix time for a zone whose offset has not changed since 1970, otherwise shifted by the
    // change. Returned as the low 32 bits of the count (the count itself before 2038); a reader that takes
    // them back as unsigned (TimeFromStored) stays right until 2106.
    static int32_t TimeToGreenwich(const engine::clock::LocalTime& dtIn);
    // The count a stored TimeToGreenwich value stands for.
    static int64_t TimeFromStored(int32_t stored) { return static_cast<uint32_t>(stored); }
    // The seconds of a local date and time counted as if it were UTC (fields below seconds ignored): two
    // such counts subtract as wall-clock times.
    static int64_t WallSeconds(const engine::clock::LocalTime& t);
};

}  // namespace KVPublic::GamePlatform
