#pragma once
// KVPublic::UniqueIdentifier::Core::IF2017RevisionAPI: the device identifier's request client. One operation:
// a plain GET of "/mpf/ios_getidentifier" at the current environment's addresses (DomainManager), no query
// and no signature, 5 s an attempt, at most 5 reconnects (AsyncHttpRequest). The addresses are read when the
// call is made, so a missing environment is DomainManager's error to the caller.
#include "accounts/identifier/AsyncHttpRequest.h"

namespace KVPublic::UniqueIdentifier::Core {

class IF2017RevisionAPI {
public:
    static constexpr const char* kPath = "/mpf/ios_getidentifier";
    static constexpr int kTimeOut = 5;
    static constexpr int kMaxReconnectTimes = 5;

    void ApplyNewIdentifier(IdentifierReceivedHandler callback);
};

}  // namespace KVPublic::UniqueIdentifier::Core
