/*
 * Compiles a pattern into a shared immutable object and runs each query through a matcher built
 * for that one call. A query converts the UTF-8 text to UTF-16, lets ICU search it and turns the
 * matched pieces back into UTF-8, while positions stay in UTF-16 units. ICU reports faults through
 * a status code: compile faults end as an empty result or an ArgumentError, match faults as an
 * Error. Since the matching state lives in the local matcher, calls on one compiled pattern do not
 * disturb each other.
 */
#include "engine/text/Regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include "engine/Errors.h"

namespace engine::text {
namespace {

// The work limit of one match, in ICU's time steps (2000 are about half a second on a current machine):
// a match that backtracks without end stops with an error instead of holding the frame.
constexpr int32_t kTimeLimitSteps = 2000;

icu::UnicodeString ToIcu(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string ToUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

uint32_t IcuFlags(RegexFlags flags) {
    auto f = static_cast<unsigned>(flags);
    uint32_t out = 0;
    if (f & static_cast<unsigned>(RegexFlags::IgnoreCase)) out |= UREGEX_CASE_INSENSITIVE;
    if (f & static_cast<unsigned>(RegexFlags::DotAll)) out |= UREGEX_DOTALL;
    if (f & static_cast<unsigned>(RegexFlags::Multiline)) out |= UREGEX_MULTILINE;
    if (f & static_cast<unsigned>(RegexFlags::UnixLines)) out |= UREGEX_UNIX_LINES;
    return out;
}

}  // namespace

struct Regex::Compiled {
    std::string pattern;
    RegexFlags flags;
    std::unique_ptr<icu::RegexPattern> icu;
    size_t groups = 0;
};

namespace {

// A matcher over one text; the text is kept here because ICU's matcher refers to it.
class Matcher {
public:
    // `pattern` and `source` must outlive the matcher, which refers to them without copying; the
    // queries below pass both from m_compiled. The time limit is set only on a matcher that was
    // really created, and the one Check then reports either failure.
    Matcher(const icu::RegexPattern& pattern, std::string_view text, const std::string& source)
        : m_text(ToIcu(text)), m_source(source) {
        UErrorCode status = U_ZERO_ERROR;
        m_matcher.reset(pattern.matcher(m_text, status));
        if (U_SUCCESS(status)) m_matcher->setTimeLimit(kTimeLimitSteps, status);
        Check(status);
    }

    icu::RegexMatcher& Get() { return *m_matcher; }
    const icu::UnicodeString& Text() const { return m_text; }

    void Check(UErrorCode status) const {
        if (U_FAILURE(status))
            throw Error("regular expression \"" + m_source +
                        "\" failed while matching: " + u_errorName(status));
    }

