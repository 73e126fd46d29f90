#pragma once
// KVPublic::KGW::KgwResultInfo: the connect report the gateway client hands to the library's HttpSend, as
// JSON (KgwJson); `server` holds one KgwResultServerInfo, the address texts of the server connected to.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/text/Json.h"

namespace KVPublic::KGW {

struct KgwResultServerInfo {
    std::vector<std::string> info;

    static auto Fields() { return std::tuple{engine::json::Field("info", &KgwResultServerInfo::info)}; }
};

struct KgwResultInfo {
    int32_t error_type = 0;
    int32_t proid = 0;
    int32_t bsid = 0;
    int32_t port = 0;
    std::string cid;
    int32_t uid = 0;
    std::string token;
    std::vector<KgwResultServerInfo> server;
    std::string platform;

    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("error_type", &KgwResultInfo::error_type),
                          Field("proid", &KgwResultInfo::proid),
                          Field("bsid", &KgwResultInfo::bsid),
                          Field("port", &KgwResultInfo::port),
                          Field("cid", &KgwResultInfo::cid),
                          Field("uid", &KgwResultInfo::uid),
                          Field("token", &KgwResultInfo::token),
                          Field("server", &KgwResultInfo::server),
                          Field("platform", &KgwResultInfo::platform)};
    }
};

}  // namespace KVPublic::KGW
