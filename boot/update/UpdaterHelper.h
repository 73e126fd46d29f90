#pragma once
// KVPublic::UpdaterHelper: the resource updater, a component on "GameManager/Updater". It brings the asset
// folder up to the patch that the update server announces: it fetches the remote update manifest, follows a
// move of the manifest to a new address, detects a newer application package, compares the local and remote
// patch numbers, fetches the patch list, downloads every changed file, checks each file's digest and installs
// the whole patch at once. Formats: docs/formats.md, "Update manifest and patch list".
//
// Its host (the start-up routine) subscribes to the five events and calls StartUpdater. Each attempt ends in
// exactly one of: OnComplete (after zero or more OnChange); OnNewBundle; a failure (a silent restart,
// OnError with the failure's code after the 5th and 10th attempt, OnError with FailExceedTheLimit from the
// 15th on); a move of the manifest (a restart); or OnViaCarrierData, after which the attempt waits for
// IgnoreViaCarrierData. After OnError nothing runs until the host calls RestartUpdater.
//
// Safety (docs/architecture.md, "Resource updater"):
// - A patch is installed whole or not at all (KVPublic::PatchTransaction): files are downloaded into a
//   staging folder and checked there; only when every file of the patch is in and checked are they moved
//   into the asset folder, and the local manifest is written once after the moves. A file whose digest
//   fails is deleted and never moved; when the updater gives up, the asset folder holds the old patch whole.
//   A patch that a killed process left half installed is finished or undone when the component is created
//   and before every attempt.
// - Requests have time-outs: 5 s for the manifest and the patch list, and for every request a stall time-out
//   (no byte for StallTimeout, 30 s unless set), which ends a stalled patch-file download with code 6.
// - A move of the manifest needs a remote manifest with an "AppVersion" (a portal page or an empty body fails
//   with code 2 first); an empty "UpdateInfoUrl" is no move; more than 3 moves in a row fail with code 1.
// - The digests come from the same unauthenticated patch list as the files: they guard against damage in
//   transit and on disk, not against a hostile server.
//
// Main thread only: the attempts are routines on this component; requests are polled.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "boot/update/UpdaterEvents.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Routine.h"

namespace engine {
class WebRequest;
}

namespace KVPublic {

class KVUpdateIni;

class UpdaterHelper : public engine::Component {
public:
    // Handlers take (sender, event data), the sender being this updater. OnComplete carries no data;
    // OnViaCarrierData carries none either (a null data object).
    engine::Event<UpdaterHelper&, const UpdaterOnChange&> OnChange;
    engine::Event<UpdaterHelper&, const UpdaterOnNewBundle&> OnNewBundle;
    engine::Event<UpdaterHelper&, const UpdaterOnError&> OnError;
    engine::Event<UpdaterHelper&> OnComplete;
    engine::Event<UpdaterHelper&> OnViaCarrierData;

    std::string remoteIniUrl;              // the address of the remote manifest in use; "" until found
    std::string localBundleVer = "0.0.0";  // the packaged manifest's "AppVersion"
    int tryTimes = 0;                      // attempts started (never reset)
    int tryTimeLimit = 15;
    bool ignoreViaCarrierData = false;  // once set, stays set

    // Longest time without a byte on any of the updater's requests (set before an attempt starts).
    std::chrono::milliseconds StallTimeout() const { return _stallTimeout; }
    void StallTimeout(std::chrono::milliseconds value) { _stallTimeout = value; }

    // RestartUpdater("First Start Game").
    void StartUpdater();
    // Logs `[UpdaterHelper] RestartUpdater for reason: "<reason>", trytimes: <tryTimes>`, counts the attempt
    // and starts it as a routine on this component. An attempt still running is not stopped.
    void RestartUpdater(const std::string& reason);
    // Lets an attempt waiting at the carrier-data gate go on at its next frame, and later attempts not ask.
    void IgnoreViaCarrierData() { ignoreViaCarrierData = true; }

    // At most this many moves of the manifest in a row; the next one fails with GetRemoteIniError.
    static constexpr int kMaxMoves = 3;

protected:
    // Finishes or undoes a patch left half installed by a killed process.
    void OnCreate() override;

private:
    struct Attempt;
    struct Failure {
        UpdaterError code;
        std::string message;
    };

    engine::Routine BeginUpdate();
    // The steps of one attempt and its nested lookups. None of them throws: a failure is recorded in the
    // attempt, and BeginUpdate hands it to HandleError.
    engine::Routine RunAttempt(Attempt& a);
    engine::Routine LoadRemoteIniUrl(Attempt& a);
    engine::Routine LoadLocalBundleVersion(Attempt& a);
    engine::Routine DownloadFiles(Attempt& a);
    // Reads the packaged manifest into `ini`: by web request when its path holds "://", else as a file.
    // `failure` is "" on success; otherwise it holds the reason, which is also written as the engine error
    // "[<label>] failed from www <reason>" or "[<label>] failed from path <reason>".
    engine::Routine ReadPackagedIni(KVUpdateIni& ini, std::string& failure, const char* label);
    // A GET with the stall time-out, a total time-out when above 0, and the body written to `toFile` when
    // given; sent.
    std::shared_ptr<engine::WebRequest> Get(const std::string& url, int timeoutSeconds,
                                            const std::string& toFile = {}) const;

    void HandleError(UpdaterError err, const std::string& msg);
    void UpdateProgress(int64_t totalCount, int64_t finishedCount);
    void CompleteUpdater();
    // Runs KVPublic::PatchTransaction::Recover; the failure's text when a patch stays half installed.
    static std::string RecoverPatch();

    std::chrono::milliseconds _stallTimeout{30000};
    int _moves = 0;                // moves of the manifest since an attempt last got past the move check
    bool _bundleVerKnown = false;  // a read of the packaged "AppVersion" has succeeded in this run
};

}  // namespace KVPublic
