/*
 * Runs the start-up resource update as a chain of coroutines. StartUpdater and RestartUpdater
 * start BeginUpdate, which owns one Attempt and hands it by reference to RunAttempt and its
 * sub-steps. They work through recovery, the remote manifest, the version checks, the patch list
 * and the downloads, and end in PatchTransaction::Commit. A step reports failure by filling
 * Attempt::failure and returning, and BeginUpdate then lets HandleError choose between a retry and
 * OnError. The manifest address, the application version, the try count and the move count live in
 * the helper itself, so they carry over from one attempt to the next, while an Attempt starts
 * empty.
 */
#include "boot/update/UpdaterHelper.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "boot/PlatformServices.h"
#include "boot/update/FileMD5.h"
#include "boot/update/KVUpdateIni.h"
#include "boot/update/PatchTransaction.h"
#include "boot/update/VersionManager.h"
#include "engine/Log.h"
#include "engine/http/WebRequest.h"
#include "engine/io/Files.h"
#include "engine/text/Format.h"

namespace KVPublic {

using engine::text::Format;

// The state of one attempt, kept between its steps.
struct UpdaterHelper::Attempt {
    // Still empty when an attempt ends by completing, by offering a new application package or by
    // restarting for a moved manifest, so BeginUpdate does not call HandleError in those cases.
    std::optional<Failure> failure;
    std::string address;  // of the remote manifest
    KVUpdateIni remote;
    KVUpdateIni patchList;
    KVUpdateIni local;
    std::string remoteBundleVer;
    int32_t localResVer = 0;
    int32_t remoteResVer = 0;
    std::string rootPatchUrl;
    std::string patchInfoUrl;
    std::vector<std::string> targets;
    int64_t totalSize = 0;
    // Adds up the sizes given in the patch list, not bytes counted on disk, and includes files
    // reused from the staging folder.
    int64_t downloadedFileSize = 0;
    // Filled by DownloadFiles in target order and handed to Commit, which expects each entry to be
    // staged under the RelativePath of its key.
    std::vector<PatchTransaction::File> files;  // downloaded and checked

