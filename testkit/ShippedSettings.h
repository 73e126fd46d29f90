#pragma once
// The settings file the application package ships (app/config/secrets.ini, docs/formats.md, "Secrets file"),
// for the tests that check the shipped keys, salts and tokens: they read the values here instead of copying
// them, so that a changed value changes no test (tools/tests/SecretsScanTest.cpp fails on a copy). The
// framework's own tests read the same file through VAvivozozo::Secrets; this reader serves the tests below
// the framework and the scan. It reads the lines of the section [Secrets] as the INI reader does for this
// file: "name=value" split at the first "=", the name trimmed, the value as it stands; ";" starts a comment.
// Header-only: GH_SOURCE_DIR is the including test's.
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testkit {

inline std::string ShippedSettingsFile() {
    return std::string(GH_SOURCE_DIR) + "/app/config/secrets.ini";
}

// Every setting of the file by name.
inline std::map<std::string, std::string, std::less<>> ShippedSettings() {
    std::ifstream in(ShippedSettingsFile());
    if (!in) throw std::runtime_error("cannot read " + ShippedSettingsFile());
    auto trim = [](std::string_view s) {
        const size_t first = s.find_first_not_of(" \t\r");
        if (first == std::string_view::npos) return std::string_view();
        return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
    };
    std::map<std::string, std::string, std::less<>> out;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string_view text = trim(line);
        if (text.empty() || text.front() == ';') continue;
        if (text.front() == '[') {
            inSection = trim(text.substr(1, text.find(']') - 1)) == "Secrets";
            continue;
        }
        const size_t eq = line.find('=');
        if (!inSection || eq == std::string::npos || eq == 0) continue;
        out[std::string(trim(std::string_view(line).substr(0, eq)))] = line.substr(eq + 1);
    }
    return out;
}

// One setting's value; std::runtime_error naming it when the file has none.
inline std::string ShippedSetting(std::string_view name) {
    const auto settings = ShippedSettings();
    const auto it = settings.find(name);
    if (it == settings.end()) throw std::runtime_error("the shipped settings have no " + std::string(name));
    return it->second;
}

}  // namespace testkit
