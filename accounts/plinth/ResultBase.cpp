/*
 * Copies a reply's text and map out of the container, reads the error and callback id from that
 * map once, and prints the record for logs. Setting another map later leaves the error and
 * callback id as they were.
 */
#include "accounts/plinth/ResultBase.h"

#include "accounts/plinth/Constants.h"

namespace KVPublic::OlSdk::Plinth {

std::optional<std::string> ResultBase::TextOf(const engine::Json& value) {
    if (value.is_string()) return value.get<std::string>();
    // Unsigned values also pass the integer test below, so they are taken first: one above
    // INT64_MAX would not survive the int64_t read.
    if (value.is_number_unsigned()) return std::to_string(value.get<uint64_t>());
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    return std::nullopt;
}

ResultBase::ResultBase(const ResultContainer& container)
    : m_resultDictionary(container.ResultDictionary()), m_rawResult(container.RawResult()) {
    if (!m_resultDictionary) return;
    const engine::Json& map = *m_resultDictionary;
    if (auto it = map.find(std::string(Constants::ErrorKey)); it != map.end()) {
        m_error = TextOf(*it);
        if (m_error && m_error->empty()) m_error.reset();
    }
    if (auto it = map.find(std::string(Constants::CallbackIdKey)); it != map.end())
        m_callbackId = TextOf(*it);
    // Comes last so that it overrides: with "error" set to "e1" and "error_message" set to null,
    // the error ends as none.
    if (auto it = map.find("error_message"); it != map.end()) m_error = TextOf(*it);
}

void ResultBase::AddProperties(TextMap&) const {}

std::string ResultBase::ToString() const {
    const std::string name = ClassName();
    std::string raw = m_rawResult;
    if (m_resultDictionary && (m_resultDictionary->contains(std::string(Constants::MobilePasswordKey)) ||
                               m_resultDictionary->contains(std::string(Constants::OrlanPasswordKey))))
        raw = Utilities::MaskedJson(&*m_resultDictionary);
    TextMap properties{{"Error", m_error}, {"RawResult", raw}};
    AddProperties(properties);
    return Utilities::FormatToString("KVPublic.OlSdk.Plinth." + name, name, properties);
}

}  // namespace KVPublic::OlSdk::Plinth
