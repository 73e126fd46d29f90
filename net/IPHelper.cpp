#include "net/IPHelper.h"

#include <regex>

#include "engine/device/Network.h"

namespace KVPublic {

std::optional<std::string> IPHelper::GetIPAddress(ADDRESSFAM family) {
    using engine::net::IpAddress;
    if (family == ADDRESSFAM::IPv6 && !engine::net::SupportsIPv6()) return std::nullopt;
    static const std::regex kDotted(R"(^\d{1,3}.\d{1,3}.\d{1,3}.\d{1,3}$)");
    std::string result;
    for (const engine::net::NetworkInterface& item : engine::net::Interfaces()) {
        for (const IpAddress& address : item.addresses) {
            const std::string text = address.ToString();
            if (family == ADDRESSFAM::IPv4) {
                if (address.family == IpAddress::Family::V4 && text != "127.0.0.1" &&
                    std::regex_match(text, kDotted))
                    result = text;
            } else if (address.family == IpAddress::Family::V6) {
                result = text;
            }
        }
    }
    return result;
}

}  // namespace KVPublic
