#pragma once
// KVPublic::KVUpdateIni: the INI document of the update manifest "update.ini" (packaged, local, package and
// remote copies) and of the patch list "patch.txt", with typed accessors for the keys the update pipeline
// reads, the places of the copies, the rule that picks the files of a patch, and the comparison of
// application versions. The formats are in docs/formats.md, "Update manifest and patch list".
//
// Text values are read trimmed with one pair of outer double quotes removed ("" when absent); integers as
// plain 32-bit decimal text with 0 for anything else. Digests in the "MD5" section compare ignoring letter
// case. Every write of the local copy reads the file afresh, changes one entry and replaces the whole file
// atomically (a reader sees the old or the new document, never a part).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/sdk/IniFile.h"

namespace KVPublic {

class KVUpdateIni : public IniFile {
public:
    static constexpr const char* patchInfoFile = "patch.txt";
    static constexpr const char* updateInfoFile = "update.ini";

    // The packaged copy: the streaming assets folder combined with "update.ini".
    static std::string engineIniPath();
    // The local copy: the persistent data folder combined with "update.ini".
    static std::string updateIniPath();

    KVUpdateIni() = default;

    // "Setting" keys.
    std::string GetBundleVersion() const;           // "AppVersion"
    int32_t GetCommonVersion() const;               // "CommonVersion"
    int32_t GetResVersion() const;                  // "PatchVersion"
    int32_t GetVersionCode() const;                 // "VersionCode"
    std::string GetRemoteIniUrl() const;            // "UpdateInfoUrl"
    void SetRemoteIniUrl(std::string_view iniUrl);  // sets "UpdateInfoUrl" in this document (not saved)
    std::string GetObbUrl() const;
    std::string GetObbMd5() const;
    std::string GetPatchUrl() const;  // "PatchInfoUrl"
    std::string GetAppUrl() const;
    std::string GetAppPackageMd5() const;

    // The "MD5" section, created empty in this document when absent.
    IniSection& GetFiles();
    // "MD5"/filename upper-cased; "" when absent.
    std::string GetFileMD5(std::string_view filename) const;
    // "SIZE"/fileName as an integer (0 when absent or not a number).
    int32_t GetFileSize(std::string_view fileName) const;

    // A new document of the local copy; empty when the file does not exist. An unreadable file is an
    // engine::IoError.
    static KVUpdateIni LocalUpdateIni();
    // Records the digest of the file at `filepath` as "MD5"/filename in the local copy and returns it. Any
    // failure is an engine::IoError whose text is "UpdateFileMD5() fail, error:" followed by the reason.
    static std::string UpdateFileMD5(std::string_view filename, const std::string& filepath);
    // Writes "Cover update.ini with version: <n>" to the engine log and sets "PatchVersion" of the local
    // copy. File errors reach the caller.
    static void UpdateResVer(int32_t newResVer);
    // The end of a patch in one write: records each (file name, digest) pair in "MD5", writes "Cover
    // update.ini with version: <n>" to the engine log and sets "PatchVersion" of the local copy (read
    // afresh), then replaces the file atomically. File errors reach the caller; the local copy stays as it
    // was then.
    static void UpdatePatchFiles(const std::vector<std::pair<std::string, std::string>>& digests,
                                 int32_t newResVer);

    // The files a patch fetches: each key of the patch list's "MD5" section, in its order, whose digest
    // differs (ignoring letter case) from the local copy's ("" when the local copy lacks the key), with the
    // sum of their "SIZE" values in the patch list.
    struct PatchTargets {
        std::vector<std::string> keys;
        int64_t totalSize = 0;
    };
    static PatchTargets SelectPatchFiles(const KVUpdateIni& local, const KVUpdateIni& patchList);

    // Application versions: two to four non-negative decimal integers (each within 32 bits) joined by ".".
    // The components, or none for any other text.
    static std::optional<std::vector<int32_t>> ParseVersion(std::string_view version);
    // -1, 0 or 1 as a is lower than, equal to or higher than b, component by component from the left, a
    // missing component lower than any present one (1.10.0 > 1.9.0, 1.2 < 1.2.0); none when either is not a
    // version.
    static std::optional<int> CompareVersion(std::string_view a, std::string_view b);

private:
    std::string SettingText(std::string_view key) const;
    int32_t SettingInt(std::string_view key) const;
};

}  // namespace KVPublic
