#pragma once
// The head of one HTTP response as libcurl hands it over, line by line: the status and the few headers the
// http layer acts on. Shared by the request driver and HttpStream; internal to engine/http.
#include <cstddef>
#include <optional>
#include <string>

namespace engine::http::detail {

struct ResponseHead {
    long code = 0;
    std::string reason;
    std::optional<std::string> location;
    std::optional<std::string> lastModified;
    std::optional<std::string> contentRange;

    // Takes one header line. Returns true when the line ends a final (not 1xx) head; a new status line starts
    // the head over, so the heads of interim responses leave nothing behind.
    bool Feed(const char* data, std::size_t n);

    // "HTTP <code> <reason>", without the reason when none came.
    std::string StatusText() const;

    // Where a redirect leads, resolved against the address that answered: only for a redirect status with a
    // usable Location, none otherwise (such a response is final).
    std::optional<std::string> RedirectTarget(const std::string& answeredBy) const;
};

}  // namespace engine::http::detail
