#pragma once
// KVPublic::Purchasing::BigPay::Code: the web-pay channel's result codes (32-bit). Succeed carries the short
// link; the three failures have prompt texts (RegisterErrorPrompt.h).
#include <cstdint>

#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing::BigPay {

enum class Code : int32_t {
    Succeed = 200,
    Error_Web = 100000,        // the service gave no short link (or one that is not allowed)
    Error_ParseJson = 100001,  // the answer is not readable
    Error_HttpError = 100002,  // network or HTTP failure, a time-out
};

// The code with its enumeration, as the payment's consumers take it.
inline TypedCode Typed(Code code) {
    return {CodeType::BigPayCode, static_cast<int32_t>(code)};
}

}  // namespace KVPublic::Purchasing::BigPay