    // The first failure is kept and later ones are ignored, so the reported code is that of the
    // original cause.
    void Fail(UpdaterError code, std::string message) {
        if (!failure) failure = Failure{code, std::move(message)};
    }
};

namespace {

// Limit for the small text files (both manifests and the patch list). Patch files are requested
// with 0 instead, as their transfer may rightly take longer.
constexpr int kManifestTimeoutSeconds = 5;

std::string SaveFailed(std::string_view key, std::string_view reason) {
    return Format("[Update][SaveResourceFailed]Write file failed, {0}, reason: {1}", std::string(key),
                  std::string(reason));
}

// Failures of a download to a file that come from the disk rather than from the transfer (the texts of
// engine::WebRequest::DownloadTo).
bool IsFileError(const std::string& error) {
    // The error text is all that tells the two cases apart: "cannot write ..." is reported as
    // SaveResourceFailed, any other text as DownloadResourceFailed. These prefixes must stay in
    // step with the texts of WebRequest, or a disk failure is reported as a download failure.
    for (std::string_view prefix : {"cannot create a file beside ", "cannot write ", "cannot replace "})
        if (error.starts_with(prefix)) return true;
    return false;
}

// Meaningful once IsDone is true; callers wait for that first, then read Error() or the body.
bool Failed(const engine::WebRequest& r) {
    return r.IsNetworkError() || r.IsHttpError();
}

}  // namespace

// The result is dropped here because RunAttempt runs the recovery again and reports a failure
// through the attempt.
void UpdaterHelper::OnCreate() {
    RecoverPatch();
}

// Returns "" unless recovery failed. A finished patch, an undone one and no journal at all count
// alike, since in each case no patch is left half installed.
std::string UpdaterHelper::RecoverPatch() {
    if (PatchTransaction::Recover() == PatchTransaction::Recovery::Failed)
        return "an interrupted patch could not be finished or undone";
    return {};
}

void UpdaterHelper::StartUpdater() {
    RestartUpdater("First Start Game");
}

// Counts the try before starting the routine, so HandleError sees the number of the attempt that
// failed. A restart for a moved manifest counts as a try too. The new routine has its own Attempt
// and shares only the helper's members with the one that called it.
void UpdaterHelper::RestartUpdater(const std::string& reason) {
    engine::log::Info("[UpdaterHelper] RestartUpdater for reason: \"" + reason +
                      "\", trytimes: " + std::to_string(tryTimes));
    tryTimes += 1;
    StartRoutine(BeginUpdate());
}

// Below the limit a failure restarts at once, except that each fifth try raises OnError and stops.
// Counting from 0 with a limit of 20, say, failures 1 to 4 restart, failure 5 raises OnError with
// its own code, and after that something outside must call RestartUpdater to go on. From try 20
// onwards the code given is FailExceedTheLimit, whatever the cause, which is then found only in
// the log.
void UpdaterHelper::HandleError(UpdaterError err, const std::string& msg) {
    engine::log::Error(msg);
    if (tryTimes < tryTimeLimit) {
        if (tryTimes > 0 && tryTimes % 5 == 0)
            OnError.Invoke(*this, UpdaterOnError{err});
        else
            RestartUpdater(msg);
    } else {
        engine::log::Error("[Update][FailExceedTheLimit] ReStartUpdater exceed the limit!");
        OnError.Invoke(*this, UpdaterOnError{UpdaterError::FailExceedTheLimit});
    }
}

void UpdaterHelper::UpdateProgress(int64_t totalCount, int64_t finishedCount) {
    OnChange.Invoke(*this, UpdaterOnChange{totalCount, finishedCount});
}

void UpdaterHelper::CompleteUpdater() {
    OnComplete.Invoke(*this);
}

// Returns a request that is already sent, so every option has to be set before Send. A timeout of
// 0 sets no overall limit and leaves the stall timeout as the bound. Without toFile the body is
// read through Text().
std::shared_ptr<engine::WebRequest> UpdaterHelper::Get(const std::string& url, int timeoutSeconds,
                                                       const std::string& toFile) const {
    auto request = engine::WebRequest::Get(url);
    if (timeoutSeconds > 0) request->Timeout(timeoutSeconds);
    request->StallTimeout(_stallTimeout);
    if (!toFile.empty()) request->DownloadTo(toFile);
    request->Send();
    return request;
}

// Loads the ini shipped with the application and reports through `failure`, which is "" on
// success. The caller owns `ini` and `failure` and must keep both alive while it awaits this
// routine.
engine::Routine UpdaterHelper::ReadPackagedIni(KVUpdateIni& ini, std::string& failure, const char* label) {
    failure.clear();
    const std::string path = KVUpdateIni::engineIniPath();
    // A path with a scheme cannot be opened as an ordinary file, so it is read through a web
    // request.
    if (path.find("://") != std::string::npos) {
        std::shared_ptr<engine::WebRequest> request;
        try {
            request = Get(path, kManifestTimeoutSeconds);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (request) {
            // The wait stands outside the try blocks' handlers because C++ does not allow co_await
            // inside a catch; the error is carried out in `failure` instead.
            engine::Until done1{[request] { return request->IsDone(); }};
            co_await done1;
            if (Failed(*request)) {
                failure = request->Error();
            } else {
                try {
                    ini.LoadText(request->Text());
                } catch (const std::exception& e) {
                    failure = e.what();
                }
            }
        }
        if (!failure.empty())
            engine::log::Error(Format(std::string("[") + label + "] failed from www {0}", failure));
    } else {
        try {
            ini.Load(path);
        } catch (const std::exception& e) {
            failure = e.what();
            engine::log::Error(Format(std::string("[") + label + "] failed from path {0}", failure));
        }
    }
}

// Looks for the address in three places, the first hit winning: the one remembered from an earlier
// attempt, the local manifest, then the packaged ini. If none has it, a.address stays empty and
// RunAttempt turns that into RemoteIniUrlError.
engine::Routine UpdaterHelper::LoadRemoteIniUrl(Attempt& a) {
    if (!remoteIniUrl.empty()) {
        a.address = remoteIniUrl;
        co_return;
    }
    std::string url;
    try {
        url = KVUpdateIni::LocalUpdateIni().GetRemoteIniUrl();
    } catch (const std::exception& e) {
        engine::log::Error(Format("[LoadRemoteIniUrl] failed from path {0}", e.what()));
    }
    // Reached both when the local manifest could not be read and when it holds no address.
    if (url.empty()) {
        KVUpdateIni packaged;
        std::string failure;
        co_await ReadPackagedIni(packaged, failure, "LoadRemoteIniUrl");
        if (failure.empty()) url = packaged.GetRemoteIniUrl();
    }
    // An empty result is stored as well, which makes the next attempt search again.
    remoteIniUrl = url;
    a.address = url;
}

// On failure the members keep their values, so a version read by an earlier attempt still serves;
// _bundleVerKnown stays false only if no read has succeeded yet.
engine::Routine UpdaterHelper::LoadLocalBundleVersion(Attempt&) {
    KVUpdateIni packaged;
    std::string failure;
    co_await ReadPackagedIni(packaged, failure, "LoadLocalBundleVersion");
    if (failure.empty()) {
        localBundleVer = packaged.GetBundleVersion();
        _bundleVerKnown = true;
    }
}

// The Attempt lives in this coroutine's frame, which outlasts RunAttempt and its sub-routines
// because each is awaited. HandleError comes last, as it may start the next attempt.
engine::Routine UpdaterHelper::BeginUpdate() {
    engine::log::Info("[UpdaterHelper] BeginUpdate");
    Attempt a;
    co_await RunAttempt(a);
    if (a.failure) HandleError(a.failure->code, a.failure->message);
}

// Each early exit either records a failure first or is a deliberate end without one. Exceptions
// not handled at their step are turned into SaveResourceFailed at the bottom, so they too reach
// HandleError.
engine::Routine UpdaterHelper::RunAttempt(Attempt& a) {
    try {
        // A patch that a killed process left half installed is finished (or undone) before anything else.
        if (std::string error = RecoverPatch(); !error.empty()) {
            // Going on would be pointless: while the journal is there, Commit refuses to install
            // another patch.
            a.Fail(UpdaterError::SaveResourceFailed, SaveFailed(PatchTransaction::kManifestKey, error));
            co_return;
        }
        co_await engine::NextFrame{};

        // The address of the remote manifest.
        co_await LoadRemoteIniUrl(a);
        engine::log::Info("RemoteIniUrl:" + a.address);
        if (a.address.empty()) {
            a.Fail(UpdaterError::RemoteIniUrlError,
                   "[Update][RemoteIniUrlError]LoadRemoteIniUrl failed, Url refrence null or empty");
            co_return;
        }

        // The remote manifest.
        std::shared_ptr<engine::WebRequest> request = Get(a.address, kManifestTimeoutSeconds);
        // The predicate holds its own shared_ptr, so the request it polls stays alive even after
        // `request` is reset or reused for the patch list.
        engine::Until done2{[request] { return request->IsDone(); }};
        co_await done2;
        if (Failed(*request)) {
            a.Fail(UpdaterError::GetRemoteIniError,
                   Format("[Update][GetRemoteIniError]GetUrl {0} failed for {1}", request->Url(),
                          request->Error()));
            co_return;
        }
        engine::log::Info("[UpdaterHelper] LoadRemoteIni");
        co_await engine::NextFrame{};
        try {
            a.remote.LoadText(request->Text());
        } catch (const std::exception& e) {
            a.Fail(UpdaterError::LoadRemoteIniFailed,
                   Format("[Update][LoadRemoteIniFailed]LoadRemoteIni:{0} Exception.{1}", remoteIniUrl,
                          e.what()));
            co_return;
        }
        request.reset();
        // A body that is no manifest (an empty answer, a portal page) is refused before it can move anything.
        a.remoteBundleVer = a.remote.GetBundleVersion();
        if (a.remoteBundleVer.empty()) {
            a.Fail(UpdaterError::LoadRemoteIniFailed,
                   "[Update][LoadRemoteIniFailed]RemoteBundleVersion is Empty");
            co_return;
        }
        // Checked here so that the comparison further down works on a version that can be parsed;
        // the local version gets the same check before it.
        if (!KVUpdateIni::ParseVersion(a.remoteBundleVer)) {
            a.Fail(UpdaterError::LoadRemoteIniFailed,
                   Format("[Update][LoadRemoteIniFailed]Illegal AppVersion: {0}", a.remoteBundleVer));
            co_return;
        }

        // A move of the manifest to another address: recorded locally, and the next attempt asks there.
        const std::string moved = a.remote.GetRemoteIniUrl();
        if (!moved.empty() && moved != a.address) {
            // _moves counts moves already followed, and the one refused here is added in the
            // message. With a limit of 3, three moves are followed and the fourth fails as "moved
            // 4 times". The limit keeps manifests that point at each other from restarting the
            // updater forever.
            if (_moves >= kMaxMoves) {
                a.Fail(
                    UpdaterError::GetRemoteIniError,
                    Format(
                        "[Update][GetRemoteIniError]GetUrl {0} failed for the manifest moved {1} times in a "
                        "row (now to {2})",
                        a.address, _moves + 1, moved));
                co_return;
            }
            // The new address is saved before remoteIniUrl changes. If saving fails, the next
            // attempt asks the old address again and meets the same move.
            try {
                KVUpdateIni local = KVUpdateIni::LocalUpdateIni();
                local.SetRemoteIniUrl(moved);
                local.Save(KVUpdateIni::updateIniPath());
            } catch (const std::exception& e) {
                a.Fail(UpdaterError::SaveResourceFailed, SaveFailed(KVUpdateIni::updateInfoFile, e.what()));
                co_return;
            }
            remoteIniUrl = moved;
            ++_moves;
            // Must be followed by a return with no failure set, otherwise BeginUpdate would call
            // HandleError and could start a second attempt beside this one.
            RestartUpdater("New RemoteIniUrl Updated");
            co_return;
        }
        // This manifest names no other address, so the row of moves is over.
        _moves = 0;

        // A newer application package.
        engine::log::Info("[UpdaterHelper] Compare bundleversion");
        co_await LoadLocalBundleVersion(a);
        // Passed on before the local version is checked, so it is set even when the attempt stops
        // at one of the checks below.
        VersionManager::Instance().SetRemoteCommonVersion(a.remote.GetCommonVersion());
        if (!_bundleVerKnown) {
            // Comparing with the initial "0.0.0" would offer every device a new application.
            a.Fail(UpdaterError::LoadRemoteIniFailed,
                   "[Update][LoadRemoteIniFailed]LocalBundleVersion is Unknown");
            co_return;
        }
        if (!KVUpdateIni::ParseVersion(localBundleVer)) {
            a.Fail(UpdaterError::LoadRemoteIniFailed,
                   Format("[Update][LoadRemoteIniFailed]Illegal AppVersion: {0}", localBundleVer));
            co_return;
        }
        // A remote version that is equal or older falls through to the patch numbers. A comparison
        // without a result counts as equal, so it offers no new package.
        if (KVUpdateIni::CompareVersion(a.remoteBundleVer, localBundleVer).value_or(0) > 0) {
            // The attempt ends here with neither OnComplete nor a failure, so there is no retry
            // and no patch is fetched; what follows is up to the listener.
            OnNewBundle.Invoke(*this, UpdaterOnNewBundle{a.remoteBundleVer, a.remote.GetAppUrl(),
                                                         a.remote.GetAppPackageMd5()});
            engine::log::Info(Format("[UpdaterHelper] localBundleVer:{0} remoteBundleVer:{1}", localBundleVer,
                                     a.remoteBundleVer));
            co_return;
        }

        // The patch numbers.
        engine::log::Info("[UpdaterHelper] Anylise remote ini");
        // Read after recovery, which may just have written a higher patch number. The same copy
        // supplies the number and the digests that select the files.
        a.local = KVUpdateIni::LocalUpdateIni();
        a.localResVer = a.local.GetResVersion();
        a.remoteResVer = a.remote.GetResVersion();
        engine::log::Info(
            Format("[UpdaterHelper] resver local: {0}, remote {1}", a.localResVer, a.remoteResVer));
        // Local 12 against remote 12 or 11 completes at once; local 12 against remote 13 goes on
        // to the patch list.
        if (a.localResVer >= a.remoteResVer) {
            PatchTransaction::Discard();  // files staged for a patch that is no longer wanted
            CompleteUpdater();
            co_return;
        }

        // The patch list.
        a.rootPatchUrl = a.remote.GetPatchUrl();
        // Only the prefix is tested; an empty address is refused here as well.
        if (!a.rootPatchUrl.starts_with("http")) {
            a.Fail(UpdaterError::IllegalPatchUrl,
                   Format("[Update][IllegalPatchUrl]Illegal rootPatchUrl: {0}", a.rootPatchUrl));
            co_return;
        }
        a.patchInfoUrl = a.rootPatchUrl + "/" + KVUpdateIni::patchInfoFile;
        request = Get(a.patchInfoUrl, kManifestTimeoutSeconds);
        engine::Until done3{[request] { return request->IsDone(); }};
        co_await done3;
        if (Failed(*request)) {
            a.Fail(UpdaterError::GetPatchIniFailed,
                   Format("[Update][GetPatchIniFailed]GetUrl {0} failed for {1}", request->Url(),
                          request->Error()));
            co_return;
        }
        engine::log::Info("[UpdaterHelper] LoadPatchIni");
        co_await engine::NextFrame{};
        std::string notAList;
        // The reason is collected in a string so that an unreadable text, a missing section and an
        // empty section share one failure path below.
        try {
            a.patchList.LoadText(request->Text());
            const IniSection* files = a.patchList.TryGetSection("MD5");
            // A body that is no patch list would otherwise raise the patch number without a single file.
            if (!files)
                notAList = "no MD5 section";
            else if (files->Count() == 0)
                notAList = "no file in the MD5 section";
        } catch (const std::exception& e) {
            notAList = e.what();
        }
        request.reset();
        if (!notAList.empty()) {
            a.Fail(UpdaterError::LoadPatchIniFailed,
                   Format("[Update][LoadPatchIniFailed]LoadPatchIni:{0} Exception. {1}", a.patchInfoUrl,
                          notAList));
            co_return;
        }

        // The files to fetch.
        KVUpdateIni::PatchTargets targets = KVUpdateIni::SelectPatchFiles(a.local, a.patchList);
        a.targets = std::move(targets.keys);
        a.totalSize = targets.totalSize;
        for (const std::string& key : a.targets) {
            engine::log::Info("[UpdaterHelper] Add to download: " + key);
            engine::log::Info(Format("[UpdaterHelper] localmd5: {0}, remotemd5: {1}", a.local.GetFileMD5(key),
                                     a.patchList.GetFileMD5(key)));
        }

        // On the carrier network the player is asked first, once per run.
        if (!a.targets.empty() && !ignoreViaCarrierData &&
            VAvivozozo::PlatformServices::CheckViaCarrierData()) {
            OnViaCarrierData.Invoke(*this);
            // Suspends the attempt, with no time limit, until something sets ignoreViaCarrierData.
            // The flag is not cleared here, so later attempts do not ask again. The predicate
            // reads it through `this`, so the helper must outlive the wait.
            engine::Until done4{[this] { return ignoreViaCarrierData; }};
            co_await done4;
        }

        engine::log::Info("[UpdaterHelper] Begin download");
        UpdateProgress(a.totalSize, 0);
        co_await engine::NextFrame{};
        co_await DownloadFiles(a);
        // DownloadFiles reports through the attempt rather than by throwing, so this check is what
        // keeps an incomplete set of files from being committed.
        if (a.failure) co_return;

        // Every file is in and checked: the patch goes into the asset folder at once.
        try {
            // Also runs when no file had to be fetched: the list is then empty, nothing is moved,
            // and the manifest just takes the new patch number.
            PatchTransaction::Commit(a.files, a.remoteResVer);
        } catch (const PatchTransaction::Error& e) {
            a.Fail(UpdaterError::SaveResourceFailed, SaveFailed(e.Key(), e.Reason()));
            co_return;
        }
        engine::log::Info("[UpdaterHelper] Ready to start game");
        co_await engine::Seconds{0.1f};
        CompleteUpdater();
    } catch (const std::exception& e) {
        // What is left to fail here is the local manifest (reading it, or writing it).
        a.Fail(UpdaterError::SaveResourceFailed, SaveFailed(KVUpdateIni::updateInfoFile, e.what()));
    }
}

// Fetches the targets one after another and stops at the first failure. Files staged so far stay
// in the staging folder, where the next attempt can pick them up.
engine::Routine UpdaterHelper::DownloadFiles(Attempt& a) {
    for (const std::string& key : a.targets) {
        const std::string targetUrl = a.rootPatchUrl + "/" + key;
        engine::log::Info("[UpdaterHelper] Downloading: " + targetUrl);
        // The address uses the key as listed, while the place on disk uses its cleaned form:
        // "ui/./a/../b.dat" is stored as "ui/b.dat". A key such as "../b.dat" has no such form and
        // ends the attempt before anything is requested.
        std::optional<std::string> relative = PatchTransaction::RelativePath(key);
        if (!relative) {
            a.Fail(UpdaterError::SaveResourceFailed, SaveFailed(key, "the name leaves the asset folder"));
            co_return;
        }
        // Asked before the download so that no transfer is spent on a file Commit would refuse.
        // Commit asks again, since the folder may have changed by then.
        if (std::string reason = PatchTransaction::CheckTarget(*relative); !reason.empty()) {
            a.Fail(UpdaterError::SaveResourceFailed, SaveFailed(key, reason));
            co_return;
        }
        co_await engine::NextFrame{};

        const std::string staged = PatchTransaction::StagedPath(*relative);
        const std::string remotemd5 = a.patchList.GetFileMD5(key);
        // A file staged by an earlier attempt (or run) serves again once its digest is checked.
        bool staged_ok = false;
        if (engine::files::FileExists(staged)) {
            // A staged file whose digest cannot be computed counts as not staged and is downloaded
            // again.
            try {
                staged_ok = FileMD5::GetFileMD5(staged) == remotemd5;
            } catch (const std::exception&) {
            }
        }
        if (staged_ok) {
            engine::log::Info("[UpdaterHelper] Already downloaded: " + key);
        } else {
            std::shared_ptr<engine::WebRequest> request;
            try {
                // A folder can stand where the file must go, for instance when an earlier patch
                // staged "a/b" and this one has a file "a".
                if (engine::files::FolderExists(staged)) engine::files::DeleteFolder(staged);
                engine::files::CreateFolder(engine::files::FolderName(staged));
                request = Get(targetUrl, 0, staged);
            } catch (const std::exception& e) {
                a.Fail(UpdaterError::SaveResourceFailed, SaveFailed(key, e.what()));
                co_return;
            }
            // Sleeps before the first look, so even an instant transfer takes one pause of 0.1
            // seconds.
            do {
                co_await engine::Seconds{0.1f};
            } while (!request->IsDone());
            if (Failed(*request)) {
                const std::string& error = request->Error();
                // Separates a full or unwritable disk from a failed transfer, which have different
                // error codes.
                if (IsFileError(error))
                    a.Fail(UpdaterError::SaveResourceFailed, SaveFailed(key, error));
                else
                    a.Fail(UpdaterError::DownloadResourceFailed,
                           Format("[Update][DownloadResourceFailed]Download failed, url: {0} error: {1}",
                                  request->Url(), error));
                co_return;
            }
        }
        co_await engine::NextFrame{};

        std::string newmd5;
        // Hashes what is on disk now, for a fresh download and a reused file alike, so the digest
        // handed to Commit is one computed from the staged file itself.
        try {
            newmd5 = FileMD5::GetFileMD5(staged);
        } catch (const std::exception& e) {
            a.Fail(UpdaterError::CheckMD5Exception, std::string("[Update][CheckMD5Exception]") + e.what());
            co_return;
        }
        a.downloadedFileSize += a.patchList.GetFileSize(key);
        UpdateProgress(a.totalSize, a.downloadedFileSize);
        if (newmd5 != remotemd5) {
            // Never installed: the next attempt fetches the file again.
            try {
                // An error while deleting can be ignored, because the next attempt compares the
                // digest before it reuses a staged file.
                engine::files::DeleteFile(staged);
            } catch (const std::exception&) {
            }
            a.Fail(
                UpdaterError::CheckMD5Exception,
                Format("[Update][CheckMD5Exception]MD5 Do not match {0}, {1} : {2}", key, newmd5, remotemd5));
            co_return;
        }
        a.files.push_back({key, newmd5});
    }
}

}  // namespace KVPublic
