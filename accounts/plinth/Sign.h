#pragma once
// KVPublic::Cryptography::Web::Sign: the account web API's request signature under the name the payment
// channels' web requests call it by. There is one signature: this is Utilities::UrlSignature (the path, the
// pairs in ordinal key order and the salt, lower-cased, MD5; "signmode" and "sign" appended; a map that
// already holds either is refused with engine::ArgumentError and left as it was). Main thread only.
#include <string_view>

#include "accounts/plinth/Utilities.h"

namespace KVPublic::Cryptography::Web {

class Sign {
public:
    static void UrlSignature(std::string_view query, OlSdk::Plinth::TextMap& scope) {
        OlSdk::Plinth::Utilities::UrlSignature(query, scope);
    }
};

}  // namespace KVPublic::Cryptography::Web
