/*
 * Fills the two optional texts from the reply's dictionary during construction. ResultBase is
 * initialised before the members, so ResultDictionary() can already be read in their initialisers.
 */
#include "accounts/plinth/GetMailInfoResult.h"

namespace KVPublic::OlSdk::Plinth {

namespace {

std::optional<std::string> TextUnder(const std::optional<engine::Json>& map, const char* key) {
    if (!map) return std::nullopt;
    auto it = map->find(key);
    if (it == map->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

GetMailInfoResult::GetMailInfoResult(const ResultContainer& container)
    : ResultBase(container),
      m_mail(TextUnder(ResultDictionary(), "mail")),
      m_phone(TextUnder(ResultDictionary(), "phone")) {}

}  // namespace KVPublic::OlSdk::Plinth
