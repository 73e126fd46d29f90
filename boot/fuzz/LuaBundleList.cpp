// Fuzz target: the Lua bundle list "luaconfig" of the asset folder, as the Lua host reads it at its start.
// The input is the list's text asset "LuaConfig" (or, when it starts with "PK", the whole list bundle before
// encryption); it is encrypted like the packer's and read by VAvivozozo::LuaManager::InitLuaBundle. The asset
// folder holds the packed bundles "lua" and "lua_game", and beside it lies a well-formed encrypted bundle
// that only a name leaving the asset folder would reach. Reading either fails with an engine error or
// registers every listed name, each a file inside the asset folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "boot/luahost/LuaManager.h"
#include "boot/luahost/LuaPack.h"
#include "boot/luahost/LuaResLoader.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "framework/Secrets.h"
#include "framework/package/AesFast.h"
#include "framework/resources/ResourceMgr.h"
#include "testkit/TempFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "fuzzing key, not the shipped one";

struct Host {
    testkit::TempFolder root;
    engine::Player player;
    VAvivozozo::LuaManager* manager = nullptr;
    fs::path assets;

    Host() {
        engine::ResetDevice(root.path());
        VAvivozozo::Secrets::Set(VAvivozozo::Secrets::kLuaBundleKey, kKey);
        VAvivozozo::ResourceMgr::Instance().Init();
        assets = fs::weakly_canonical(VAvivozozo::ResourceMgr::AssetsPath());
        fs::create_directories(assets);
        luapack::Pack pack = luapack::Build({{"Main.lua", engine::ToBytes("return 1\n")},
                                             {"game/state.lua", engine::ToBytes("return {version = 1}\n")}});
        luapack::Write(pack, assets.string(), kKey);
        // A bundle outside the asset folder, under names a list could reach it by.
        for (const char* name : {"outside", "lua_outside"})
            engine::files::WriteAllBytes((assets.parent_path() / name).string(),
                                         AesFast::Encrypt(pack.bundles.front().plain, kKey));
        player.Scenes().Register("Login", [](engine::Scene&) {});
        player.Boot("Login");
        manager = engine::GameObject::Create("LuaManager")->AddComponent<VAvivozozo::LuaManager>();
    }
};

void WriteList(const fs::path& assets, std::string_view input) {
    engine::Bytes plain;
    if (input.starts_with("PK")) {
        plain = engine::ToBytes(input);
    } else {
        engine::bundles::BundleWriter list(VAvivozozo::LuaManager::kListFileName);
        list.Add(VAvivozozo::LuaManager::kListAssetName, engine::AssetKind::TextAsset, engine::ToBytes(input),
                 "LuaConfig.txt");
        plain = list.ToBytes();
    }
    engine::files::WriteAllBytes((assets / VAvivozozo::LuaManager::kListFileName).string(),
                                 AesFast::Encrypt(plain, kKey));
}

// The names the list holds: split at line feeds, carriage returns removed, empty lines skipped.
std::vector<std::string> Names(std::string_view text) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        std::erase(line, '\r');
        if (!line.empty()) names.push_back(std::move(line));
        start = end + 1;
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Host host;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    WriteList(host.assets, input);
    LuaResLoader loader(false);
    bool read = false;
    try {
        host.manager->InitLuaBundle();
        read = true;
    } catch (const engine::Error&) {
    }
    if (read && !input.starts_with("PK")) {
        for (const std::string& name : Names(input)) {
            if (!loader.HasSearchBundle(name)) std::abort();
            std::string relative = name;
            std::replace(relative.begin(), relative.end(), '\\', '/');
            const fs::path file = fs::weakly_canonical(host.assets / relative);
            const fs::path inside = file.lexically_relative(host.assets);
            if (inside.empty() || *inside.begin() == "..") std::abort();  // a file outside the asset folder
        }
    }
    engine::AssetBundle::UnloadAll(true);
    return 0;
}
