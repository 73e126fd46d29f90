/*
 * Tests the parsing and printing of IP addresses, the listing of network interfaces, and the
 * overrides that replace what the system reports. The listing is compared with the system's own
 * index list, so it depends on the machine and needs a loopback interface there. Overrides are
 * shared by the process and have to be removed again before other tests ask for the real
 * interfaces.
 */
#include <gtest/gtest.h>
#include <net/if.h>

#include "engine/device/Network.h"

namespace net = engine::net;
using net::IpAddress;

namespace {

// Copies the bytes into a vector that can be compared with the expected list. Begin and end come
// from two separate Bytes() calls, so both must view the storage of the address itself.
std::vector<uint8_t> Bytes(const IpAddress& a) {
    return {a.Bytes().begin(), a.Bytes().end()};
}

TEST(Network, ParsesAddressTextsToNetworkOrderBytes) {
    struct Case {
        std::string text;
        IpAddress::Family family;
        std::vector<uint8_t> bytes;
        std::string canonical;
    } cases[] = {
        {"192.0.2.1", IpAddress::Family::V4, {192, 0, 2, 1}, "192.0.2.1"},
        {"0.0.0.0", IpAddress::Family::V4, {0, 0, 0, 0}, "0.0.0.0"},
        {"255.255.255.255", IpAddress::Family::V4, {255, 255, 255, 255}, "255.255.255.255"},
        {"::1", IpAddress::Family::V6, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "::1"},
        {"::", IpAddress::Family::V6, std::vector<uint8_t>(16, 0), "::"},
        {"2001:DB8:0:0:0:0:0:1",
         IpAddress::Family::V6,
         {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
         "2001:db8::1"},
        {"::ffff:192.0.2.1",
         IpAddress::Family::V6,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 0, 2, 1},
         "::ffff:192.0.2.1"},
        {"fe80::1:2",
         IpAddress::Family::V6,
         {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2},
         "fe80::1:2"},
    };
    for (const auto& c : cases) {
        auto a = IpAddress::Parse(c.text);
        ASSERT_TRUE(a.has_value()) << c.text;
        EXPECT_EQ(a->family, c.family) << c.text;
        EXPECT_EQ(Bytes(*a), c.bytes) << c.text;
        EXPECT_EQ(a->ToString(), c.canonical) << c.text;
        // The printed form must parse back to an equal address, even when it differs from the
        // input, as with the shortened 2001:db8::1.
        EXPECT_EQ(IpAddress::Parse(a->ToString()), a) << c.text;
        EXPECT_EQ(net::ParseIPv4(c.text).has_value(), c.family == IpAddress::Family::V4) << c.text;
        EXPECT_EQ(net::ParseIPv6(c.text).has_value(), c.family == IpAddress::Family::V6) << c.text;
    }
}

// Beyond malformed numbers, this refuses leading zeros, spaces, prefix lengths, brackets and zone
// suffixes. The last text has a NUL as its eighth character: a parser that stopped at the NUL
// would wrongly accept it, so the full length has to be checked.
TEST(Network, RefusesTextsThatAreNoAddress) {
    for (std::string text : std::vector<std::string>{
             "", "256.1.1.1", "1.2.3", "1.2.3.4.5", "01.2.3.4", " 1.2.3.4", "1.2.3.4 ", "a.b.c.d", "1.2.3.-4",
             "1.2.3.4/24", "2001:db8:::1", "1:2:3:4:5:6:7:8:9", "12345::", "[::1]", "fe80::1%eth0", "::g",
             "localhost", std::string("1.2.3.4\0", 8)}) {
        EXPECT_FALSE(IpAddress::Parse(text).has_value()) << text;
    }
}

TEST(Network, SystemInterfacesInIndexOrderWithLoopback) {
    std::vector<net::NetworkInterface> list = net::Interfaces();
    // The same interfaces, in the same order, as the system's index list.
    std::vector<std::pair<uint32_t, std::string>> expected;
    if (struct if_nameindex* names = if_nameindex()) {
        // An entry with index 0 marks the end of the system's array.
        for (auto* n = names; n->if_index != 0; ++n)
            expected.emplace_back(n->if_index, n->if_name);
        if_freenameindex(names);
    }
    // Pairs sort by index first, which is the order Interfaces() has to deliver; its own result is
    // left unsorted so that a wrong order shows.
    std::sort(expected.begin(), expected.end());
    std::vector<std::pair<uint32_t, std::string>> got;
    for (const auto& i : list)
        got.emplace_back(i.index, i.name);
    EXPECT_EQ(got, expected);

    auto lo = std::find_if(list.begin(), list.end(), [](const auto& i) { return i.loopback; });
    ASSERT_NE(lo, list.end());
    EXPECT_EQ(lo->description, lo->name);
    for (const auto& a : lo->addresses) {
        if (a.family == IpAddress::Family::V4) {
            EXPECT_EQ(a.bytes[0], 127) << a.ToString();
        }
    }
}

TEST(Network, OverridesReplaceTheSystemsAnswers) {
    std::vector<net::NetworkInterface> ipv6Only = {
        {"lo", "lo", {0, 0, 0, 0, 0, 0}, {*IpAddress::Parse("::1")}, 1, true, true},
        {"en0", "en0", {0x02, 0x42, 0xac, 0x11, 0, 2}, {*IpAddress::Parse("2001:db8::5")}, 2, true, false},
    };
    net::OverrideInterfaces(ipv6Only);
    // Set apart from the interface list: IPv6 is reported as unsupported although the interfaces
    // above carry IPv6 addresses.
    net::OverrideSupportsIPv6(false);
    EXPECT_EQ(net::Interfaces(), ipv6Only);
    EXPECT_FALSE(net::SupportsIPv6());
    // An empty list is an override too and means no interfaces, whereas nullopt below takes the
    // override away and brings the system's answer back.
    net::OverrideInterfaces(std::vector<net::NetworkInterface>{});
    EXPECT_TRUE(net::Interfaces().empty());

    net::OverrideInterfaces(std::nullopt);
    net::OverrideSupportsIPv6(std::nullopt);
    EXPECT_FALSE(net::Interfaces().empty());
}

}  // namespace
