/*
 * Holds the version values read from the local manifest and from the packaged one, which arrives
 * by web request. StartFetch lists a Fetch in _fetches and sends its request; when that completes,
 * Finish takes the Fetch off the list, applies or stores the body and ends it. The routines wait
 * on the Fetch and turn its error text into an IoError, while the Operation variants hand the
 * Fetch to the caller and have the error logged. LoadLocalVersion needs no fetch and takes effect
 * at once.
 */
#include "boot/update/VersionManager.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/http/WebRequest.h"
#include "engine/io/Files.h"
#include "engine/text/Text.h"

// One fetch of the packaged copy: the request in flight and, once it has ended, the failure text.
struct VersionManager::Fetch : engine::AsyncOperation {
    Step step = Step::LoadEngineVersion;
    bool logFailure = false;
    // Null once the fetch has ended, which makes a late request callback do nothing.
    VersionManager* owner = nullptr;
    std::shared_ptr<engine::WebRequest> request;
    std::string error;

    // The error text is set before Complete, because completion handlers run inside that call and
    // may read it.
    void End(std::string failure) {
        owner = nullptr;
        request.reset();
        error = std::move(failure);
        if (logFailure && !error.empty()) engine::log::Error(error);
        Complete();
    }
};

namespace {

const char* StepName(bool load) {
    return load ? "LoadEngineVersion" : "MoveEngineIniToLocal";
}

}  // namespace

VersionManager& VersionManager::Instance() {
    static VersionManager* instance = new VersionManager();  // lives for the process
    return *instance;
}

VersionManager::VersionManager() = default;

VersionManager::~VersionManager() {
    EndFetches();
}

// The list is moved to a local first, so a completion handler that starts another fetch adds to
// the emptied _fetches and does not disturb the loop.
void VersionManager::EndFetches() {
    std::vector<std::shared_ptr<Fetch>> pending = std::move(_fetches);
    _fetches.clear();
    for (auto& f : pending)
        f->End(std::string(StepName(f->step == Step::LoadEngineVersion)) +
               ": stopped, the version manager was reset or destroyed");
}

void VersionManager::ResetInstanceForTest() {
    VersionManager& vm = Instance();
    vm.EndFetches();
    vm._ini.reset();
    vm._appVersion = "0.0.1";
    vm._commonVersion = vm._remoteCommonVersion = vm._patchVersion = 0;
    vm.firstTimeRun = vm.overInstallRun = false;
}

void VersionManager::LoadLocalVersion() {
    _ini = std::make_shared<KVPublic::KVUpdateIni>(KVPublic::KVUpdateIni::LocalUpdateIni());
    _appVersion = _ini->GetBundleVersion();
    _patchVersion = _ini->GetResVersion();
}

void VersionManager::ApplyEngineIni(const std::vector<uint8_t>& bytes) {
    // A document is needed to lay the packaged sections over; a caller that has not loaded the local copy
    // gets the packaged copy alone.
    if (!_ini) _ini = std::make_shared<KVPublic::KVUpdateIni>();
    // The versions are read only after LoadText has returned, so a throw there leaves all three as
    // they were.
    _ini->LoadText(engine::text::DecodeText(bytes));
    _appVersion = _ini->GetBundleVersion();
    _commonVersion = _ini->GetCommonVersion();
    _patchVersion = _ini->GetResVersion();
}

std::shared_ptr<VersionManager::Fetch> VersionManager::StartFetch(Step step, bool logFailure) {
    auto fetch = std::make_shared<Fetch>();
    fetch->step = step;
    fetch->logFailure = logFailure;
    fetch->owner = this;
    fetch->request = engine::WebRequest::Get(KVPublic::KVUpdateIni::engineIniPath());
    // The fetch owns the request, so a strong capture in the request's callback could keep both
    // alive in a cycle.
    std::weak_ptr<Fetch> weak = fetch;
    fetch->request->OnComplete([weak](engine::WebRequest&) {
        if (auto f = weak.lock(); f && f->owner) f->owner->Finish(*f);
    });
    // Listed before Send, so that Finish can find the fetch however early the request completes.
    _fetches.push_back(fetch);
    fetch->request->Send();
    return fetch;
}

void VersionManager::Finish(Fetch& fetch) {
    // The fetch stays alive to the end of this call: the caller holds it.
    auto it =
        std::find_if(_fetches.begin(), _fetches.end(), [&](const auto& f) { return f.get() == &fetch; });
    // Takes over the list's reference, so the fetch has left _fetches before End runs its
    // handlers, and a handler that resets the manager cannot end it a second time.
    std::shared_ptr<Fetch> keep;
    if (it != _fetches.end()) {
        keep = std::move(*it);
        _fetches.erase(it);
    }
    const bool load = fetch.step == Step::LoadEngineVersion;
    const engine::WebRequest& r = *fetch.request;
    // Stays empty when a move only warns; its routine then does not throw and OperationError gives
    // "".
    std::string failure;
    if (r.IsNetworkError() || r.IsHttpError()) {
        std::string text = std::string(StepName(load)) + ": cannot read the packaged update manifest " +
                           r.Url() + ": " + r.Error();
        // A failed fetch stops LoadEngineVersion; MoveEngineIniToLocal only writes nothing.
        if (load)
            failure = std::move(text);
        else
            engine::log::Warning(text + "; the local copy stays as it was");
    } else {
        // An exception from decoding, loading or writing becomes the failure text, prefixed with
        // the step's name, instead of leaving through the request's callback.
        try {
            if (load) {
                ApplyEngineIni(r.Body());
            } else if (r.Body().empty()) {
                engine::log::Warning("MoveEngineIniToLocal: the packaged update manifest " + r.Url() +
                                     " is empty; the local copy stays as it was");
            } else {
                engine::files::WriteAllBytes(KVPublic::KVUpdateIni::updateIniPath(), r.Body());
            }
        } catch (const std::exception& e) {
            failure = std::string(StepName(load)) + ": " + e.what();
        }
    }
    fetch.End(std::move(failure));
}

engine::Routine VersionManager::LoadEngineVersion() {
    // This reference keeps the fetch alive after Finish has dropped it from the list, so its error
    // can still be read.
    std::shared_ptr<Fetch> fetch = StartFetch(Step::LoadEngineVersion, false);
    co_await std::static_pointer_cast<engine::AsyncOperation>(fetch);
    if (!fetch->error.empty()) throw engine::IoError(fetch->error);
}

engine::Routine VersionManager::MoveEngineIniToLocal() {
    std::shared_ptr<Fetch> fetch = StartFetch(Step::MoveEngineIniToLocal, false);
    co_await std::static_pointer_cast<engine::AsyncOperation>(fetch);
    if (!fetch->error.empty()) throw engine::IoError(fetch->error);
}

// The caller may drop the result: _fetches keeps the fetch alive until it ends, and End logs the
// failure.
std::shared_ptr<engine::AsyncOperation> VersionManager::LoadEngineVersionOperation() {
    return StartFetch(Step::LoadEngineVersion, true);
}

std::shared_ptr<engine::AsyncOperation> VersionManager::MoveEngineIniToLocalOperation() {
    return StartFetch(Step::MoveEngineIniToLocal, true);
}

// An operation still in flight also gives "", so check IsDone before taking "" as success.
std::string VersionManager::OperationError(const engine::AsyncOperation& operation) {
    const auto* fetch = dynamic_cast<const Fetch*>(&operation);
    return fetch && fetch->IsDone() ? fetch->error : std::string();
}
