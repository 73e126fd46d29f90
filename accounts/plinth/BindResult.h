#pragma once
// KVPublic::OlSdk::Plinth::BindResult: the game-server bridge's answer to binding an account-system account
// to the current mobile account, a reply and nothing more (ResultBase.h).
#include "accounts/plinth/ResultBase.h"

namespace KVPublic::OlSdk::Plinth {

class BindResult : public ResultBase, public virtual IBindResult {
public:
    explicit BindResult(const ResultContainer& container) : ResultBase(container) {}

protected:
    std::string ClassName() const override { return "BindResult"; }
};

}  // namespace KVPublic::OlSdk::Plinth
