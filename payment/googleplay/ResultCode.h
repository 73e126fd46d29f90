#pragma once
// KVPublic::Purchasing::GooglePlay::ResultCode: the Google Play channel's result codes, and the rule that
// turns an error code of the Java billing class into one of them. A Java code -n with 1 <= n <= N becomes
// base + n; any other value (0, positive, below -N, missing or not an integer) becomes base + 999: init
// (base 1000, N 3), query (2000, 4), consume (3000, 3) and buy (4000, 8). Sku-detail errors are always
// CODE_ERROR_GET_UNKNOWN. Log lines write a code by its name (Name).
#include <cstdint>
#include <string>

#include "engine/text/Json.h"
#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing::GooglePlay {

enum class ResultCode : int32_t {
    CODE_ERROR_INIT_REMOTE_EXCEPTION = 1001,
    CODE_ERROR_INIT_V3_NOT_SUPPORT = 1002,
    CODE_ERROR_INIT_CLIENT_NOT_SUPPORT = 1003,
    CODE_ERROR_INIT_UNKNOWN = 1999,
    CODE_ERROR_QUERY_INIT = 2001,
    CODE_ERROR_QUERY_PARAMS = 2002,
    CODE_ERROR_QUERY_TRY_LATER = 2003,
    CODE_ERROR_QUERY_GP = 2004,
    CODE_ERROR_QUERY_UNKNOWN = 2999,
    CODE_ERROR_CONSUME_INIT = 3001,
    CODE_ERROR_CONSUME_PARAMS = 3002,
    CODE_ERROR_CONSUME_TRY_LATER = 3003,
    CODE_ERROR_CONSUME_UNKNOWN = 3999,
    CODE_ERROR_BUY_INIT = 4001,
    CODE_ERROR_BUY_PARAMS = 4002,
    CODE_ERROR_BUY_TRY_LATER = 4003,
    CODE_ERROR_BUY_FAILED = 4004,
    CODE_ERROR_BUY_UNCONSUME = 4005,
    CODE_ERROR_BUY_PAYLOAD = 4006,
    CODE_ERROR_BUY_STATE = 4007,
    CODE_ERROR_BUY_REFUNDED = 4008,
    CODE_ERROR_BUY_CANCLED = 4009,
    CODE_ERROR_NO_CONSUME_PURCHASED = 4101,
    CODE_ERROR_NOT_SUPPORT_SUBSCRIPTION = 4102,
    CODE_ERROR_GETORDER_FAILED = 4103,
    CODE_ERROR_BUY_UNKNOWN = 4999,
    CODE_ERROR_GET_UNKNOWN = 5999,
};

// The operations whose Java error codes are mapped.
enum class Operation { Init, Query, Consume, Buy };

// The result code of a Java error code of `op`; `code` is the message's "code" member as read (null when
// missing).
ResultCode MapJavaCode(Operation op, const engine::Json& code);
// Reads the Java code as an int32 into `out`; false when `code` is missing or not an integer of that range.
bool ReadJavaCode(const engine::Json& code, int32_t& out);

// The code's name ("CODE_ERROR_BUY_CANCLED"); the number as text for a value without a name.
std::string Name(ResultCode code);

// The code with its enumeration, as the payment's consumers take it.
inline TypedCode Typed(ResultCode code) {
    return {CodeType::GoogleResultCode, static_cast<int32_t>(code)};
}

}  // namespace KVPublic::Purchasing::GooglePlay
