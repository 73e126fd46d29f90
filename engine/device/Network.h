#pragma once
// Facts of the machine's network: IP address texts, the network interfaces and their addresses, and whether
// the system supports IPv6. Every fact can be set by a test (an override replaces the system's answer until
// it is cleared). Thread-safe.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::net {

struct IpAddress {
    enum class Family { V4, V6 };

    Family family = Family::V4;
    std::array<uint8_t, 16> bytes{};  // network order; an IPv4 address uses the first 4

    // Dotted-quad IPv4 ("192.0.2.1", four decimal parts 0-255 without leading zeros) or IPv6 text in any of
    // its standard forms ("2001:db8::1", "::ffff:192.0.2.1"); nothing else (no white space, no brackets, no
    // zone suffix such as "%eth0").
    static std::optional<IpAddress> Parse(std::string_view text);
    static IpAddress V4(std::array<uint8_t, 4> b);
    static IpAddress V6(std::array<uint8_t, 16> b);

    // The address's bytes in network order: 4 for IPv4, 16 for IPv6.
    std::span<const uint8_t> Bytes() const { return {bytes.data(), family == Family::V4 ? 4u : 16u}; }
    // The standard text ("192.0.2.1", "2001:db8::1").
    std::string ToString() const;

    bool operator==(const IpAddress&) const = default;
};

// The same parse, as bytes.
std::optional<std::array<uint8_t, 4>> ParseIPv4(std::string_view text);
std::optional<std::array<uint8_t, 16>> ParseIPv6(std::string_view text);

struct NetworkInterface {
    std::string name;         // "eth0", "lo"
    std::string description;  // Linux has none apart from the name: the name
    std::vector<uint8_t>
        hardwareAddress;               // as the system reports it (6 zero bytes for loopback); empty if none
    std::vector<IpAddress> addresses;  // unicast addresses, IPv4 and IPv6, in system order
    uint32_t index = 0;
    bool up = false;
    bool loopback = false;

    bool operator==(const NetworkInterface&) const = default;
};

// The interfaces in system order (by interface index), or the override.
std::vector<NetworkInterface> Interfaces();
// Whether an IPv6 socket can be made, or the override.
bool SupportsIPv6();

// Test seams: a value replaces the system's answer, an empty optional gives it back.
void OverrideInterfaces(std::optional<std::vector<NetworkInterface>> interfaces);
void OverrideSupportsIPv6(std::optional<bool> supported);

}  // namespace engine::net
