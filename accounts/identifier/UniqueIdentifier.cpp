/*
 * Keeps the device identifier in the keychain and in a process-wide cached state, and fetches one
 * when the cached text has no acceptable length. GetDeviceUidAsync answers from the cache or
 * queues its caller behind a single fetch, whose decoded result goes to the cache, the keychain
 * and then the whole queue. GetNewUniqueIdentifierAsync runs a request of its own for each call
 * and stores the result nowhere.
 */
#include "accounts/identifier/UniqueIdentifier.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "accounts/domain/DomainManager.h"
#include "accounts/identifier/IF2017RevisionAPI.h"
#include "accounts/identifier/Utilities.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "framework/sdk/keychain/Keychain.h"

namespace KVPublic::UniqueIdentifier {

namespace {

using Core::Utilities;
using KVPublic::Keychain::Keychain;

struct State {
    bool inited = false;
    bool loaded = false;  // deviceUid read from the keychain
    std::string deviceUid;
    Core::IF2017RevisionAPI apiWraper;
    bool fetching = false;  // a GetDeviceUidAsync fetch is in flight
    std::vector<IdentifierReceivedHandler> waiting;
    unsigned generation = 0;  // a fetch of an earlier generation (before ResetForTest) changes nothing
};

State& TheState() {
    static State state;
    return state;
}

// The flag records the read, not the text, so a device without an identifier does not cause a
// keychain read at each call.
State& Loaded() {
    State& s = TheState();
    if (!s.loaded) {
        s.deviceUid = Keychain::LoadUserData(Utilities::DeviceUidKey());
        s.loaded = true;
    }
    return s;
}

void RequireInited() {
    if (!TheState().inited) throw engine::InvalidOperation(UniqueIdentifier::kNotInited);
}

void Call(const IdentifierReceivedHandler& cb, bool ok, const std::string& uid) {
    if (!cb) return;
    try {
        cb(ok, uid);
    } catch (const std::exception& e) {
        engine::log::Exception(std::string("UniqueIdentifier callback: ") + e.what());
    }
}

// The identifier a finished request carries; none on failure. A set-up error (a missing key setting, say)
// is written to the log and counts as a failure.
std::optional<std::string> Decode(bool ok, const std::string& reply) {
    if (!ok) return std::nullopt;
    try {
        return Utilities::DecodeReply(reply);
    } catch (const std::exception& e) {
        engine::log::Exception(std::string("UniqueIdentifier: ") + e.what());
        return std::nullopt;
    }
}

}  // namespace

void UniqueIdentifier::SetDomain(std::shared_ptr<DataCenter::Domain::Domain> domain) {
    DataCenter::Domain::DomainManager::SetDomain(std::move(domain));
    TheState().inited = true;
}

std::string UniqueIdentifier::GetDeviceUid() {
    std::string uid = Keychain::LoadUserData(Utilities::DeviceUidKey());
    return Utilities::Validate(uid) ? uid : std::string();
}

void UniqueIdentifier::GetDeviceUidAsync(IdentifierReceivedHandler callback) {
    RequireInited();
    State& s = Loaded();
    if (Utilities::Validate(s.deviceUid)) {
        if (callback) callback(true, s.deviceUid);
        return;
    }
    // Queued before the fetching test, so the caller that starts the fetch and those that join it
    // are served from the same list.
    s.waiting.push_back(std::move(callback));
    if (s.fetching) return;
    const unsigned generation = s.generation;
    try {
        s.apiWraper.ApplyNewIdentifier([generation](bool ok, std::string reply) {
            State& st = TheState();
            // The number was captured when the fetch started: after a reset from 0 to 1, a late
            // reply carrying 0 is dropped.
            if (st.generation != generation) return;
            std::optional<std::string> uid = Decode(ok, reply);
            if (uid) {
                st.deviceUid = *uid;
                Keychain::SaveUserData(Utilities::DeviceUidKey(), *uid);
            } else {
                st.deviceUid.clear();
            }
            // The queue is emptied and fetching cleared before any callback runs, because a
            // callback may call GetDeviceUidAsync again. After a success that call is answered
            // from the cache; after a failure it starts a new fetch with a fresh queue.
            std::vector<IdentifierReceivedHandler> callers = std::move(st.waiting);
            st.waiting.clear();
            st.fetching = false;
            for (const auto& cb : callers)
                Call(cb, uid.has_value(), uid.value_or(""));
        });
    } catch (...) {
        // Starting can throw, for example after SetDomain(null), which sets inited but leaves no
        // environment. The entry just pushed is the last one, so removing it leaves the caller
        // with the exception alone.
        s.waiting.pop_back();
        throw;
    }
    // Set only once the request exists, so a failed start does not make later calls wait for
    // nothing.
    s.fetching = true;
}

void UniqueIdentifier::GetNewUniqueIdentifierAsync(IdentifierReceivedHandler callback) {
    RequireInited();
    Loaded().apiWraper.ApplyNewIdentifier([cb = std::move(callback)](bool ok, std::string reply) {
        std::optional<std::string> uid = Decode(ok, reply);
        Call(cb, uid.has_value(), uid.value_or(""));
    });
}

void UniqueIdentifier::ClearDeviceUid() {
    // Loaded marks the keychain as read before the cache is emptied, so the next asynchronous call
    // goes to the service.
    Loaded().deviceUid.clear();
    Keychain::SaveUserData(Utilities::DeviceUidKey(), std::string());
}

void UniqueIdentifier::ResetForTest() {
    State& s = TheState();
    const unsigned next = s.generation + 1;
    s = State{};
    s.generation = next;
}

}  // namespace KVPublic::UniqueIdentifier
