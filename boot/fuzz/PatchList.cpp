// Fuzz target: the patch list "patch.txt" from the update server, as the updater reads it: the body as UTF-8,
// the files picked against a local manifest, each key turned into a path of the asset folder and checked
// against what is in the way. Every picked key is a key of the list, in its order, whose digest differs from
// the local one, and the total is the sum of their sizes; a key's path stays inside the asset folder (and
// the staging folder) and never passes through the symbolic link planted in the asset folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "boot/update/KVUpdateIni.h"
#include "boot/update/PatchTransaction.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/text/Text.h"
#include "testkit/TempFolder.h"

namespace fs = std::filesystem;
using KVPublic::KVUpdateIni;
using KVPublic::PatchTransaction;

namespace {

struct Device {
    testkit::TempFolder root;
    KVUpdateIni local;
    std::string assets, staging;

    Device() {
        engine::ResetDevice(root.path());
        assets = PatchTransaction::AssetsFolder();
        staging = PatchTransaction::StagingFolder();
        fs::create_directories(fs::path(assets) / "ui");
        engine::files::WriteAllText(assets + "/ui/shop", "shop");
        fs::create_directories(fs::path(root.path()) / "outside");
        fs::create_directory_symlink(fs::path(root.path()) / "outside", fs::path(assets) / "link");
        local.LoadText(
            "[MD5]\n"
            "assetbundles=4A1D6E2B3C0F9E8D7A6B5C4D3E2F1A0B\n"
            "ui/shop=9f8e7d6c5b4a39281706f5e4d3c2b1a0\n");
    }
};

bool Inside(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() + 1 && path.compare(0, folder.size() + 1, folder + "/") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Device device;
    KVUpdateIni list;
    list.LoadText(engine::text::ToValidUtf8(engine::ByteView(data, size)));
    const KVPublic::IniSection* files = list.TryGetSection("MD5");
    if (!files || files->Count() == 0) return 0;  // the updater refuses the list

    KVUpdateIni::PatchTargets targets = KVUpdateIni::SelectPatchFiles(device.local, list);
    const std::vector<std::string> keys = files->Keys();
    size_t next = 0;
    int64_t total = 0;
    for (const std::string& key : targets.keys) {
        while (next < keys.size() && keys[next] != key)
            ++next;
        if (next == keys.size()) std::abort();  // not a key of the list, or out of order
        ++next;
        if (device.local.GetFileMD5(key) == list.GetFileMD5(key)) std::abort();
        total += list.GetFileSize(key);

        std::optional<std::string> relative = PatchTransaction::RelativePath(key);
        if (!relative) continue;
        if (relative->empty() || relative->front() == '/' || relative->find('\0') != std::string::npos)
            std::abort();
        for (const auto& part : fs::path(*relative))
            if (part == ".." || part == "." || part.empty()) std::abort();
        if (!Inside(PatchTransaction::TargetPath(*relative), device.assets) ||
            !Inside(PatchTransaction::StagedPath(*relative), device.staging))
            std::abort();
        const std::string reason = PatchTransaction::CheckTarget(*relative);
        if ((*relative == "link" || relative->starts_with("link/")) && reason.empty()) std::abort();
    }
    if (total != targets.totalSize) std::abort();
    return 0;
}
