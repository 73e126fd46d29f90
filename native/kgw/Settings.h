#pragma once
// kgw::Settings: what the library reads of its settings file (the INI document that the request parameter's
// "conf" member names). Every value is data: two addresses, used only when they are http:// or https://, and
// three time-outs. The file's layout is written down in docs/formats.md, "Access gateway library (kgw)".
#include <optional>
#include <string>

namespace kgw {

struct Settings {
    std::string tokenUrl;  // "" when absent or not http(s)
    int tokenTimeoutMs = 5000;
    std::string resultUrl;  // "" when absent or not http(s)
    int roundTimeoutMs = 1000;

    // Reads the file; nullopt when it is missing or unreadable.
    static std::optional<Settings> Load(const std::string& path);
    // Whether an address is one the library may contact: "http://" or "https://" followed by something.
    static bool IsWebAddress(const std::string& url);
};

}  // namespace kgw
