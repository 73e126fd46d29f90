#pragma once
// KVPublic::KGW::KgwDelayInfoForJson: a speed-test answer, read by KgwJson. `s` holds the fastest server as
// "address,port,udpport" and then its delay in decimal; `s_type` is its real-server flag.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KVPublic::KGW {

struct KgwDelayInfoForJson {
    int32_t bsid = 0;
    std::string ip;
    std::string keep_params;
    std::string op;
    int32_t port = 0;
    std::optional<std::vector<std::string>> s;
    int32_t s_type = 0;
    std::string token;
};

}  // namespace KVPublic::KGW
