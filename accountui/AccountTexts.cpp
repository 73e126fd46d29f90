/*
 * Fetches translated text from the host through PubInterfaceMgr and fills "{0}" placeholders by
 * plain string scanning.
 */
#include "accountui/AccountTexts.h"

#include "engine/Errors.h"
#include "framework/sdk/PubInterfaceMgr.h"

namespace KVPublic::OlSdk::Plinth {

std::string AccountTexts::GetLan(std::string_view key) {
    IPubInterface* pub = PubInterfaceMgr::GetInstance().GetPubInterface();
    if (!pub) throw engine::InvalidOperation("PubInterfaceMgr.GetInstance().GetPubInterface() was null.");
    return pub->GetLan(key);
}

// Scans left to right and never rescans inserted text, so an `arg` containing "{0}" stays literal:
// "a{0}b{0}" with "7" gives "a7b7".
std::string AccountTexts::Format(std::string_view pattern, std::string_view arg) {
    std::string out;
    out.reserve(pattern.size() + arg.size());
    for (size_t i = 0; i < pattern.size();) {
        if (pattern.compare(i, 3, "{0}") == 0) {
            out += arg;
            i += 3;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

}  // namespace KVPublic::OlSdk::Plinth
