// Fuzz target: the update manifest "update.ini" (the packaged copy, the local one, the update server's),
// decoded by its byte-order mark and read through the typed accessors the start-up and the updater use. The
// application version compares equal to itself, and against any other version in the opposite sense from the
// other side; a text that is not a version compares with nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "boot/update/KVUpdateIni.h"
#include "engine/text/Text.h"

using KVPublic::KVUpdateIni;

namespace {

void CheckVersions(const std::string& a, const std::string& b) {
    const std::optional<int> ab = KVUpdateIni::CompareVersion(a, b);
    const std::optional<int> ba = KVUpdateIni::CompareVersion(b, a);
    const bool both = KVUpdateIni::ParseVersion(a) && KVUpdateIni::ParseVersion(b);
    if (ab.has_value() != both || ba.has_value() != both) std::abort();
    if (ab && (*ab != -*ba || *ab < -1 || *ab > 1)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KVUpdateIni ini;
    ini.LoadText(engine::text::DecodeText(engine::ByteView(data, size)));

    const std::string version = ini.GetBundleVersion();
    if (std::optional<std::vector<int32_t>> parts = KVUpdateIni::ParseVersion(version)) {
        if (parts->size() < 2 || parts->size() > 4) std::abort();
        if (KVUpdateIni::CompareVersion(version, version) != 0) std::abort();
    }
    for (const std::string& other : {std::string("1.0"), std::string("1.10.0.2"), std::string("2147483647.0"),
                                     ini.GetObbMd5(), ini.GetAppPackageMd5()})
        CheckVersions(version, other);

    (void)ini.GetCommonVersion();
    (void)ini.GetResVersion();
    (void)ini.GetVersionCode();
    (void)ini.GetRemoteIniUrl();
    (void)ini.GetObbUrl();
    (void)ini.GetPatchUrl();
    (void)ini.GetAppUrl();
    for (const auto& [key, value] : ini.GetFiles()) {
        if (ini.GetFileMD5(key) != engine::text::AsciiUpper(value.GetString())) std::abort();
        (void)ini.GetFileSize(key);
    }
    return 0;
}
