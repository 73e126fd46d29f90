#include "payment/public/WebChannel.h"

#include "engine/text/Text.h"

namespace KVPublic::Purchasing::Public {

namespace {

bool HasBlankOrControl(std::string_view url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return true;
    return false;
}

// The scheme in lower case and the authority (between "://" and the first "/", "?" or "#"); false without
// "://".
bool Split(std::string_view url, std::string& scheme, std::string_view& authority) {
    const size_t p = url.find("://");
    if (p == std::string_view::npos || p == 0) return false;
    scheme = engine::text::AsciiLower(url.substr(0, p));
    authority = url.substr(p + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    return true;
}

// The host of an authority without its port ("[::1]" keeps its brackets).
std::string_view HostPart(std::string_view authority) {
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        return close == std::string_view::npos ? authority : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

}  // namespace

std::string WebChannel::ErrorText(const engine::WebRequest& request) {
    return IsTimeout(request.Error()) ? std::string("timeout") : request.Error();
}

bool WebChannel::IsTimeout(std::string_view error) {
    // The engine's texts: "timed out after N s at <address>" (the whole request), "cannot connect to
    // <address>: timed out after N ms" and "no data for N ms from <address> (stalled)".
    return error.starts_with("timed out after ") ||
           (error.starts_with("cannot connect to ") && error.find(": timed out after ") != error.npos) ||
           (error.starts_with("no data for ") && error.ends_with(" (stalled)"));
}

bool WebChannel::SafeBase(std::string_view url, bool httpOnLoopback) {
    std::string scheme;
    std::string_view authority;
    if (HasBlankOrControl(url) || !Split(url, scheme, authority)) return false;
    if (authority.empty() || authority.find('@') != std::string_view::npos) return false;
    if (scheme == "https") return true;
    if (scheme != "http" || !httpOnLoopback) return false;
    const std::string host = engine::text::AsciiLower(HostPart(authority));
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

bool WebChannel::AllowedLink(std::string_view url, const std::vector<std::string>& hosts) {
    std::string scheme;
    std::string_view authority;
    if (HasBlankOrControl(url) || !Split(url, scheme, authority) || scheme != "https") return false;
    const std::string host = engine::text::AsciiLower(authority);
    for (const std::string& allowed : hosts)
        if (host == allowed) return true;
    return false;
}

std::vector<std::string> WebChannel::HostList(std::string_view setting) {
    std::vector<std::string> hosts;
    for (const std::string& entry : engine::text::SplitText(setting, ',', engine::text::Split::SkipEmpty)) {
        std::string_view s = entry;
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
            s.remove_suffix(1);
        if (!s.empty()) hosts.push_back(engine::text::AsciiLower(s));
    }
    return hosts;
}

}  // namespace KVPublic::Purchasing::Public
