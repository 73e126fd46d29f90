// Fuzz target: the journal of an interrupted patch (PatchStaging/journal.ini), which a killed process or a
// damaged disk leaves as it is. Each input is the journal of a fresh device: an asset folder with two
// installed files and a symbolic link to a folder outside it, three staged files, a local manifest of patch
// 5. Recovery must never touch anything outside the data folder (through the link or otherwise); it ends
// with the journal gone (the patch finished, the manifest naming its number, or undone, the installed files
// and the manifest as they were) or kept (the journal unreadable or the work impossible).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "boot/update/KVUpdateIni.h"
#include "boot/update/PatchTransaction.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/text/Text.h"
#include "framework/sdk/IniFile.h"
#include "testkit/TempFolder.h"

namespace fs = std::filesystem;
using KVPublic::PatchTransaction;

namespace {

constexpr const char* kManifest =
    "[Setting]\nPatchVersion=5\n\n[MD5]\na=11111111111111111111111111111111\n"
    "ui/shop=22222222222222222222222222222222\n\n";

// Every regular file below the folder with its content, by path relative to it (links not followed).
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && !it->is_symlink())
            out[fs::relative(it->path(), folder).string()] = engine::files::ReadAllText(it->path().string());
    return out;
}

void Put(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    engine::files::WriteAllText(path.string(), text);
}

struct Device {
    testkit::TempFolder root;
    fs::path persistent, outside;
    std::map<std::string, std::string> outsideFiles;

    Device() {
        engine::ResetDevice(root.path());
        persistent = engine::Device().persistentDataPath;
        outside = fs::path(root.path()) / "outside";
        PatchTransaction::AssetsFolder();  // the resource manager takes its paths from this device
    }

    // The device before the journal is read.
    void Lay(std::string_view journal) {
        fs::remove_all(persistent);
        fs::remove_all(outside);
        Put(outside / "x", "outside x");
        Put(outside / "sub/y", "outside y");
        outsideFiles = Files(outside);
        const fs::path assets = PatchTransaction::AssetsFolder();
        Put(assets / "a", "old a");
        Put(assets / "ui/shop", "old shop");
        fs::create_directory_symlink(outside, assets / "link");
        const fs::path staged = PatchTransaction::StagingFolder();
        Put(staged / "a", "new a");
        Put(staged / "ui/shop", "new shop");
        Put(staged / "new/n", "new n");
        Put(KVPublic::KVUpdateIni::updateIniPath(), kManifest);
        Put(PatchTransaction::JournalPath(), journal);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Device device;
    const std::string journal(reinterpret_cast<const char*>(data), size);
    device.Lay(journal);
    const fs::path assets = PatchTransaction::AssetsFolder();

    PatchTransaction::Recovery result = PatchTransaction::Recover();

    if (Files(device.outside) != device.outsideFiles) std::abort();
    for (const auto& entry : fs::directory_iterator(device.root.path()))
        if (entry.path() != device.outside && entry.path() != device.persistent)
            std::abort();  // something was made beside the data folder
    switch (result) {
        case PatchTransaction::Recovery::None:
            std::abort();  // there was a journal
        case PatchTransaction::Recovery::Failed:
            if (!PatchTransaction::Pending()) std::abort();
            break;
        case PatchTransaction::Recovery::Completed: {
            if (PatchTransaction::Pending()) std::abort();
            KVPublic::IniFile doc;
            doc.LoadText(engine::text::DecodeText(engine::AsBytes(journal)));
            const KVPublic::IniSection* patch = doc.TryGetSection("Patch");
            const int32_t number = patch ? patch->Get("PatchVersion").ToInt(-1) : -1;
            if (KVPublic::KVUpdateIni::LocalUpdateIni().GetResVersion() != number) std::abort();
            break;
        }
        case PatchTransaction::Recovery::RolledBack:
            if (PatchTransaction::Pending()) std::abort();
            if (engine::files::ReadAllText(KVPublic::KVUpdateIni::updateIniPath()) != kManifest) std::abort();
            if (engine::files::ReadAllText((assets / "a").string()) != "old a" ||
                engine::files::ReadAllText((assets / "ui/shop").string()) != "old shop")
                std::abort();
            break;
    }
    return 0;
}
