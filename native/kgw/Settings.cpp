/*
 * Turns an INI file into a Settings value. Load reads the entries through Text, which treats a
 * missing section, key or value as empty, then clears addresses that IsWebAddress refuses and lets
 * Millis put defaults in place of bad time-outs. Such an entry does not make Load fail; a missing
 * or unreadable file does.
 */
#include "native/kgw/Settings.h"

#include <charconv>
#include <exception>

#include "framework/sdk/IniFile.h"

namespace kgw {
namespace {

std::string Trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string Text(const KVPublic::IniFile& ini, const char* section, const char* key) {
    const KVPublic::IniSection* s = ini.TryGetSection(section);
    if (!s) return "";
    auto v = s->TryGetValue(key);
    return v && v->Value ? Trimmed(*v->Value) : "";
}

// A positive decimal number of milliseconds, or the fallback.
int Millis(const KVPublic::IniFile& ini, const char* section, const char* key, int fallback) {
    std::string t = Text(ini, section, key);
    int v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be one number above 0 that fits an int: "10s", "0" and "3000000000" all
    // give the fallback.
    if (t.empty() || ec != std::errc{} || end != t.data() + t.size() || v <= 0) return fallback;
    return v;
}

}  // namespace

bool Settings::IsWebAddress(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        std::string_view s(scheme);
        if (url.size() > s.size() && url.compare(0, s.size(), s) == 0) return true;
    }
    return false;
}

std::optional<Settings> Settings::Load(const std::string& path) {
    if (path.empty() || !engine::files::FileExists(path)) return std::nullopt;
    KVPublic::IniFile ini;
    try {
        ini.Load(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    Settings s;
    s.tokenUrl = Text(ini, "token", "url");
    if (!IsWebAddress(s.tokenUrl)) s.tokenUrl.clear();
    s.tokenTimeoutMs = Millis(ini, "token", "timeout_ms", 5000);
    s.resultUrl = Text(ini, "result", "url");
    if (!IsWebAddress(s.resultUrl)) s.resultUrl.clear();
    s.roundTimeoutMs = Millis(ini, "delay", "round_timeout_ms", 1000);
    return s;
}

}  // namespace kgw
