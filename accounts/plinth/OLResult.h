#pragma once
// KVPublic::OlSdk::Plinth::OLResult: the plain result of an account operation, a reply and nothing more
// (ResultBase.h). The web client answers every request with an OLResult of the reply's text (empty when the
// request failed after its reconnects); the game-server bridge answers most of its operations with one.
#include <string_view>

#include "accounts/plinth/ResultBase.h"

namespace KVPublic::OlSdk::Plinth {

class OLResult : public ResultBase, public virtual IOLResult {
public:
    explicit OLResult(std::string_view text) : ResultBase(ResultContainer(text)) {}
    explicit OLResult(const ResultContainer& container) : ResultBase(container) {}

protected:
    std::string ClassName() const override { return "OLResult"; }
};

}  // namespace KVPublic::OlSdk::Plinth
