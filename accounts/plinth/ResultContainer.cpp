/*
 * Parses the reply once, on construction; empty text is handled apart because it is not valid
 * JSON.
 */
#include "accounts/plinth/ResultContainer.h"

#include "accounts/plinth/Utilities.h"

namespace KVPublic::OlSdk::Plinth {

ResultContainer::ResultContainer(std::string_view text) : m_rawResult(text) {
    if (text.empty())
        m_resultDictionary = engine::Json::object();
    else
        m_resultDictionary = Utilities::FromJson(text);
}

}  // namespace KVPublic::OlSdk::Plinth
