#pragma once
// KVPublic::Purchasing::WxPay::NativeResult: the JSON record of a Java answer (docs/formats.md, "WeChat Pay
// answers"): `code`, a Code value or another number, and `msg`, a text. Read with the engine's record mapper:
// missing members keep their defaults, others are ignored, a member of the wrong kind makes the answer
// unreadable. Whether "code" was present at all is the reader's to check (MessageMono): an answer without it
// is no payment result.
#include <cstdint>
#include <string>
#include <tuple>

#include "engine/text/Json.h"

namespace KVPublic::Purchasing::WxPay {

struct NativeResult {
    int32_t code = 0;
    std::string msg;
    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("code", &NativeResult::code), Field("msg", &NativeResult::msg)};
    }
};

}  // namespace KVPublic::Purchasing::WxPay
