// What the web channels share: time-outs told apart from other failures, the base addresses the settings may
// give, and the short links the network may hand back.
#include "payment/public/WebChannel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using KVPublic::Purchasing::Public::WebChannel;

// Runs WebChannel's text checks over tables of inputs: which error texts count as a time-out,
// which base addresses are accepted, and which links pass a host list. The checks are static and
// need neither a connection nor a fixture, and a failing row prints its input. The link test first
// builds its host list from a settings text and then uses it for each row.
TEST(WebChannelTest, EveryTimeOutOfTheEngineIsOneWordAndNothingElseIs) {
    struct Case {
        const char* error;
        bool timeout;
    };
    const Case cases[] = {
        {"timed out after 60 s at http://127.0.0.1:5/x", true},
        {"cannot connect to http://10.0.0.1/x: timed out after 30000 ms", true},
        {"no data for 30000 ms from https://a.test/x (stalled)", true},
        {"Connection refused", false},
        {"HTTP 500 Internal Server Error", false},
        {"cannot connect to http://10.0.0.1/x: Connection refused", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebChannel::IsTimeout(c.error), c.timeout) << c.error;
}

TEST(WebChannelTest, BaseAddressesAreHttpsOrPlainHttpOnlyOnTheLoopback) {
    struct Case {
        const char* url;
        // What SafeBase returns when its second argument is false and when it is true.
        bool strict, loopbackAllowed;
    };
    const Case cases[] = {
        {"https://pay.example.test", true, true},
        {"HTTPS://pay.example.test:8443/base", true, true},
        {"http://127.0.0.1:4321", false, true},
        {"http://localhost:80", false, true},
        {"http://[::1]:99", false, true},
        {"http://pay.example.test", false, false},
        {"http://127.0.0.1.evil.test", false, false},
        {"http://127.0.0.1@evil.test", false, false},
        {"https://user:pw@pay.example.test", false, false},
        {"https://", false, false},
        {"https://pay.example.test/a b", false, false},
        {"ftp://127.0.0.1", false, false},
        {"pay.example.test", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WebChannel::SafeBase(c.url, false), c.strict) << c.url;
        EXPECT_EQ(WebChannel::SafeBase(c.url, true), c.loopbackAllowed) << c.url;
    }
}

TEST(WebChannelTest, ALinkFromTheNetworkIsHttpsOnAnAllowedHostExactly) {
    // The list is split at commas, trimmed and put in lower case, and the empty entry between the
    // two commas is dropped.
    const std::vector<std::string> hosts = WebChannel::HostList(" s.example.test ,,Short.Example.Test");
    EXPECT_EQ(hosts, (std::vector<std::string>{"s.example.test", "short.example.test"}));
    struct Case {
        const char* url;
        bool allowed;
    };
    // The whole host must match, in any case of letters. A port is refused even on a listed host,
    // and a listed name in the path or before an "@" does not count.
    const Case cases[] = {
        {"https://s.example.test/abc", true},
        {"https://S.EXAMPLE.TEST/abc?x=1", true},
        {"https://short.example.test", true},
        {"http://s.example.test/abc", false},
        {"https://s.example.test.evil.test/abc", false},
        {"https://s.example.test@evil.test/abc", false},
        {"https://s.example.test:8443/abc", false},
        {"https://evil.test/s.example.test", false},
        {"javascript:alert(1)", false},
        {"https://s.example.test/a\nb", false},
        {"abc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebChannel::AllowedLink(c.url, hosts), c.allowed) << c.url;
    // An empty list allows no link at all.
    EXPECT_FALSE(WebChannel::AllowedLink("https://s.example.test/abc", {}));
}

}  // namespace
