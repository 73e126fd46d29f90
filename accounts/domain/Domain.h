#pragma once
// KVPublic::DataCenter::Domain::Domain: one deployment of the account web service, named by its base
// addresses (scheme, host and, where given, a port; no trailing "/"), split into main addresses and backup
// addresses. The scripts construct one of the environments (accounts/domain/Environments.h) and hand it to
// the account system or to the device identifier, which store it in DomainManager. Every read builds a new
// list, so an environment holds no state. Lua-facing: Urls, BackupUrls.
#include <string>
#include <vector>

namespace KVPublic::DataCenter::Domain {

class Domain {
public:
    virtual ~Domain() = default;
    // The main base addresses, in the order the clients try them.
    virtual std::vector<std::string> Urls() const = 0;
    // The backup base addresses, tried after the main ones.
    virtual std::vector<std::string> BackupUrls() const = 0;
};

}  // namespace KVPublic::DataCenter::Domain
