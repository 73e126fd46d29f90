#pragma once
// KVPublic::UniqueIdentifier::UniqueIdentifier: the device identifier, a text the account web service issues
// once per device and the game uses to tell devices apart (the host interface's GetUID, the game-server
// login). A static facade the scripts call directly: it keeps the identifier in the keychain under
// Core::Utilities::DeviceUidKey(), asks the service for one when none is stored (Core::IF2017RevisionAPI),
// and can forget it. Lua-facing: SetDomain, GetDeviceUid, GetDeviceUidAsync, GetNewUniqueIdentifierAsync,
// ClearDeviceUid.
//
// The cached identifier is read from the keychain at the first use of the class, as it stands. An identifier
// fetched from the service is taken only when valid (Core::Utilities::ValidIdentifier); anything else is a
// failure and nothing is stored. While one GetDeviceUidAsync fetch is in flight, later calls wait for it and
// every caller gets the same result. A failed fetch sets the cache to "" and leaves the keychain as it was.
// Callbacks run on the main thread; one that throws writes an engine exception line and the others still
// run. Main thread only.
#include <memory>
#include <string>

#include "accounts/domain/Domain.h"
#include "accounts/identifier/AsyncHttpRequest.h"

namespace KVPublic::UniqueIdentifier {

using Core::IdentifierReceivedHandler;

class UniqueIdentifier {
public:
    // The text of the error the asynchronous calls raise before SetDomain.
    static constexpr const char* kNotInited =
        "调用异步获取设备唯一码或者新唯一码前，先调用SetDomain设置连接数据中心的服务器类型.";

    // Stores the environment in DomainManager's slot (the account web API shares it) and marks the
    // identifier as set up.
    static void SetDomain(std::shared_ptr<DataCenter::Domain::Domain> domain);
    // The keychain's value now (not the cache) when it is 8 to 16 characters, else "".
    static std::string GetDeviceUid();
    // The cached identifier when valid, at once; otherwise one from the service, stored when valid.
    // engine::InvalidOperation kNotInited before SetDomain (also with a cached identifier).
    static void GetDeviceUidAsync(IdentifierReceivedHandler callback);
    // A new identifier from the service, handed over without storing it (cache and keychain unchanged).
    // engine::InvalidOperation kNotInited before SetDomain.
    static void GetNewUniqueIdentifierAsync(IdentifierReceivedHandler callback);
    // Forgets the identifier: the cache and the keychain value become "".
    static void ClearDeviceUid();

    // Forgets everything (tests): not set up, nothing cached or read, no fetch waited for.
    static void ResetForTest();
};

}  // namespace KVPublic::UniqueIdentifier
