#pragma once
// VersionManager: the versions the program shows and reports (application version, resource patch number,
// common-resource version of the packaged and of the remote update manifest) and the first-run flags the
// start-up routine sets for the scripts. It reads the local and the packaged copies of the update manifest
// (boot/update/KVUpdateIni.h) and can overwrite the local copy with the packaged one.
//
// Main thread only. The two steps that fetch the packaged copy (LoadEngineVersion, MoveEngineIniToLocal) are
// routines for the host's components and, for Lua coroutines, operations that Lua waits on with Yield.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "boot/update/KVUpdateIni.h"
#include "engine/AsyncOperation.h"
#include "engine/Routine.h"

class VersionManager {
public:
    // The shared instance, made on first use and never freed.
    static VersionManager& Instance();

    // A separate instance (not the shared one), with the initial values: application version "0.0.1",
    // every number 0, no document, both flags false.
    VersionManager();
    // Ends any fetch still in flight (its operation completes with an error).
    ~VersionManager();
    VersionManager(const VersionManager&) = delete;
    VersionManager& operator=(const VersionManager&) = delete;

    // The manifest document last loaded; none before the first load.
    const std::shared_ptr<KVPublic::KVUpdateIni>& Ini() const { return _ini; }
    const std::string& AppVersion() const { return _appVersion; }
    int32_t CommonVersion() const { return _commonVersion; }
    int32_t PatchVersion() const { return _patchVersion; }

    // The document becomes a fresh one of the local copy (empty when the file is missing); the application
    // version and the patch number become its values ("" and 0 when absent). The common version stays.
    void LoadLocalVersion();

    // Fetches the packaged copy with a web request and lays its sections over the document held (an empty
    // document when none is held yet); the three versions then become the document's. A failed fetch throws
    // out of the routine (engine::IoError); the versions keep their values then.
    engine::Routine LoadEngineVersion();
    // Fetches the packaged copy and writes its bytes over the local copy (atomically). A failed fetch or an
    // empty body writes nothing (an engine warning says why). Nothing is reloaded.
    engine::Routine MoveEngineIniToLocal();

    // The same two steps for a Lua coroutine: the operation is done when the step has ended; a failure is an
    // engine error line (the step's own texts). The step runs whether or not anyone waits for it.
    std::shared_ptr<engine::AsyncOperation> LoadEngineVersionOperation();
    std::shared_ptr<engine::AsyncOperation> MoveEngineIniToLocalOperation();
    // The failure of an operation made by the two members above, once it is done: "" when the step
    // succeeded (and for any other operation), else the text of its engine error line.
    static std::string OperationError(const engine::AsyncOperation& operation);

    void SetRemoteCommonVersion(int32_t version) { _remoteCommonVersion = version; }
    bool IsTheLastestCommonVersion() const { return _commonVersion == _remoteCommonVersion; }

    bool firstTimeRun = false;
    bool overInstallRun = false;

    // Puts the shared instance back to its initial values (tests).
    static void ResetInstanceForTest();

private:
    struct Fetch;
    enum class Step { LoadEngineVersion, MoveEngineIniToLocal };

    std::shared_ptr<Fetch> StartFetch(Step step, bool logFailure);
    void Finish(Fetch& fetch);
    void ApplyEngineIni(const std::vector<uint8_t>& bytes);
    void EndFetches();

    std::shared_ptr<KVPublic::KVUpdateIni> _ini;
    std::string _appVersion = "0.0.1";
    int32_t _commonVersion = 0;
    int32_t _remoteCommonVersion = 0;
    int32_t _patchVersion = 0;
    std::vector<std::shared_ptr<Fetch>> _fetches;  // in flight
};
