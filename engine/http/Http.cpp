/*
 * Holds the address, redirect, option and error-text helpers that HTTP transfers are built from,
 * and hands the per-frame pumping to the request driver. SetHopOptions prepares a single hop and
 * stops libcurl from following redirects itself. ResolveLocation makes a Location absolute, and
 * RedirectRefusal, through RedirectAllowed, decides whether the next hop may go there. Failure
 * texts that name an address pass it through Redacted first.
 */
#include "engine/http/Http.h"

#include <cstring>
#include <mutex>

#include "engine/Errors.h"
#include "engine/Player.h"
#include "engine/http/HttpShared.h"
#include "engine/http/RequestDriver.h"
#include "engine/text/Text.h"

namespace engine::http {

// ---------------------------------------------------------------------------------------------------------------
// The public rules and the main thread's pump

bool RedirectAllowed(std::string_view from, std::string_view to) {
    std::string target = detail::SchemeOf(to);
    if (target != "http" && target != "https") return false;
    return !(detail::SchemeOf(from) == "https" && target == "http");
}

void Pump() {
    detail::RequestDriver::Instance().Pump();
}

void Install() {
    // Web requests finish here, on the main thread, before anything else of the frame runs.
    AddStandingSystem("http", SystemPhase::BeforeUpdate, SystemOrder::kHttp, [] { Pump(); });
}

std::size_t InFlight() {
    return detail::RequestDriver::Instance().InFlight();
}

// ---------------------------------------------------------------------------------------------------------------
// What the request driver and HttpStream share

namespace detail {

using std::chrono::milliseconds;

void GlobalInit() {
    // Concurrent first callers wait here until one has finished. When the initialisation throws,
    // the flag stays unset and the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw IoError("libcurl could not be initialised");
    });
}

std::string SchemeOf(std::string_view url) {
    std::size_t p = url.find("://");
    if (p == std::string_view::npos || p == 0) return {};
    std::string scheme;
    for (std::size_t i = 0; i < p; ++i) {
        char c = url[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
        scheme += text::AsciiLower(c);
    }
    return scheme;
}

std::string HostOf(std::string_view url) {
    std::size_t p = url.find("://");
    if (p == std::string_view::npos) return {};
    std::string_view rest = url.substr(p + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    std::size_t at = rest.rfind('@');
    if (at != std::string_view::npos) rest = rest.substr(at + 1);
    return text::AsciiLower(rest);
}

std::string Redacted(std::string_view url) {
    std::string_view s = url.substr(0, url.find_first_of("?#"));
    std::size_t p = s.find("://");
    if (p == std::string_view::npos) return std::string(s);
    std::size_t hostStart = p + 3;
    std::size_t hostEnd = s.find('/', hostStart);
    std::string_view authority =
        s.substr(hostStart, hostEnd == std::string_view::npos ? s.npos : hostEnd - hostStart);
    std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos) return std::string(s);
    return std::string(s.substr(0, hostStart)) + std::string(s.substr(hostStart + at + 1));
}

std::string SendableUrl(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (char ch : url) {
        // The unsigned value matters where char is signed: a byte of 0x80 or above would be
        // negative and index kHex out of range. The UTF-8 bytes C3 A9 become "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

// Other 3xx codes, 304 among them, are not redirects here.
bool IsRedirectStatus(long code) {
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

std::optional<std::string> ResolveLocation(const std::string& base, const std::string& location) {
    CURLU* u = curl_url();
    if (!u) return std::nullopt;
    std::optional<std::string> out;
    char* text = nullptr;
    if (curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(u, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) ==
            CURLUE_OK &&
        curl_url_get(u, CURLUPART_URL, &text, 0) == CURLUE_OK) {
        out = text;
    }
    // The text belongs to libcurl's allocator and was copied above; it is still null here when a
    // step failed, which curl_free accepts.
    curl_free(text);
    curl_url_cleanup(u);
    return out;
}

std::string RedirectRefusal(int redirects, std::string_view origin, std::string_view from,
                            std::string_view to) {
    // The count is of redirects already followed: with a limit of 5, a count of 4 lets the fifth
    // through and a count of 5 refuses the sixth.
    if (redirects >= kMaxRedirects)
        return "too many redirects (more than " + std::to_string(kMaxRedirects) + ") from " +
               Redacted(origin);
    if (!RedirectAllowed(from, to))
        return "redirect from " + Redacted(from) + " to " + Redacted(to) + " refused";
    return {};
}

void SetHopOptions(CURL* e, char* errbuf, milliseconds connect, const std::string& url, long bufferSize,
                   const HopCallbacks& callbacks) {
    // Keeps libcurl from using signals for time-outs, which would not suit transfers on worker
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // libcurl keeps this pointer, so the buffer must live as long as the handle uses it.
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // followed by this layer, under its own rules
    curl_easy_setopt(e, CURLOPT_PROXY, "");           // never through a proxy from the environment
    // Peer checks the certificate chain; host value 2 also requires the certificate to match the
    // host name.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Trust the system bundle file alone: libcurl then keeps the parsed store in its multi handle instead of
    // reading the certificates again for every connection (tens of milliseconds each).
    curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect.count()));
    const std::string sendable = SendableUrl(url);  // libcurl copies it
    curl_easy_setopt(e, CURLOPT_URL, sendable.c_str());
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, bufferSize);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, callbacks.header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, callbacks.data);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, callbacks.body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, callbacks.data);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, callbacks.connected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, callbacks.data);
}

// Zero is refused as well, since libcurl reads a connect time-out of 0 as its own default, not as
// none.
void CheckPositive(milliseconds value, const char* what) {
    if (value.count() <= 0) throw ArgumentError(std::string(what) + " must be positive");
}

std::string SystemError(int err) {
    return std::strerror(err);
}

// The buffer may be null or empty; an empty one means libcurl wrote no detail, so it has to be
// cleared before each transfer or an older message would show up. Trailing line ends are trimmed
// so the text can be embedded.
std::string CurlText(CURLcode rc, const char* errbuf) {
    if (errbuf && errbuf[0]) {
        std::string s(errbuf);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        return s;
    }
    return curl_easy_strerror(rc);
}

std::string StallText(milliseconds stall, std::string_view url) {
    return "no data for " + std::to_string(stall.count()) + " ms from " + Redacted(url) + " (stalled)";
}

std::string BodyTooLargeText(std::uint64_t cap, std::string_view url) {
    return "body larger than " + std::to_string(cap) + " bytes from " + Redacted(url);
}

std::string ConnectTimeoutText(milliseconds connect, std::string_view url) {
    return "cannot connect to " + Redacted(url) + ": timed out after " + std::to_string(connect.count()) +
           " ms";
}

}  // namespace detail

}  // namespace engine::http
