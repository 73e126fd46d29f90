#pragma once
// KVPublic::IPHelper: the device's own address as the login's account message sends it. The walk goes over
// every network interface in system order and each of its unicast addresses in order; for IPv4 every address
// of that family whose text is not "127.0.0.1" becomes the result (the text of an IPv4 address is always the
// dotted form of four decimal numbers), for IPv6 every address of that family, so the last qualifying one
// wins. The interface list comes from engine::net, whose
// override lets tests set it.
#include <cstdint>
#include <optional>
#include <string>

namespace KVPublic {

class IPHelper {
public:
    enum class ADDRESSFAM : int32_t { IPv4 = 0, IPv6 = 1 };

    // The last qualifying address's text, "" when there is none; none for IPv6 on a system without it.
    static std::optional<std::string> GetIPAddress(ADDRESSFAM family);
};

}  // namespace KVPublic
