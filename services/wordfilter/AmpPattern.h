#pragma once
// KVPublic::WordsCheck::AmpPattern: a word-list entry with "&" wildcards ("a&b": an "a", later a "b" on the
// same line), compiled once when a checker builds its lists. The entry is split at every "&" into literal
// segments, which are searched in order, each after the end of the one before, with no line break (U+000A)
// between the first and the last; empty segments are passed over. Every other character of the entry is
// itself, never a pattern operator, and the search is linear in the text: an entry from a data file can
// neither fail to compile nor make a check run away.
#include <string>
#include <string_view>
#include <vector>

namespace KVPublic::WordsCheck {

class AmpPattern {
public:
    explicit AmpPattern(std::u16string_view entry);

    // False for an entry made only of "&", which would match every text.
    bool Usable() const { return !segments_.empty(); }
    // Whether the entry holds characters that are operators of regular expressions (they are matched as
    // text here).
    bool HasOperators() const { return hasOperators_; }
    bool SearchIn(std::u16string_view text) const;
    // The first unit of the first part: a text without it cannot match (Usable patterns only).
    char16_t FirstUnit() const { return segments_.front().front(); }

private:
    std::vector<std::u16string> segments_;
    bool hasOperators_ = false;
};

}  // namespace KVPublic::WordsCheck
