#include "services/wordfilter/AmpPattern.h"

namespace KVPublic::WordsCheck {

AmpPattern::AmpPattern(std::u16string_view entry) {
    static constexpr std::u16string_view kOperators = u"\\^$.|?*+()[]{}";
    size_t start = 0;
    while (start <= entry.size()) {
        size_t amp = entry.find(u'&', start);
        size_t end = amp == std::u16string_view::npos ? entry.size() : amp;
        if (end > start) segments_.emplace_back(entry.substr(start, end - start));
        if (amp == std::u16string_view::npos) break;
        start = amp + 1;
    }
    hasOperators_ = entry.find_first_of(kOperators) != std::u16string_view::npos;
}

bool AmpPattern::SearchIn(std::u16string_view text) const {
    if (segments_.empty()) return false;
    // Line by line: the segments of one match stand on one line. Leftmost placement of each segment leaves
    // the most room for the next, so one pass per line decides.
    size_t lineStart = 0;
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find(u'\n', lineStart);
        if (lineEnd == std::u16string_view::npos) lineEnd = text.size();
        std::u16string_view line = text.substr(lineStart, lineEnd - lineStart);
        size_t from = 0;
        bool all = true;
        for (const auto& segment : segments_) {
            size_t at = line.find(segment, from);
            if (at == std::u16string_view::npos) {
                all = false;
                break;
            }
            from = at + segment.size();
        }
        if (all) return true;
        lineStart = lineEnd + 1;
    }
    return false;
}

}  // namespace KVPublic::WordsCheck
