#pragma once
// kgw::Log: the library's own log file, "<dir>/kgw.log", appended one line at a time from any thread. Level 0
// writes nothing, 1 errors, 2 and above progress lines too. Callers never pass a token or an answer body.
#include <string>
#include <string_view>

namespace kgw {

class Log {
public:
    static void Configure(const std::string& dir, int level);
    static void Error(std::string_view line);
    static void Progress(std::string_view line);
};

}  // namespace kgw
