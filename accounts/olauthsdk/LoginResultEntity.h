#pragma once
// KVPublic::OlAuthSdk::core::LoginResultEntity: the companion app's login answer, read from its JSON text
// with the engine's record mapper: {"resultType": integer, "mobileUser": text, "mobilePassword": text}, for
// example {"resultType":0,"mobileUser":"u1@mobile","mobilePassword":"p1"}. An absent member leaves its
// field empty (a resultType that is absent is kept apart from 0, so that it never reads as a success); a
// text member that is null stays none.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "engine/text/Json.h"

namespace KVPublic::OlAuthSdk::core {

struct LoginResultEntity {
    std::optional<int32_t> resultType;
    std::optional<std::string> mobileUser;
    std::optional<std::string> mobilePassword;

    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("resultType", &LoginResultEntity::resultType),
                          Field("mobileUser", &LoginResultEntity::mobileUser),
                          Field("mobilePassword", &LoginResultEntity::mobilePassword)};
    }
};

}  // namespace KVPublic::OlAuthSdk::core
