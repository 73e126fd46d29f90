#pragma once
// kgw::PostJson: one blocking HTTP POST of a JSON text (libcurl's easy interface, http and https only,
// certificates verified), run on the library's worker. The transfer ends early when `abort` becomes true.
#include <atomic>
#include <string>

namespace kgw {

struct HttpResult {
    int status = -1;   // the HTTP status, -1 for a transport failure, a time-out or an abort
    std::string body;  // the answer's body (empty on a transport failure)
};

HttpResult PostJson(const std::string& url, const std::string& body, int timeoutMs,
                    const std::atomic<bool>& abort);

}  // namespace kgw
