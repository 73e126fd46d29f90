/*
 * Fills the asset folder from zip packages, in routines that start work on other threads and look
 * at it once per frame. HandleMiniPackage extracts the small package; Handle finds the full one,
 * downloads it if its file is not on the device, extracts it and then copies its manifest over the
 * local one. Both clear _isSucceed at the start and set it only once the work is done, so every
 * early co_return reports a failure. The package fields link the steps of Handle: the first step
 * sets them, and a download points them at the new file.
 */
#include "boot/update/AssetPackageHandler.h"

#include <exception>
#include <memory>

#include "boot/AndroidTools.h"
#include "boot/PlatformServices.h"
#include "boot/update/Decompressor.h"
#include "boot/update/HttpDownloader.h"
#include "boot/update/KVUpdateIni.h"
#include "boot/update/PackageInfo.h"
#include "boot/update/PatchTransaction.h"
#include "boot/update/VersionManager.h"
#include "engine/Log.h"
#include "engine/device/Device.h"
#include "engine/http/WebRequest.h"
#include "engine/io/Files.h"
#include "engine/text/Format.h"
#include "framework/resources/ResourceMgr.h"

namespace {

// The routine waits for the manifest request with no limit of its own, so this timeout is what
// ends a request that gets no answer.
constexpr int kManifestTimeoutSeconds = 5;

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // An empty search text is found at every position, so the loop below would never end.
    if (from.empty()) return text;
    // The search goes on behind the inserted text, so a replacement that contains the search text
    // is not replaced again: "a" to "aa" turns "aba" into "aabaa".
    for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
    return text;
}

std::string AssetsFolder() {
    return KVPublic::PatchTransaction::AssetsFolder();
}

// Before a package is extracted over the asset folder, an interrupted patch is finished or undone, so that
// it cannot later move its files over the package's.
void SettlePatch() {
    KVPublic::PatchTransaction::Recover();
}

}  // namespace

// For example, "/x/Android/data/app/files" becomes "/x/Android/obb/app". A path with neither text
// comes back unchanged.
std::string AssetPackageHandler::ObbFolder() {
    std::string path = ReplaceAll(engine::Device().persistentDataPath, "Android/data", "Android/obb");
    return ReplaceAll(std::move(path), "/files", "");
}

// Each version code has a folder of its own, so when Handle empties this folder it leaves the
// downloads of other application versions alone.
std::string AssetPackageHandler::DownloadFolder() {
    return engine::files::Combine(engine::files::Combine(engine::Device().persistentDataPath, "downloads"),
                                  std::to_string(VAvivozozo::AndroidTools::GetVersionCode()));
}

void AssetPackageHandler::CopyAssets(const std::string& sourceDir, const std::string& targetDir) {
    for (const std::string& file : engine::files::ListFiles(sourceDir, "*", true)) {
        // With sourceDir "/src", the file "/src/ui/a.png" leaves "/ui/a.png", and "ui/a.png" once
        // the separator is erased.
        std::string relative = ReplaceAll(file, sourceDir, "");
        // What is left starts with the separator; it names a place below targetDir, never the root.
        relative.erase(0, relative.find_first_not_of('/'));
        std::string target = engine::files::JoinInside(targetDir, relative);
        // The file may lie in a sub-folder that the target does not have yet, so its folder is
        // made before the copy.
        engine::files::CreateFolder(engine::files::FolderName(target));
        engine::files::Copy(file, target, true);
    }
}

