#pragma once
// KVPublic::OlSdk::Plinth::ApplyNewUniqueIdentifierResult: the reply of the signed guest identifier request
// as a result: an OLResult of the reply's text, and Uid, the identifier it carries (a leading "0," dropped,
// then Utilities::DESDecrypt with the identifier key setting). Built only from a reply that is not empty; a
// text that does not decrypt raises (engine::MissingArgumentError, engine::FormatError) to the caller.
#include <string>
#include <string_view>

#include "accounts/plinth/OLResult.h"

namespace KVPublic::OlSdk::Plinth {

class ApplyNewUniqueIdentifierResult : public OLResult {
public:
    explicit ApplyNewUniqueIdentifierResult(std::string_view text);
    const std::string& Uid() const { return uid; }

protected:
    std::string ClassName() const override { return "ApplyNewUniqueIdentifierResult"; }

private:
    std::string uid;
};

}  // namespace KVPublic::OlSdk::Plinth