    // Needs a successful search just before it; without a current match ICU sets an error status
    // and Check throws. Offsets index m_text: in U+1F600 followed by "a", the match of "a" has
    // index 2 and length 1, though it starts at byte 4 of the UTF-8 text.
    RegexMatch Current() {
        UErrorCode status = U_ZERO_ERROR;
        RegexMatch m;
        int32_t start = m_matcher->start(status), end = m_matcher->end(status);
        Check(status);
        m.index = static_cast<size_t>(start);
        m.length = static_cast<size_t>(end - start);
        m.value = ToUtf8(m_text.tempSubStringBetween(start, end));
        int32_t groups = m_matcher->groupCount();
        for (int32_t g = 1; g <= groups; ++g) {
            RegexGroup group;
            int32_t gs = m_matcher->start(g, status), ge = m_matcher->end(g, status);
            Check(status);
            // ICU gives -1 as the start of a group that took no part. With "(a)|(b)" on "b", group
            // 1 stays unmatched and group 2 gets index 0; the unmatched entry is still pushed, so
            // groups[g - 1] remains group g.
            if (gs >= 0) {
                group.matched = true;
                group.index = static_cast<size_t>(gs);
                group.length = static_cast<size_t>(ge - gs);
                group.value = ToUtf8(m_text.tempSubStringBetween(gs, ge));
            }
            m.groups.push_back(std::move(group));
        }
        return m;
    }

private:
    // Declared before m_matcher so that it is destroyed after it.
    icu::UnicodeString m_text;
    const std::string& m_source;
    std::unique_ptr<icu::RegexMatcher> m_matcher;
};

std::string CompileError(std::string_view pattern, const UParseError& pe, UErrorCode status) {
    std::string why =
        "regular expression \"" + std::string(pattern) + "\" does not compile: " + u_errorName(status);
    if (pe.offset >= 0) why += " at offset " + std::to_string(pe.offset);
    return why;
}

}  // namespace

Regex::Regex(std::shared_ptr<const Compiled> compiled) : m_compiled(std::move(compiled)) {}

Regex::Regex(std::string_view pattern, RegexFlags flags) {
    std::string error;
    auto r = TryCompile(pattern, flags, &error);
    if (!r) throw ArgumentError(error);
    m_compiled = std::move(r->m_compiled);
}

std::optional<Regex> Regex::TryCompile(std::string_view pattern, RegexFlags flags, std::string* error) {
    UParseError pe{};
    // A negative offset makes CompileError leave the position out of its message.
    pe.offset = -1;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> icu(
        icu::RegexPattern::compile(ToIcu(pattern), IcuFlags(flags), pe, status));
    if (U_FAILURE(status) || !icu) {
        if (error) *error = CompileError(pattern, pe, status);
        return std::nullopt;
    }
    icu::UnicodeString empty;
    // This matcher serves only to read the group count, which ICU offers on a matcher and not on
    // the pattern. `empty` is a named variable because the matcher keeps referring to its input.
    std::unique_ptr<icu::RegexMatcher> probe(icu->matcher(empty, status));
    if (U_FAILURE(status) || !probe) {
        if (error) *error = CompileError(pattern, pe, status);
        return std::nullopt;
    }
    auto c = std::make_shared<Compiled>();
    c->groups = static_cast<size_t>(probe->groupCount());
    c->pattern = std::string(pattern);
    c->flags = flags;
    c->icu = std::move(icu);
    return Regex(std::shared_ptr<const Compiled>(std::move(c)));
}

const std::string& Regex::Pattern() const {
    return m_compiled->pattern;
}
RegexFlags Regex::Flags() const {
    return m_compiled->flags;
}
size_t Regex::GroupCount() const {
    return m_compiled->groups;
}

bool Regex::IsMatch(std::string_view text) const {
    Matcher m(*m_compiled->icu, text, m_compiled->pattern);
    UErrorCode status = U_ZERO_ERROR;
    bool found = m.Get().find(status);
    m.Check(status);
    return found;
}

// matches() backtracks until the match reaches the end of the text: "a|ab" matches the whole of
// "ab", where a search would settle for "a".
bool Regex::MatchesAll(std::string_view text) const {
    Matcher m(*m_compiled->icu, text, m_compiled->pattern);
    UErrorCode status = U_ZERO_ERROR;
    bool all = m.Get().matches(status);
    m.Check(status);
    return all;
}

std::optional<RegexMatch> Regex::Find(std::string_view text, size_t start) const {
    Matcher m(*m_compiled->icu, text, m_compiled->pattern);
    // A start equal to the length is let through, since an empty match can lie at the very end. A
    // larger one returns here, before ICU would report an index error.
    if (start > static_cast<size_t>(m.Text().length())) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    bool found = m.Get().find(static_cast<int64_t>(start), status);
    m.Check(status);
    if (!found) return std::nullopt;
    return m.Current();
}

std::vector<RegexMatch> Regex::FindAll(std::string_view text) const {
    Matcher m(*m_compiled->icu, text, m_compiled->pattern);
    std::vector<RegexMatch> out;
    // Each find continues from the previous match, which the matcher remembers. "a*" on "ba" gives
    // three matches: empty at 0, "a" at 1 and empty at 2.
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        bool found = m.Get().find(status);
        m.Check(status);
        if (!found) break;
        out.push_back(m.Current());
    }
    return out;
}

std::string Regex::Replace(std::string_view text, std::string_view replacement) const {
    Matcher m(*m_compiled->icu, text, m_compiled->pattern);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out = m.Get().replaceAll(ToIcu(replacement), status);
    // These codes point at the replacement, such as "$2" for a pattern with one group, so the
    // caller's argument is blamed. Other failures, such as the time limit, fall through to Check.
    if (status == U_INDEX_OUTOFBOUNDS_ERROR || status == U_REGEX_INVALID_CAPTURE_GROUP_NAME ||
        status == U_ILLEGAL_ARGUMENT_ERROR)
        throw ArgumentError("replacement \"" + std::string(replacement) +
                            "\" does not fit regular expression \"" + m_compiled->pattern +
                            "\": " + u_errorName(status));
    m.Check(status);
    return ToUtf8(out);
}

}  // namespace engine::text