engine::Routine AssetPackageHandler::HandleMiniPackage() {
    _isSucceed = false;
    // Declared outside the try block because the polling loop needs it too. It lives in the
    // routine's frame, so stopping the routine destroys it, and its destructor stops and joins the
    // worker.
    std::unique_ptr<VAvivozozo::Decompressor> decompressor;
    try {
        SettlePatch();
        std::string path = VAvivozozo::ResourceMgr::Instance().MoveMiniAssetOut();
        decompressor = std::make_unique<VAvivozozo::Decompressor>(path, AssetsFolder());
        decompressor->Start();
    } catch (const std::exception& e) {
        engine::log::Error(std::string("Decompress mini package failed. ") + e.what());
        co_return;
    }
    for (;;) {
        if (decompressor->IsError()) {
            // The text is logged before Dispose, which clears it.
            engine::log::Error("Decompress mini package failed. " + decompressor->Error());
            decompressor->Dispose();
            co_return;
        }
        if (decompressor->Complete()) {
            decompressor->Dispose();
            // Set before the last frame wait; a caller that waits for the routine to end sees the
            // final value.
            _isSucceed = true;
            co_await engine::NextFrame{};
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

// The callbacks are taken by value, as the routine still calls them long after the caller's
// arguments are gone. They are called from the routine and not from the worker threads.
engine::Routine AssetPackageHandler::Handle(DownloadRefresh onDownloadRefresh,
                                            DecompressRefresh onDecompressRefresh) {
    _isSucceed = false;
    // 1. Where the full package is: copied out of the application package, or the expansion package.
    try {
        SettlePatch();
        VAvivozozo::ResourceMgr& mgr = VAvivozozo::ResourceMgr::Instance();
        if (mgr.HasAssetPackageInternal()) {
            std::string path = mgr.MoveAssetsOut();
            // A copy that failed is missing from the temporary folder; the package is then downloaded
            // under its own name.
            if (path.empty())
                path = engine::files::Combine(VAvivozozo::ResourceMgr::PackageTempPath(),
                                              VAvivozozo::ResourceMgr::assetsPackageName);
            // The path is stored even if no file is there; the existence check after this step
            // decides between extraction and download.
            _packagePath = path;
            _packageName = engine::files::FileName(path);
            _packageDir = engine::files::FolderName(path);
        } else {
            _packageName = VAvivozozo::AndroidTools::GetObbName();
            _packageDir = ObbFolder();
            _packagePath = engine::files::Combine(_packageDir, _packageName);
        }
    } catch (const std::exception& e) {
        engine::log::Error(std::string("First-run install failed: ") + e.what());
        co_return;
    }
    co_await engine::NextFrame{};

    // 2-5. A package that is not on the device is downloaded.
    if (engine::files::FileExists(_packagePath)) {
        co_await engine::NextFrame{};
    } else {
        if (!VAvivozozo::PlatformServices::CheckConnection()) {
            engine::log::Warning("First-run install: no package at " + _packagePath + " and no network");
            co_return;
        }
        // The remote manifest's address, from the packaged manifest laid over the local one.
        VersionManager& versions = VersionManager::Instance();
        // The operation is kept in a local so that its error can still be read after the wait.
        std::shared_ptr<engine::AsyncOperation> load = versions.LoadEngineVersionOperation();
        co_await load;
        if (std::string error = VersionManager::OperationError(*load); !error.empty()) co_return;  // logged
        std::shared_ptr<engine::WebRequest> request;
        try {
            std::string url = versions.Ini() ? versions.Ini()->GetRemoteIniUrl() : std::string();
            request = engine::WebRequest::Get(url);
            request->Timeout(kManifestTimeoutSeconds);
            request->Send();
        } catch (const std::exception& e) {
            engine::log::Error(std::string("Download remote ini error: ") + e.what());
            co_return;
        }
        // The condition holds its own copy of the shared pointer, so the request stays alive while
        // it is polled.
        engine::Until done1{[request] { return request->IsDone(); }};
        co_await done1;
        if (request->IsNetworkError() || request->IsHttpError()) {
            engine::log::Error("Download remote ini error: " + request->Error());
            co_return;
        }
        KVPublic::KVUpdateIni remoteIni;
        std::unique_ptr<VAvivozozo::HttpDownloader> downloader;
        try {
            remoteIni.LoadText(request->Text());
            request.reset();
            // The server folder and the package name are joined: "base" and "main.7.app.obb" give
            // "base/main.7.app.obb". The name is the one chosen in step 1, so a packaged asset
            // whose copy failed is requested under its asset name.
            std::string obbUrl = engine::text::Format("{0}/{1}", remoteIni.GetObbUrl(), _packageName);
            std::string obbMd5 = remoteIni.GetObbMd5();
            // Every download starts from nothing.
            _packageDownloadDir = DownloadFolder();
            if (engine::files::FolderExists(_packageDownloadDir))
                engine::files::DeleteFolder(_packageDownloadDir);
            // Made again after the deletion, since the downloader is given a path inside it.
            engine::files::CreateFolder(_packageDownloadDir);
            downloader = std::make_unique<VAvivozozo::HttpDownloader>(VAvivozozo::PackageInfo(
                _packageName, obbUrl, engine::files::Combine(_packageDownloadDir, _packageName), obbMd5));
            downloader->Start();
        } catch (const std::exception& e) {
            engine::log::Error(std::string("First-run install failed: ") + e.what());
            co_return;
        }
        // Only Complete is tested here and the error is read after the loop, so a failed download
        // must also end up complete or this would wait for ever.
        while (!downloader->Complete()) {
            if (onDownloadRefresh) onDownloadRefresh(downloader->CurByteNum(), downloader->TotalSize());
            co_await engine::NextFrame{};
        }
        co_await engine::NextFrame{};
        if (!downloader->Error().empty()) co_return;  // the downloader's own lines say why
        // The downloader is let go before the extraction opens the file that it wrote.
        downloader.reset();
        // From here on the downloaded file takes the place of the missing one, and extraction is
        // the same for both cases.
        _packageDir = _packageDownloadDir;
        _packagePath = engine::files::Combine(_packageDir, _packageName);
    }

    // 6. Extraction into the asset folder.
    std::unique_ptr<VAvivozozo::Decompressor> decompressor;
    try {
        decompressor = std::make_unique<VAvivozozo::Decompressor>(_packagePath, AssetsFolder());
        decompressor->Start();
    } catch (const std::exception& e) {
        engine::log::Error(std::string("Decompress failed. ") + e.what());
        co_return;
    }
    for (;;) {
        // The error is tested before completion, and its text is logged before Dispose clears it.
        if (decompressor->IsError()) {
            engine::log::Error("Decompress failed. " + decompressor->Error());
            decompressor->Dispose();
            co_return;
        }
        if (decompressor->Complete()) {
            decompressor->Dispose();
            co_await engine::NextFrame{};
            break;
        }
        // Not called once completion has been seen, so a progress display must not rely on
        // receiving 1.
        if (onDecompressRefresh) onDecompressRefresh(decompressor->Progress());
        co_await engine::NextFrame{};
    }
    decompressor.reset();

    // 7. The package's manifest copy becomes the local manifest.
    try {
        // This comes after the extraction on purpose: if the manifest were replaced earlier, a
        // failed extraction would leave the new versions recorded as local.
        std::string iniFile = engine::files::Combine(AssetsFolder(), KVPublic::KVUpdateIni::updateInfoFile);
        if (engine::files::FileExists(iniFile)) {
            engine::files::Copy(iniFile, KVPublic::KVUpdateIni::updateIniPath(), true);
            // The package is what is installed now: a patch that could not be settled before it (its journal
            // unreadable) would otherwise block every later patch.
            if (KVPublic::PatchTransaction::Pending())
                engine::files::DeleteFolder(KVPublic::PatchTransaction::Folder());
        } else
            engine::log::Warning("First-run install: package has no update.ini (" + _packagePath +
                                 "); the local manifest stays as it was");
    } catch (const std::exception& e) {
        engine::log::Error(std::string("First-run install failed: ") + e.what());
        co_return;
    }
    // Also reached when the package has no manifest: that gives a warning but still counts as a
    // success.
    _isSucceed = true;
    co_await engine::NextFrame{};
}
