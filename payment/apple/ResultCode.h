#pragma once
// KVPublic::Purchasing::Apple::ResultCode: the Apple store binding's result codes
// (CodeType::AppleResultCode). CODE_RESTORE_ERROR and CODE_ERROR_GET_UNKNOWN are part of the enumeration and
// produced by nothing.
#include <cstdint>

#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing::Apple {

enum class ResultCode : int32_t {
    CODE_QUREY_ERROR = 1001,            // the details query failed; also a failed restore
    CODE_PRODUCT_ERROR = 2001,          // the purchase failed in the store
    CODE_PRODUCT_NOTFOUND = 2002,       // no product has the game id
    CODE_RESTORE_ERROR = 3001,          //
    CODE_ERROR_GETORDER_FAILED = 4001,  // the server refused the order
    CODE_ERROR_GET_UNKNOWN = 5999,      //
};

inline TypedCode ToTypedCode(ResultCode code) {
    return {CodeType::AppleResultCode, static_cast<int32_t>(code)};
}

}  // namespace KVPublic::Purchasing::Apple
