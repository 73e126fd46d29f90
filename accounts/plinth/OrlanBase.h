#pragma once
// KVPublic::OlSdk::Plinth::OrlanBase: the base of an SDK implementation. Init stores the init callback and
// completes at once (OnInitComplete with no result sets Initialized); the stored callback is kept and never
// called. LoggedIn: the current credentials (AccessAuthentication::Current) exist and hold an account-system
// account that is not empty. LogOut clears the current credentials. The account operations are the derived
// implementation's. Main thread only.
#include <memory>

#include "accounts/plinth/IOrlanImplementation.h"

namespace KVPublic::OlSdk::Plinth {

class OrlanBase : public IOrlanImplementation {
public:
    bool LoggedIn() const override;
    bool Initialized() const override { return m_initialized; }
    void Init(InitDelegate onInitComplete) override;
    void OnInitComplete(const std::shared_ptr<ResultContainer>& result) override;
    void LogOut() override;

protected:
    InitDelegate onInitCompleteDelegate;
    bool m_initialized = false;
};

}  // namespace KVPublic::OlSdk::Plinth
