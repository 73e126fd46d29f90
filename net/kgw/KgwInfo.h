#pragma once
// KVPublic::KGW::KgwInfo: the host's result of a token request (never serialised): whether it succeeded, the
// token, the answer's bsid and port, and the game servers in answer order (KgwServerInfo, Delay 0).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace KVPublic::KGW {

struct KgwServerInfo {
    KgwServerInfo() = default;
    KgwServerInfo(std::string ip, int32_t port, int32_t udpPort, int32_t isReal, float delay)
        : Ip(std::move(ip)), Port(port), UdpPort(udpPort), IsReal(isReal), Delay(delay) {}

    std::string Ip;
    int32_t Port = 0;
    int32_t UdpPort = 0;
    int32_t IsReal = 0;
    float Delay = 0;

    bool operator==(const KgwServerInfo&) const = default;
};

class KgwInfo {
public:
    KgwInfo() = default;
    KgwInfo(bool success, std::string token, int32_t bsID, int32_t port,
            std::vector<KgwServerInfo> serverInfo)
        : Success(success),
          Token(std::move(token)),
          BsID(bsID),
          Port(port),
          ServerInfo(std::move(serverInfo)) {}

    bool Success = false;
    std::string Token;
    int32_t BsID = 0;
    int32_t Port = 0;
    std::vector<KgwServerInfo> ServerInfo;
};

}  // namespace KVPublic::KGW
