#pragma once
// KVPublic::Purchasing::SzfPay::HttpResult: the card web interface's JSON answer (docs/formats.md,
// "Prepaid-card request"): `code` 0 when it took the request, and `msg`, the card payment service's result
// code as decimal text (when `code` is 0). Read with the engine's record mapper: missing members keep their
// defaults, others are ignored, a member of the wrong kind makes the answer unreadable.
#include <cstdint>
#include <string>
#include <tuple>

#include "engine/text/Json.h"

namespace KVPublic::Purchasing::SzfPay {

struct HttpResult {
    int32_t code = 0;
    std::string msg;
    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("code", &HttpResult::code), Field("msg", &HttpResult::msg)};
    }
};

}  // namespace KVPublic::Purchasing::SzfPay
