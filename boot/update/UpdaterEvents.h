#pragma once
// The event data of the resource updater (KVPublic::UpdaterHelper) and its failure codes.
#include <cstdint>
#include <string>

namespace KVPublic {

// Why an attempt of the updater failed (the code of OnError).
enum class UpdaterError : int {
    RemoteIniUrlError = 0,       // no address for the remote manifest
    GetRemoteIniError = 1,       // the request for the remote manifest failed (or it moved too often)
    LoadRemoteIniFailed = 2,     // the remote manifest is no manifest, or a version number is not usable
    IllegalPatchUrl = 3,         // "PatchInfoUrl" does not begin with "http"
    GetPatchIniFailed = 4,       // the request for the patch list failed
    LoadPatchIniFailed = 5,      // the patch list is no patch list
    DownloadResourceFailed = 6,  // the request for a patch file failed
    SaveResourceFailed = 7,      // a patch file (or the local manifest) could not be written
    CheckMD5Exception = 8,       // a downloaded file's digest differs from the patch list's
    FailExceedTheLimit = 9,      // a failure at or above the attempt limit
};

// Progress of a patch: byte counts from the patch list's "SIZE" section (64-bit, so patches above 2 GiB
// count right).
struct UpdaterOnChange {
    int64_t totalCount = 0;     // the files to fetch
    int64_t finishedCount = 0;  // the files fetched so far
};

// A newer application package exists (the remote "AppVersion", "AppUrl" and "AppPackageMd5").
struct UpdaterOnNewBundle {
    std::string newBundleVer;
    std::string appDownloadUrl;
    std::string md5;
};

struct UpdaterOnError {
    UpdaterError error = UpdaterError::RemoteIniUrlError;
};

}  // namespace KVPublic
