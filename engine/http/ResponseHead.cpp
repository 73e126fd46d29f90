/*
 * Builds up a response head from its lines and answers from it where a redirect leads. Feed must
 * get the lines in the order received, since a status line clears all that came before; the other
 * methods only read what it has gathered.
 */
#include "engine/http/ResponseHead.h"

#include <string_view>

#include "engine/http/HttpShared.h"
#include "engine/text/Text.h"

namespace engine::http::detail {

namespace {

// Header values and the reason lose the blanks HTTP allows around them.
std::string_view TrimBlanks(std::string_view s) {
    return text::Trim(s, " \t");
}

}  // namespace

bool ResponseHead::Feed(const char* data, std::size_t n) {
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    // "HTTP/1.1 404 Not Found" gives code 404 and reason "Not Found"; "HTTP/2 200" leaves the
    // reason empty. The digits add up from the 0 that the reset put in code.
    if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
        *this = ResponseHead{};
        std::size_t sp = line.find(' ');
        if (sp != std::string_view::npos) {
            std::size_t i = sp + 1;
            while (i < line.size() && line[i] >= '0' && line[i] <= '9')
                code = code * 10 + (line[i++] - '0');
            if (i < line.size()) reason = std::string(TrimBlanks(line.substr(i)));
        }
        return false;
    }
    if (line.empty()) return !(code >= 100 && code < 200);
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view name = line.substr(0, colon);
    std::string value(TrimBlanks(line.substr(colon + 1)));
    // Names match in any case, and a header sent twice keeps its last value.
    if (text::EqualsIgnoreCase(name, "Location")) {
        location = std::move(value);
    } else if (text::EqualsIgnoreCase(name, "Last-Modified")) {
        lastModified = std::move(value);
    } else if (text::EqualsIgnoreCase(name, "Content-Range")) {
        contentRange = std::move(value);
    }
    return false;
}

std::string ResponseHead::StatusText() const {
    std::string s = "HTTP " + std::to_string(code);
    if (!reason.empty()) s += " " + reason;
    return s;
}

std::optional<std::string> ResponseHead::RedirectTarget(const std::string& answeredBy) const {
    if (!IsRedirectStatus(code) || !location) return std::nullopt;
    return ResolveLocation(answeredBy, *location);
}

}  // namespace engine::http::detail
