/*
 * Turns address text into bytes and back, lists the machine's interfaces and probes for IPv6.
 * Interfaces and SupportsIPv6 first look in one process-wide set of overrides under its mutex, and
 * ask the system only when nothing is set there. Neither caches the system's answer, so each call
 * sees the current state.
 */
#include "engine/device/Network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace engine::net {
namespace {

struct Overrides {
    std::mutex mutex;
    // A set but empty list is an override too: it means a machine with no interfaces.
    std::optional<std::vector<NetworkInterface>> interfaces;
    std::optional<bool> ipv6;
};

Overrides& O() {
    static Overrides o;
    return o;
}

// inet_pton wants a terminated text; one with a NUL inside is no address.
bool Terminated(std::string_view text, std::string& out) {
    if (text.find('\0') != std::string_view::npos) return false;
    out.assign(text);
    return true;
}

// getifaddrs gives one entry per address, so entries are merged by name: eth0 listed as AF_PACKET,
// AF_INET and AF_INET6 becomes one interface with a hardware address and two IP addresses. A
// failed call gives an empty list.
std::vector<NetworkInterface> SystemInterfaces() {
    std::vector<NetworkInterface> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    auto find = [&](const char* name) -> NetworkInterface& {
        for (auto& i : out) {
            if (i.name == name) return i;
        }
        // Growing the vector may move its elements, so a reference from find holds only until the
        // next call to it; the loop takes a fresh one for each entry.
        NetworkInterface& i = out.emplace_back();
        i.name = name;
        i.description = name;
        i.index = ::if_nametoindex(name);
        return i;
    };
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        NetworkInterface& i = find(a->ifa_name);
        i.up = (a->ifa_flags & IFF_UP) != 0;
        i.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        // An entry without an address still counts for its name and flags.
        if (!a->ifa_addr) continue;
        switch (a->ifa_addr->sa_family) {
            case AF_PACKET: {
                const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
                // The reported length may exceed the array in sockaddr_ll, so the copy stops at
                // the array's end.
                size_t n = std::min<size_t>(ll->sll_halen, sizeof ll->sll_addr);
                i.hardwareAddress.assign(ll->sll_addr, ll->sll_addr + n);
                if (ll->sll_ifindex > 0) i.index = static_cast<uint32_t>(ll->sll_ifindex);
                break;
            }
            case AF_INET: {
                const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
                std::array<uint8_t, 4> b;
                std::memcpy(b.data(), &in->sin_addr, 4);
                i.addresses.push_back(IpAddress::V4(b));
                break;
            }
            case AF_INET6: {
                const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
                std::array<uint8_t, 16> b;
                std::memcpy(b.data(), &in6->sin6_addr, 16);
                i.addresses.push_back(IpAddress::V6(b));
                break;
            }
            default:
                break;
        }
    }
    ::freeifaddrs(list);
    // Stable, so interfaces with equal indexes keep the system's order; one whose index lookup
    // failed has 0 and comes first.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    return out;
}

}  // namespace

std::optional<std::array<uint8_t, 4>> ParseIPv4(std::string_view text) {
    std::string t;
    std::array<uint8_t, 4> b;
    if (!Terminated(text, t) || ::inet_pton(AF_INET, t.c_str(), b.data()) != 1) return std::nullopt;
    return b;
}

std::optional<std::array<uint8_t, 16>> ParseIPv6(std::string_view text) {
    std::string t;
    std::array<uint8_t, 16> b;
    if (!Terminated(text, t) || ::inet_pton(AF_INET6, t.c_str(), b.data()) != 1) return std::nullopt;
    return b;
}

std::optional<IpAddress> IpAddress::Parse(std::string_view text) {
    if (auto v4 = ParseIPv4(text)) return V4(*v4);
    if (auto v6 = ParseIPv6(text)) return V6(*v6);
    return std::nullopt;
}

// Bytes 4 to 15 stay zero, which the defaulted comparison over all 16 relies on.
IpAddress IpAddress::V4(std::array<uint8_t, 4> b) {
    IpAddress a;
    a.family = Family::V4;
    std::copy(b.begin(), b.end(), a.bytes.begin());
    return a;
}

IpAddress IpAddress::V6(std::array<uint8_t, 16> b) {
    IpAddress a;
    a.family = Family::V6;
    a.bytes = b;
    return a;
}

std::string IpAddress::ToString() const {
    char buf[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(family == Family::V4 ? AF_INET : AF_INET6, bytes.data(), buf, sizeof buf);
    return buf;
}

std::vector<NetworkInterface> Interfaces() {
    {
        Overrides& o = O();
        std::lock_guard lock(o.mutex);
        if (o.interfaces) return *o.interfaces;
    }
    return SystemInterfaces();
}

bool SupportsIPv6() {
    {
        Overrides& o = O();
        std::lock_guard lock(o.mutex);
        if (o.ipv6) return *o.ipv6;
    }
    // Making a datagram socket sends nothing, so true says the kernel offers IPv6, not that a
    // route exists. Any failure, even running out of descriptors, reads as no support.
    int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void OverrideInterfaces(std::optional<std::vector<NetworkInterface>> interfaces) {
    Overrides& o = O();
    std::lock_guard lock(o.mutex);
    o.interfaces = std::move(interfaces);
}

void OverrideSupportsIPv6(std::optional<bool> supported) {
    Overrides& o = O();
    std::lock_guard lock(o.mutex);
    o.ipv6 = supported;
}

}  // namespace engine::net
