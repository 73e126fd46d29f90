#pragma once
// What the payment channels that call the maker's web services (the web-pay and the prepaid-card channels)
// share: the error text a finished request hands their callers, and the addresses they may talk to.
//
// ErrorText is the request's own error text, except that every time-out (the whole request's, the connect
// time-out and a stalled transfer, docs/engine.md "HTTP") is the one word "timeout". SafeBase checks a base
// address (scheme and host, a port and path allowed) that a setting gives: https always; plain http only when
// `httpOnLoopback` and the host is the loopback (127.0.0.1, localhost, [::1]); never with user information,
// blanks or control characters. AllowedLink checks an address that came from the network against an
// allow-list of hosts: https, a host on the list exactly (no port, no user information), no blank or control
// character anywhere.
#include <string>
#include <string_view>
#include <vector>

#include "engine/http/WebRequest.h"

namespace KVPublic::Purchasing::Public {

class WebChannel {
public:
    static std::string ErrorText(const engine::WebRequest& request);
    static bool IsTimeout(std::string_view error);

    static bool SafeBase(std::string_view url, bool httpOnLoopback);
    static bool AllowedLink(std::string_view url, const std::vector<std::string>& hosts);
    // The hosts of a setting's comma-separated list, trimmed and lower-cased, empty entries dropped.
    static std::vector<std::string> HostList(std::string_view setting);
};

}  // namespace KVPublic::Purchasing::Public
