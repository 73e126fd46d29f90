/*
 * Builds full request addresses from the one held environment: its list of bases is read, then the
 * normalised path is appended to each base in place, which keeps their order. Main and backup
 * queries share the same two helpers, so the missing-environment error and the slash rule cannot
 * differ between them.
 */
#include "accounts/domain/DomainManager.h"

#include <utility>

#include "engine/Errors.h"
#include "engine/Log.h"

namespace KVPublic::DataCenter::Domain {

namespace {

// The environment held for the call, so that one replaced meanwhile stays alive until it has answered.
std::shared_ptr<Domain> Current() {
    std::shared_ptr<Domain> domain = DomainManager::currentDomain;
    if (!domain) throw engine::InvalidOperation("Did you call SetDomain first?");
    return domain;
}

// With the query "x/y" a base B becomes "B/x/y"; the result has as many elements as the
// environment gave, so an empty list stays empty.
std::vector<std::string> Join(std::vector<std::string> bases, std::string_view query) {
    const std::string path = DomainManager::NormalisedPath(query);
    for (std::string& base : bases)
        base += path;
    return bases;
}

bool plainHttpAllowed = GH_ACCOUNT_PLAIN_HTTP != 0;

}  // namespace

bool DomainManager::PlainHttpAllowed() {
    return plainHttpAllowed;
}

void DomainManager::PlainHttpAllowed(bool allowed) {
    plainHttpAllowed = allowed;
}

void DomainManager::SetDomain(std::shared_ptr<Domain> domain) {
    if (!domain) engine::log::Warning("SetDomain(null)");
    currentDomain = std::move(domain);
}

std::string DomainManager::NormalisedPath(std::string_view query) {
    if (query.empty() || query.front() == '/') return std::string(query);
    return "/" + std::string(query);
}

std::vector<std::string> DomainManager::GetUrls(std::string_view query) {
    return Join(Current()->Urls(), query);
}

std::vector<std::string> DomainManager::GetBackupUrls(std::string_view query) {
    return Join(Current()->BackupUrls(), query);
}

}  // namespace KVPublic::DataCenter::Domain
