#pragma once
// AssetPackageHandler: the first-run install. It fills the asset folder (VAvivozozo::ResourceMgr::AssetsPath)
// from the resource packages of a new installation or a new application version:
// - the mini package, the application-package asset "k27mini.zip" (the bundle manifest and the launch
//   screen's bundles), by HandleMiniPackage;
// - the full package, by Handle: the application-package asset "k27.zip", else the expansion package
//   "main.<version code>.<application id>.obb" in the device's expansion-package folder, else that package
//   downloaded from the remote manifest's "ObbUrl" (checked against its "ObbMd5"); after extracting it, the
//   package's own manifest copy "update.ini" (at the top of the package) becomes the local manifest.
//
// The start-up routine makes one installer, runs HandleMiniPackage, then Handle, each as a routine on its own
// component (the installer must outlive them), and reads IsSucceed after each. Copies of application-package
// assets go to VAvivozozo::ResourceMgr::PackageTempPath ("Temp" in the persistent data folder); downloads to
// <persistent data>/downloads/<version code>, beside their record "PackageInfo.txt". Neither is deleted
// afterwards, so the full package is kept on disk twice (its copy or download, and its extracted files).
//
// Every failure ends the routine with IsSucceed false, so that its caller never waits without end: a missing
// package without network (a warning), a failed manifest request, a failed or unverified download (the
// downloader's error; no line of the installer's own), a failed extraction, and any error of the file system
// on the way (an engine error each). A
// patch that a killed process left half installed is finished or undone (KVPublic::PatchTransaction) before
// either routine writes the asset folder. Main thread only; the download and the extraction run on worker
// threads of their own, which the routine joins when it ends or is stopped.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Routine.h"

class AssetPackageHandler {
public:
    // (bytes so far, bytes in all; the total is -1 while the server has not announced it), every frame of a
    // download; 64-bit, as packages may exceed 2 GiB.
    using DownloadRefresh = std::function<void(int64_t current, int64_t total)>;
    // Extraction progress from 0 to 1, every frame of the extraction.
    using DecompressRefresh = std::function<void(float progress)>;

    AssetPackageHandler() = default;

    bool IsSucceed() const { return _isSucceed; }

    // Copies "k27mini.zip" out of the application package and extracts it into the asset folder.
    engine::Routine HandleMiniPackage();
    // Installs the full package; either callback may be empty.
    engine::Routine Handle(DownloadRefresh onDownloadRefresh = {},
                           DecompressRefresh onDecompressRefresh = {});

    // Copies every file below sourceDir, sub-folders included, to targetDir combined with the file's path
    // with every occurrence of the sourceDir text removed, making folders and replacing files. Nothing in
    // the system calls it.
    static void CopyAssets(const std::string& sourceDir, const std::string& targetDir);

    // The device's expansion-package folder: the persistent data folder's path with every "Android/data"
    // replaced by "Android/obb", then every "/files" removed.
    static std::string ObbFolder();
    // <persistent data>/downloads/<version code>.
    static std::string DownloadFolder();

    const std::string& PackagePath() const { return _packagePath; }

private:
    std::string _packageName;
    std::string _packageDir;
    std::string _packagePath;
    std::string _packageDownloadDir;
    bool _isSucceed = false;
};
