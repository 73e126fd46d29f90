#pragma once
// KVPublic::Purchasing::BigPay::HttpResult: the link-shortening service's JSON answer (docs/formats.md,
// "Web-pay link"): `code` 1 on success and `shorturl`. Read with the engine's record mapper: missing members
// keep their defaults, others are ignored, a member of the wrong kind makes the answer unreadable.
#include <cstdint>
#include <string>
#include <tuple>

#include "engine/text/Json.h"

namespace KVPublic::Purchasing::BigPay {

struct HttpResult {
    int32_t code = 0;
    std::string shorturl;
    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("code", &HttpResult::code), Field("shorturl", &HttpResult::shorturl)};
    }
};

}  // namespace KVPublic::Purchasing::BigPay
