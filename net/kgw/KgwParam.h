#pragma once
// KVPublic::KGW::KgwParam: the parameters of a token request and of a speed test, handed to the
// access-gateway library as JSON (KgwJson). `conf` names the library's settings file in the persistent data
// folder.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "engine/text/Json.h"

namespace KVPublic::KGW {

class KgwParam {
public:
    KgwParam();

    int32_t proid = 0;
    int32_t bsid = 0;
    int32_t port = 0;
    std::string cid;
    std::string client_use;
    std::string conf;  // <persistent data folder>/PubData/kgw/kgw.ini
    std::map<std::string, engine::Json> conf_data;
    int32_t echo_real = 1;
    int32_t switch_limit = 20;
    int32_t switch_open = 1;

    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("proid", &KgwParam::proid),
                          Field("bsid", &KgwParam::bsid),
                          Field("port", &KgwParam::port),
                          Field("cid", &KgwParam::cid),
                          Field("client_use", &KgwParam::client_use),
                          Field("conf", &KgwParam::conf),
                          Field("conf_data", &KgwParam::conf_data),
                          Field("echo_real", &KgwParam::echo_real),
                          Field("switch_limit", &KgwParam::switch_limit),
                          Field("switch_open", &KgwParam::switch_open)};
    }
};

}  // namespace KVPublic::KGW
