/*
 * Login state is read from and cleared in AccessAuthentication, not this object, so instances
 * share it; only the init flag and callback belong to each instance.
 */
#include "accounts/plinth/OrlanBase.h"

#include "accounts/plinth/AccessAuthentication.h"

namespace KVPublic::OlSdk::Plinth {

bool OrlanBase::LoggedIn() const {
    const auto& current = AccessAuthentication::Current();
    return current && current->OrlanAccount() && !current->OrlanAccount()->empty();
}

void OrlanBase::Init(InitDelegate onInitComplete) {
    // Stored before the virtual OnInitComplete runs, so an override already finds it set.
    onInitCompleteDelegate = std::move(onInitComplete);
    OnInitComplete(nullptr);
}

void OrlanBase::OnInitComplete(const std::shared_ptr<ResultContainer>&) {
    m_initialized = true;
}

void OrlanBase::LogOut() {
    AccessAuthentication::SetCurrent(nullptr);
}

}  // namespace KVPublic::OlSdk::Plinth
