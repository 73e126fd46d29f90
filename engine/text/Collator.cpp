/*
 * Orders UTF-8 texts by the rules of one locale, through an ICU collator opened in the constructor
 * and held behind Impl. Compare asks that collator directly, while SortKey turns a text into bytes
 * whose plain order gives the same answer. Both depend on the strength set at construction, so
 * keys are comparable only between collators of the same locale and case rule. ICU failures come
 * out as exceptions.
 */
#include "engine/text/Collator.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "engine/Errors.h"

namespace engine::text {

struct Collator::Impl {
    std::unique_ptr<icu::Collator> icu;
};

Collator::Collator(std::string_view locale, Case caseRule)
    : m_impl(std::make_unique<Impl>()), m_locale(locale) {
    // ICU calls do nothing when handed a failing status, so it has to start at U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale where = icu::Locale::forLanguageTag(
        icu::StringPiece(locale.data(), static_cast<int32_t>(locale.size())), status);
    if (U_FAILURE(status) || where.isBogus())
        throw ArgumentError("\"" + m_locale + "\" is not a locale name: " + u_errorName(status));
    m_impl->icu.reset(icu::Collator::createInstance(where, status));
    if (U_FAILURE(status) || !m_impl->icu)
        throw ArgumentError("no collator for locale \"" + m_locale + "\": " + u_errorName(status));
    // Secondary strength tells accents apart but not case.
    m_impl->icu->setStrength(caseRule == Case::Ignore ? icu::Collator::SECONDARY : icu::Collator::TERTIARY);
}

// Defined here, where Impl is complete: unique_ptr needs the full type to delete it.
Collator::~Collator() = default;
Collator::Collator(Collator&&) noexcept = default;
Collator& Collator::operator=(Collator&&) noexcept = default;

int Collator::Compare(std::string_view a, std::string_view b) const {
    // A move leaves m_impl null; assigning another collator to the object makes it usable again.
    if (!m_impl) throw InvalidOperation("the collator was moved from");
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r =
        m_impl->icu->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                 icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) throw Error(std::string("text comparison failed: ") + u_errorName(status));
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

std::string Collator::SortKey(std::string_view text) const {
    if (!m_impl) throw InvalidOperation("the collator was moved from");
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Three levels of a few bytes a character: this is room enough for most texts in one call.
    std::string key(static_cast<size_t>(u.length()) * 4 + 16, '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(key.data());
    int32_t n = m_impl->icu->getSortKey(u, bytes, static_cast<int32_t>(key.size()));
    // getSortKey returns the length it needs even when the buffer is too small, so a second call
    // with n bytes completes the key.
    if (n > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<size_t>(n));
        n = m_impl->icu->getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), n);
    }
    if (n <= 0) throw Error("sort key failed for a text of " + std::to_string(text.size()) + " bytes");
    key.resize(static_cast<size_t>(n - 1));  // the key ends in a NUL byte, which no other byte of it is
    return key;
}

}  // namespace engine::text
