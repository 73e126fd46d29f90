/*
 * Converts between raw control characters and backslash escapes, with one ReplaceAll pass over the
 * whole string per escape.
 */
#include "framework/sdk/i18n/Converter.h"

namespace KVPublic::I18N {
namespace {

// Every occurrence of `from` (not empty) replaced by `to`, scanning left to right without overlaps.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    size_t pos = text.find(from);
    if (pos == std::string_view::npos) return std::string(text);
    out.reserve(text.size() + (to.size() > from.size() ? 8 : 0));
    size_t start = 0;
    while (pos != std::string_view::npos) {
        out.append(text.substr(start, pos - start));
        out.append(to);
        // The search resumes behind the match in the source text, so inserted text is not scanned
        // again. An empty `from` would never advance.
        start = pos + from.size();
        pos = text.find(from, start);
    }
    out.append(text.substr(start));
    return out;
}

}  // namespace

std::string Converter::Process(std::string_view input) {
    // Backslashes go first; otherwise the backslash that the later passes insert for a line feed
    // or tab would itself be doubled.
    std::string s = ReplaceAll(input, "\\", "\\\\");
    s = ReplaceAll(s, "\n", "\\n");
    return ReplaceAll(s, "\t", "\\t");
}

std::string Converter::ReverseProcess(std::string_view input) {
    // All three patterns below begin with a backslash, so text without one needs no pass.
    if (input.find('\\') == std::string_view::npos) return std::string(input);
    std::string s = ReplaceAll(input, "\\\\", "\\");
    s = ReplaceAll(s, "\\n", "\n");
    return ReplaceAll(s, "\\t", "\t");
}

}  // namespace KVPublic::I18N
