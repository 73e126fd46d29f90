#pragma once
// KVPublic::Purchasing::WxPay::Code: the WeChat Pay channel's result codes (32-bit), handed to the purchase
// callback as codes of CodeType::WxPayCode: the final codes the Java class answers (Succeed 0 only means the
// order is paid), the channel's own failure of an order reply that lacks a payment parameter (1001), and the
// notice that WeChat has been opened (10000), after which the final code follows. A number the Java class
// answers without a name here stays a plain number of this type. RegisterErrorPrompt.h registers the texts.
#include <cstdint>

#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing::WxPay {

enum class Code : int32_t {
    Succeed = 0,
    Error_SDKError = -1,
    Error_SDKCancel = -2,
    Error_VersionLower = 1,
    Error_Params = 2,
    Error_MissOrderInfo = 1001,
    OpenSDK = 10000,
};

// The code with its enumeration, as the payment's consumers take it; any number of the Java answer.
inline TypedCode Typed(Code code) {
    return {CodeType::WxPayCode, static_cast<int32_t>(code)};
}
inline TypedCode Typed(int32_t javaCode) {
    return {CodeType::WxPayCode, javaCode};
}

}  // namespace KVPublic::Purchasing::WxPay
