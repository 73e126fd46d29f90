/*
 * Reads and edits the update manifest through section lookups, and holds the two decisions built
 * on it: which files a patch needs and which version is newer. The const getters look sections up
 * without adding them; the setters index the document, which creates a missing section. The static
 * updaters load the local copy, change it and save it whole, so they must run one after another:
 * overlapping runs would each save over the other's change.
 */
#include "boot/update/KVUpdateIni.h"

#include <exception>

#include "boot/update/FileMD5.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/text/Text.h"

namespace KVPublic {
namespace {

constexpr std::string_view kSetting = "Setting";
constexpr std::string_view kMd5 = "MD5";
constexpr std::string_view kSize = "SIZE";

}  // namespace

std::string KVUpdateIni::engineIniPath() {
    return engine::files::Combine(engine::Device().streamingAssetsPath, updateInfoFile);
}

std::string KVUpdateIni::updateIniPath() {
    return engine::files::Combine(engine::Device().persistentDataPath, updateInfoFile);
}

// A missing section reads like a missing key, so callers get "" for both.
std::string KVUpdateIni::SettingText(std::string_view key) const {
    const IniSection* s = TryGetSection(kSetting);
    return s ? s->Get(key).GetString() : std::string();
}

int32_t KVUpdateIni::SettingInt(std::string_view key) const {
    const IniSection* s = TryGetSection(kSetting);
    return s ? s->Get(key).ToInt(0) : 0;
}

std::string KVUpdateIni::GetBundleVersion() const {
    return SettingText("AppVersion");
}
int32_t KVUpdateIni::GetCommonVersion() const {
    return SettingInt("CommonVersion");
}
int32_t KVUpdateIni::GetResVersion() const {
    return SettingInt("PatchVersion");
}
int32_t KVUpdateIni::GetVersionCode() const {
    return SettingInt("VersionCode");
}
std::string KVUpdateIni::GetRemoteIniUrl() const {
    return SettingText("UpdateInfoUrl");
}
void KVUpdateIni::SetRemoteIniUrl(std::string_view iniUrl) {
    (*this)[kSetting].Set("UpdateInfoUrl", IniValue(iniUrl));
}
std::string KVUpdateIni::GetObbUrl() const {
    return SettingText("ObbUrl");
}
std::string KVUpdateIni::GetObbMd5() const {
    return SettingText("ObbMd5");
}
std::string KVUpdateIni::GetPatchUrl() const {
    return SettingText("PatchInfoUrl");
}
std::string KVUpdateIni::GetAppUrl() const {
    return SettingText("AppUrl");
}
std::string KVUpdateIni::GetAppPackageMd5() const {
    return SettingText("AppPackageMd5");
}

// Not const, because indexing may add the section; code that only reads uses TryGetSection
// instead.
IniSection& KVUpdateIni::GetFiles() {
    return (*this)[kMd5];
}

std::string KVUpdateIni::GetFileMD5(std::string_view filename) const {
    const IniSection* s = TryGetSection(kMd5);
    // Folding case here lets a manifest with lower-case digits match the upper-case text from
    // FileMD5.
    return s ? engine::text::AsciiUpper(s->Get(filename).GetString()) : std::string();
}

int32_t KVUpdateIni::GetFileSize(std::string_view fileName) const {
    const IniSection* s = TryGetSection(kSize);
    return s ? s->Get(fileName).ToInt(0) : 0;
}

KVUpdateIni KVUpdateIni::LocalUpdateIni() {
    KVUpdateIni ini;
    std::string path = updateIniPath();
    // With no file yet the document stays empty, and an updater's Save then writes just the
    // entries it set.
    if (engine::files::FileExists(path)) ini.Load(path);
    return ini;
}

std::string KVUpdateIni::UpdateFileMD5(std::string_view filename, const std::string& filepath) {
    try {
        // The digest is taken before the local copy is loaded, so an unreadable file leaves the
        // manifest untouched.
        std::string md5 = FileMD5::GetFileMD5(filepath);
        KVUpdateIni local = LocalUpdateIni();
        local.GetFiles().Set(filename, IniValue(md5));
        local.Save(updateIniPath());
        return md5;
    } catch (const std::exception& e) {
        throw engine::IoError(std::string("UpdateFileMD5() fail, error:") + e.what());
    }
}

void KVUpdateIni::UpdateResVer(int32_t newResVer) {
    KVUpdateIni local = LocalUpdateIni();
    engine::log::Info("Cover update.ini with version: " + std::to_string(newResVer));
    local[kSetting].Set("PatchVersion", IniValue(std::to_string(newResVer)));
    local.Save(updateIniPath());
}

// Digests and version share one save: with two, an interruption between them could leave the new
// version recorded beside old digests.
void KVUpdateIni::UpdatePatchFiles(const std::vector<std::pair<std::string, std::string>>& digests,
                                   int32_t newResVer) {
    KVUpdateIni local = LocalUpdateIni();
    IniSection& files = local.GetFiles();
    for (const auto& [name, md5] : digests)
        files.Set(name, IniValue(md5));
    engine::log::Info("Cover update.ini with version: " + std::to_string(newResVer));
    local[kSetting].Set("PatchVersion", IniValue(std::to_string(newResVer)));
    local.Save(updateIniPath());
}

KVUpdateIni::PatchTargets KVUpdateIni::SelectPatchFiles(const KVUpdateIni& local,
                                                        const KVUpdateIni& patchList) {
    PatchTargets targets;
    const IniSection* files = patchList.TryGetSection(kMd5);
    if (!files) return targets;
    for (const auto& [key, value] : *files) {
        // Local "AB12" against listed "ab12" is skipped. A key the local copy lacks reads as "",
        // so it is selected unless its listed digest is empty too.
        if (local.GetFileMD5(key) == engine::text::AsciiUpper(value.GetString())) continue;
        targets.keys.push_back(key);
        // Summed in 64 bits, as several 32-bit sizes can exceed 32 bits. A key without a usable
        // size adds 0 but is still fetched.
        targets.totalSize += patchList.GetFileSize(key);
    }
    return targets;
}

std::optional<std::vector<int32_t>> KVUpdateIni::ParseVersion(std::string_view version) {
    std::vector<int32_t> parts;
    size_t pos = 0;
    for (;;) {
        size_t dot = version.find('.', pos);
        // For "1.10" the first pass takes one character, "1"; the second finds no dot, and npos as
        // the length takes the rest, "10".
        std::string_view part = version.substr(pos, dot == std::string_view::npos ? dot : dot - pos);
        // The empty test refuses "", "1..2" and "1.". Ten digits are enough for INT32_MAX, and the
        // largest such value, 9999999999, fits in int64_t, so the loop below cannot overflow
        // before the range check.
        if (part.empty() || part.size() > 10) return std::nullopt;
        int64_t value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        if (value > INT32_MAX) return std::nullopt;
        parts.push_back(static_cast<int32_t>(value));
        if (dot == std::string_view::npos) break;
        pos = dot + 1;
    }
    if (parts.size() < 2 || parts.size() > 4) return std::nullopt;
    return parts;
}

std::optional<int> KVUpdateIni::CompareVersion(std::string_view a, std::string_view b) {
    auto va = ParseVersion(a);
    auto vb = ParseVersion(b);
    if (!va || !vb) return std::nullopt;
    // Four is the most components ParseVersion lets through. For 1.2 and 1.2.0 the first two
    // rounds tie, then -1 against 0 returns -1.
    for (size_t i = 0; i < 4; ++i) {
        // A missing component counts as -1, below every present one.
        int64_t x = i < va->size() ? (*va)[i] : -1;
        int64_t y = i < vb->size() ? (*vb)[i] : -1;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace KVPublic
