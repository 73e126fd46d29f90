#pragma once
// What the two transfer engines of engine/http (the request driver behind WebRequest, and HttpStream) share
// over libcurl: reading addresses, the redirect step, the options every transfer starts with and the texts of
// its failures. Implemented in Http.cpp beside the public rules (Http.h); nothing outside engine/http
// includes it.
#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::http::detail {

using Clock = std::chrono::steady_clock;

// Initialises libcurl once for the process; IoError when it cannot.
void GlobalInit();

// ---- addresses

// The scheme of an address in lower case ("http", "file", ...); "" when it has none.
std::string SchemeOf(std::string_view url);
// host[:port] of a network address, lower case, without user information.
std::string HostOf(std::string_view url);
// The address as error texts show it: without user information, query or fragment, which may carry secrets.
std::string Redacted(std::string_view url);
// The address as it goes on the wire: every byte the transport cannot carry as it stands (a blank, a control
// character, DEL, any byte of 0x80 or above) percent-encoded, upper-case hexadecimal; every other byte, "%",
// "?", "&", "=" and "#" included, unchanged. One rule for every request of the system.
std::string SendableUrl(std::string_view url);

// ---- redirects

bool IsRedirectStatus(long code);
// The absolute address a Location header names, resolved against the address that answered it.
std::optional<std::string> ResolveLocation(const std::string& base, const std::string& location);
// Why a transfer sent to `origin`, which has followed `redirects` redirects and is now at `from`, may not go
// on to `to` (too many redirects, or a target RedirectAllowed refuses); "" when it may.
std::string RedirectRefusal(int redirects, std::string_view origin, std::string_view from,
                            std::string_view to);

// ---- options

// What one hop of a transfer reports to its owner: the head line by line, the body, the moment it is
// connected; each callback gets `data`.
struct HopCallbacks {
    curl_write_callback header;
    curl_write_callback body;
    curl_prereq_callback connected;
    void* data;
};

// The options every hop starts with: no signals, http and https only, redirects left to this layer, no proxy
// from the environment, TLS peer and host verified against the system bundle, the connect time-out; then the
// hop's address, receive buffer size and callbacks.
void SetHopOptions(CURL* easy, char* errbuf, std::chrono::milliseconds connect, const std::string& url,
                   long bufferSize, const HopCallbacks& callbacks);
// ArgumentError "<what> must be positive" for a time-out of zero or less.
void CheckPositive(std::chrono::milliseconds value, const char* what);

// ---- failure texts

std::string SystemError(int err);
// libcurl's own message for a failed transfer, else the generic text of its code.
std::string CurlText(CURLcode rc, const char* errbuf);
std::string StallText(std::chrono::milliseconds stall, std::string_view url);
// A response body beyond the cap a request set.
std::string BodyTooLargeText(std::uint64_t cap, std::string_view url);
std::string ConnectTimeoutText(std::chrono::milliseconds connect, std::string_view url);

}  // namespace engine::http::detail
