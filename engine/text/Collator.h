#pragma once
// Culture-aware text comparison with a fixed locale, over ICU's collator: the order people expect in lists
// ("a" < "B" < "c", accents after the plain letter), unlike the byte order of the texts.
#include <memory>
#include <string>
#include <string_view>

namespace engine::text {

class Collator {
public:
    enum class Case { Sensitive, Ignore };

    // `locale` is an ICU or BCP 47 name ("en-US", "zh-Hans", "de"); a locale ICU has no rules for uses the
    // root rules. ArgumentError when ICU cannot open a collator at all.
    explicit Collator(std::string_view locale = "en-US", Case caseRule = Case::Sensitive);
    ~Collator();
    Collator(Collator&&) noexcept;
    Collator& operator=(Collator&&) noexcept;

    // Negative, zero or positive. UTF-8 texts; ill-formed sequences compare as U+FFFD.
    int Compare(std::string_view a, std::string_view b) const;
    bool Less(std::string_view a, std::string_view b) const { return Compare(a, b) < 0; }
    // The text's sort key: two keys compare in byte order (std::string's <, without the final NUL ICU
    // writes) as Compare compares their texts. Worth it when one text takes part in many comparisons
    // (sorting a long list): the key is made once, each comparison is then a memcmp.
    std::string SortKey(std::string_view text) const;
    const std::string& Locale() const { return m_locale; }

    // Not for use from several threads at once: give each thread its own.
private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_locale;
};

}  // namespace engine::text
