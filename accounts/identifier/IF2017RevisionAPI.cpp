/*
 * Both address lists are built before AsyncHttpRequest::Get runs, so an error from DomainManager
 * leaves no component behind and the callback uncalled.
 */
#include "accounts/identifier/IF2017RevisionAPI.h"

#include <utility>

#include "accounts/domain/DomainManager.h"

namespace KVPublic::UniqueIdentifier::Core {

void IF2017RevisionAPI::ApplyNewIdentifier(IdentifierReceivedHandler callback) {
    using DataCenter::Domain::DomainManager;
    AsyncHttpRequest::Get(DomainManager::GetUrls(kPath), DomainManager::GetBackupUrls(kPath),
                          std::move(callback), kTimeOut, kMaxReconnectTimes);
}

}  // namespace KVPublic::UniqueIdentifier::Core
