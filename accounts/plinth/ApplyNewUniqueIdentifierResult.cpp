/*
 * Builds the result in two steps: the OLResult base takes the whole reply, then the identifier is
 * decrypted from its raw text.
 */
#include "accounts/plinth/ApplyNewUniqueIdentifierResult.h"

#include "accounts/identifier/Utilities.h"
#include "framework/Secrets.h"

namespace KVPublic::OlSdk::Plinth {

ApplyNewUniqueIdentifierResult::ApplyNewUniqueIdentifierResult(std::string_view text) : OLResult(text) {
    std::string_view rest = RawResult();
    // One prefix at most is dropped: "0,abc" leaves "abc", and a text without it is decrypted
    // whole.
    if (rest.starts_with("0,")) rest.remove_prefix(2);
    uid = Utilities::DESDecrypt(rest,
                                VAvivozozo::Secrets::Get(UniqueIdentifier::Core::Utilities::kDesKeySetting));
}

}  // namespace KVPublic::OlSdk::Plinth
