#pragma once
// KVPublic::KGW::KgwDelayInfo: the host's result of a speed test (never serialised): the fastest server and
// its delay in milliseconds. The constructor takes Delay third, unlike KgwServerInfo's.
#include <cstdint>
#include <string>
#include <utility>

namespace KVPublic::KGW {

class KgwDelayInfo {
public:
    KgwDelayInfo() = default;
    KgwDelayInfo(std::string ip, int32_t port, int32_t delay, int32_t udpPort, int32_t isReal)
        : Ip(std::move(ip)), Port(port), Delay(delay), UdpPort(udpPort), IsReal(isReal) {}

    std::string Ip;
    int32_t Port = 0;
    int32_t Delay = 0;
    int32_t UdpPort = 0;
    int32_t IsReal = 0;
};

}  // namespace KVPublic::KGW
