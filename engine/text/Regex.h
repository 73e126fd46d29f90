#pragma once
// Regular expressions over ICU, on UTF-8 texts, with every position and length counted in UTF-16 code units
// (a character outside the BMP counts 2), as the system's scripts count them.
//
// The syntax is ICU's (close to Perl's): \d and \w are Unicode classes ([0-9] stays ASCII), "$" matches at
// the end and also before a line break that ends the text, matching is case-sensitive and unanchored unless a
// flag or the pattern says otherwise. Ill-formed UTF-8 in a pattern or a text reads as U+FFFD.
//
// A pattern that does not compile is an ArgumentError naming the pattern, ICU's reason and the offset;
// TryCompile is the non-throwing form. A match that runs away (deep backtracking) stops with an engine::Error
// instead of hanging or crashing: ICU's backtrack stack is bounded and each match has a work limit of about
// half a second.
//
// A Regex is immutable once compiled; copies share the compiled pattern and may be used from several threads.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

enum class RegexFlags : unsigned {
    None = 0,
    IgnoreCase = 1,  // Unicode simple case folding
    DotAll = 2,      // "." also matches line breaks
    Multiline = 4,   // "^" and "$" also match at every line break
    UnixLines = 8,   // only "\n" is a line break: "$" matches at the end and before a final "\n", never
                     // before "\r\n", "\r" or U+2028 (and "." stops at "\n" alone)
};
constexpr RegexFlags operator|(RegexFlags a, RegexFlags b) {
    return static_cast<RegexFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

struct RegexGroup {
    bool matched = false;  // an optional group that took no part in the match has matched == false
    size_t index = 0;      // UTF-16 code units from the start of the text
    size_t length = 0;     // UTF-16 code units
    std::string value;     // UTF-8
};

struct RegexMatch {
    size_t index = 0;                // UTF-16 code units from the start of the text
    size_t length = 0;               // UTF-16 code units
    std::string value;               // UTF-8
    std::vector<RegexGroup> groups;  // capture groups 1..n, at groups[0..n-1]
};

class Regex {
public:
    explicit Regex(std::string_view pattern, RegexFlags flags = RegexFlags::None);
    // nullopt when the pattern does not compile; the reason goes to *error when given.
    static std::optional<Regex> TryCompile(std::string_view pattern, RegexFlags flags = RegexFlags::None,
                                           std::string* error = nullptr);

    const std::string& Pattern() const;
    RegexFlags Flags() const;
    size_t GroupCount() const;

    // Whether the pattern matches anywhere in the text.
    bool IsMatch(std::string_view text) const;
    // Whether the pattern matches the whole text.
    bool MatchesAll(std::string_view text) const;
    // The first match starting at or after `start` (UTF-16 code units); nullopt when none or start is past
    // the end.
    std::optional<RegexMatch> Find(std::string_view text, size_t start = 0) const;
    // Every match, left to right, not overlapping (an empty match moves the search one character on).
    std::vector<RegexMatch> FindAll(std::string_view text) const;
    // Every match replaced by `replacement`, in which $n (or ${n}, ${name}) stands for a group and \ escapes
    // the next character. ArgumentError for a replacement naming a group the pattern lacks.
    std::string Replace(std::string_view text, std::string_view replacement) const;

private:
    struct Compiled;
    explicit Regex(std::shared_ptr<const Compiled> compiled);
    std::shared_ptr<const Compiled> m_compiled;
};

}  // namespace engine::text
