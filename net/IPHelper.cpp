/*
 * Condenses the engine's interface list into one address text and keeps two outcomes apart: no
 * value when IPv6 is unsupported, an empty text when nothing qualified.
 */
#include "net/IPHelper.h"

#include "engine/device/Network.h"

namespace KVPublic {

std::optional<std::string> IPHelper::GetIPAddress(ADDRESSFAM family) {
    using engine::net::IpAddress;
    if (family == ADDRESSFAM::IPv6 && !engine::net::SupportsIPv6()) return std::nullopt;
    std::string result;
    for (const engine::net::NetworkInterface& item : engine::net::Interfaces()) {
        for (const IpAddress& address : item.addresses) {
            // The exclusion applies to IPv4 alone, so a listed IPv6 loopback address can be the
            // result.
            if (family == ADDRESSFAM::IPv4
                    ? address.family == IpAddress::Family::V4 && address.ToString() != "127.0.0.1"
                    : address.family == IpAddress::Family::V6)
                result = address.ToString();
        }
    }
    return result;
}

}  // namespace KVPublic
