#pragma once
// KVPublic::DataCenter::Domain::DomainManager: the one process-wide slot holding the server environment of
// the account web service, shared by the account web API and the device identifier (the environment set last
// serves both), and the full request addresses of a service path at its main and backup base addresses.
// Addresses are read from the environment afresh at every call, so a later SetDomain takes effect for every
// request started after it. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/domain/Domain.h"

namespace KVPublic::DataCenter::Domain {

class DomainManager {
public:
    // The largest reply body the account clients accept (engine::WebRequest::MaxBodyBytes); a larger one
    // ends the attempt as a network error.
    static constexpr std::uint64_t kMaxReplyBytes = 1u << 20;

    // The environment now set; none until the first SetDomain.
    static inline std::shared_ptr<Domain> currentDomain;

    // Replaces the environment. None is stored too (with an engine warning): the address queries then fail
    // as before the first call.
    static void SetDomain(std::shared_ptr<Domain> domain);

    // Element i is base address i followed by `query`, with a "/" put in front of a non-empty query that
    // lacks one; an empty query gives the base addresses unchanged. engine::InvalidOperation "Did you call
    // SetDomain first?" while no environment is set.
    static std::vector<std::string> GetUrls(std::string_view query);
    static std::vector<std::string> GetBackupUrls(std::string_view query);

    // The service path as the addresses carry it: `query` with a leading "/" when it is non-empty and lacks
    // one (the signed client signs the same form it sends).
    static std::string NormalisedPath(std::string_view query);

    // Whether the account clients may use plain-HTTP addresses: three development environments are plain
    // HTTP, and requests carry account data, so a release build refuses them (the build setting
    // GH_ACCOUNT_PLAIN_HTTP, on in every configuration but Release). Tests may change it.
    static bool PlainHttpAllowed();
    static void PlainHttpAllowed(bool allowed);
};

}  // namespace KVPublic::DataCenter::Domain
