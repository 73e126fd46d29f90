#pragma once
// KVPublic::OlSdk::Plinth::IOrlanImplementation: an SDK implementation as the loader installs it: the account
// operations (IOrlan), the result handler of its initialisation (IOrlanResultHandler) and Init, which the
// loader calls once with the init callback (InitDelegate, may be empty). Main thread only.
#include <functional>
#include <memory>

#include "accounts/plinth/IOrlan.h"
#include "accounts/plinth/ResultContainer.h"

namespace KVPublic::OlSdk::Plinth {

using InitDelegate = std::function<void()>;

class IOrlanResultHandler {
public:
    virtual ~IOrlanResultHandler() = default;
    // The initialisation finished; `result` may be null.
    virtual void OnInitComplete(const std::shared_ptr<ResultContainer>& result) = 0;
};

class IOrlanImplementation : public IOrlan, public IOrlanResultHandler {
public:
    virtual void Init(InitDelegate onInitComplete) = 0;
};

}  // namespace KVPublic::OlSdk::Plinth
