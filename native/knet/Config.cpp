/*
 * Keeps the process-wide settings and diagnostics hooks and turns INI text into setting changes.
 * ApplyIni splits the text into lines and passes each recognised key to SetConfig, which also
 * serves KNet_SetConfig, so both routes share its value checks. Settings and hooks live in
 * function-local statics handed out by reference, so a change made through Configured() or
 * CurrentHooks() is seen by later callers.
 */
#include "native/knet/Config.h"

#include <charconv>

namespace knet {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

Settings& Configured() {
    static Settings settings;
    return settings;
}

void ResetSettings() {
    Configured() = Settings{};
}

bool SetConfig(int32_t type, uint32_t value) {
    Settings& s = Configured();
    switch (type) {
        case kSendQueueKey:
            // A zero queue limit is refused and the old one stays, while the time-outs below
            // accept 0 as "never".
            if (value == 0) return false;
            s.sendQueueLimit = value;
            return true;
        case kReceiveQueueKey:
            if (value == 0) return false;
            s.receiveQueueLimit = value;
            return true;
        case kConnectTimeoutKey:
            s.connectTimeoutMs = value;
            return true;
        case kPingIntervalKey:
            s.pingIntervalMs = value;
            return true;
        case kSilenceTimeoutKey:
            s.silenceTimeoutMs = value;
            return true;
        case kCompressKey:
        case kCryptoKey:
            return value == 0;  // neither compression nor encryption is built: only "off" is taken
        case kNoDelayKey:
            s.noDelay = value != 0;
            return true;
        default:
            return false;
    }
}

int ApplyIni(std::string_view text) {
    int taken = 0;
    bool inKnet = false;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        // The npos case needs its own branch: npos + 1 wraps to 0, so substr would return the
        // whole text again and the loop would not end.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            // "[ KNet ]" matches, since the name is trimmed and compared without case. A header
            // without ']' ends the section.
            inKnet = close != std::string_view::npos && EqualsNoCase(Trim(line.substr(1, close - 1)), "knet");
            continue;
        }
        size_t eq = line.find('=');
        if (!inKnet || eq == std::string_view::npos) continue;
        std::string_view key = Trim(line.substr(0, eq));
        std::string_view value = Trim(line.substr(eq + 1));
        uint32_t v = 0;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        // The whole value must be consumed: "10s" stops at 's', "-1" does not parse as unsigned,
        // and 4294967296 is out of range. Each leaves its setting alone.
        if (ec != std::errc() || p != value.data() + value.size()) continue;
        int32_t type = EqualsNoCase(key, "connect_timeout_ms")   ? kConnectTimeoutKey
                       : EqualsNoCase(key, "ping_interval_ms")   ? kPingIntervalKey
                       : EqualsNoCase(key, "silence_timeout_ms") ? kSilenceTimeoutKey
                       : EqualsNoCase(key, "nodelay")            ? kNoDelayKey
                                                                 : -1;
        if (type >= 0 && SetConfig(type, v)) ++taken;
    }
    return taken;
}

Hooks& CurrentHooks() {
    static Hooks hooks;
    return hooks;
}

void Diagnose(const std::string& text) {
    Hooks& h = CurrentHooks();
    // One hook gets the text, not both: print is used only while log is unset.
    if (h.log)
        h.log("knet", text.c_str());
    else if (h.print)
        h.print(text.c_str());
}

}  // namespace knet
