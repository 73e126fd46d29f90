/*
 * Converts error codes from Java messages into the channel's result codes and gives those codes a
 * printable name. MapJavaCode relies on ReadJavaCode to reject what is not an int32, so a
 * malformed code ends as the operation's unknown code instead of an error.
 */
#include "payment/googleplay/ResultCode.h"

#include <limits>

namespace KVPublic::Purchasing::GooglePlay {

bool ReadJavaCode(const engine::Json& code, int32_t& out) {
    // Unsigned values are checked first and as uint64_t: 18446744073709551615 converted to int64_t
    // would become -1 and pass for a valid Java code. `out` is left untouched whenever false is
    // returned.
    if (code.is_number_unsigned()) {
        const auto v = code.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    if (!code.is_number_integer()) return false;
    const auto v = code.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(v);
    return true;
}

ResultCode MapJavaCode(Operation op, const engine::Json& code) {
    struct Range {
        int32_t base, count;
    };
    // Indexed by the value of Operation, so the rows must stay in the order of that enumeration.
    static constexpr Range kRanges[] = {{1000, 3}, {2000, 4}, {3000, 3}, {4000, 8}};
    const Range r = kRanges[static_cast<int>(op)];
    int32_t java = 0;
    // For Buy, -3 gives 4000 + 3 = 4003, while -9 is outside the 8 known codes and gives 4999.
    // CODE_ERROR_BUY_CANCLED (4009) and the 41xx codes therefore cannot come from a Java code.
    if (ReadJavaCode(code, java) && java < 0 && java >= -r.count)
        return static_cast<ResultCode>(r.base - java);
    return static_cast<ResultCode>(r.base + 999);
}

std::string Name(ResultCode code) {
    switch (code) {
#define GP_NAME(n)      \
    case ResultCode::n: \
        return #n;
        GP_NAME(CODE_ERROR_INIT_REMOTE_EXCEPTION)
        GP_NAME(CODE_ERROR_INIT_V3_NOT_SUPPORT)
        GP_NAME(CODE_ERROR_INIT_CLIENT_NOT_SUPPORT)
        GP_NAME(CODE_ERROR_INIT_UNKNOWN)
        GP_NAME(CODE_ERROR_QUERY_INIT)
        GP_NAME(CODE_ERROR_QUERY_PARAMS)
        GP_NAME(CODE_ERROR_QUERY_TRY_LATER)
        GP_NAME(CODE_ERROR_QUERY_GP)
        GP_NAME(CODE_ERROR_QUERY_UNKNOWN)
        GP_NAME(CODE_ERROR_CONSUME_INIT)
        GP_NAME(CODE_ERROR_CONSUME_PARAMS)
        GP_NAME(CODE_ERROR_CONSUME_TRY_LATER)
        GP_NAME(CODE_ERROR_CONSUME_UNKNOWN)
        GP_NAME(CODE_ERROR_BUY_INIT)
        GP_NAME(CODE_ERROR_BUY_PARAMS)
        GP_NAME(CODE_ERROR_BUY_TRY_LATER)
        GP_NAME(CODE_ERROR_BUY_FAILED)
        GP_NAME(CODE_ERROR_BUY_UNCONSUME)
        GP_NAME(CODE_ERROR_BUY_PAYLOAD)
        GP_NAME(CODE_ERROR_BUY_STATE)
        GP_NAME(CODE_ERROR_BUY_REFUNDED)
        GP_NAME(CODE_ERROR_BUY_CANCLED)
        GP_NAME(CODE_ERROR_NO_CONSUME_PURCHASED)
        GP_NAME(CODE_ERROR_NOT_SUPPORT_SUBSCRIPTION)
        GP_NAME(CODE_ERROR_GETORDER_FAILED)
        GP_NAME(CODE_ERROR_BUY_UNKNOWN)
        GP_NAME(CODE_ERROR_GET_UNKNOWN)
#undef GP_NAME
    }
    // Reached by a value without a row above; a new enumerator needs its own row to be logged by
    // name.
    return std::to_string(static_cast<int32_t>(code));
}

}  // namespace KVPublic::Purchasing::GooglePlay
