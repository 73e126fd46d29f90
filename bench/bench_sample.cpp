// The host's per-frame work with the sample game, against an empty frame in the same run:
//   BM_SampleFrame: one frame of the program as it runs the sample: the built-in package booted into
//   "Login" (the persistent "GameManager" tree with its updater and the command console), the Lua host
//   started on the sample's own encrypted bundles from the build, Main run, and the game's per-frame work on
//   "UpdateBeat", "LateUpdateBeat" and "FixedUpdateBeat" (its self-quit pushed out of reach).
//   BM_EmptyFrame: one frame of a booted player with no scene object at all.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/RatioReporter.h"
#include "boot/BootInstall.h"
#include "boot/luahost/LuaManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "framework/Secrets.h"
#include "framework/resources/ResourceMgr.h"
#include "net/NetInstall.h"
#include "presentation/PresentationInstall.h"
#include "services/ServicesInstall.h"

namespace {

constexpr double kDt = 1.0 / 60;

void BM_EmptyFrame(benchmark::State& state) {
    engine::Player player;
    player.Boot();
    player.Step(kDt);
    for (auto _ : state)
        player.Step(kDt);
}
BENCHMARK(BM_EmptyFrame);

// A device with the built package as its application data and the sample's bundles installed.
struct SampleDevice {
    std::string root;
    SampleDevice() {
        char pattern[] = "/tmp/gamehost-bench-sample-XXXXXX";
        root = ::mkdtemp(pattern);
        engine::ResetDevice(root);
        engine::DeviceFacts& d = engine::Device();
        d.dataPath = std::string(GH_BINARY_DIR) + "/app";
        d.streamingAssetsPath = d.dataPath + "/assets";
        VAvivozozo::Secrets::FilePath(std::string(GH_SOURCE_DIR) + "/app/config/secrets.ini");
        engine::settings::Open(d.persistentDataPath);
        VAvivozozo::ResourceMgr::Instance().Init();
        const std::string abs = VAvivozozo::ResourceMgr::AssetsPath();
        engine::files::CreateFolder(abs);
        for (const char* name :
             {"assetbundles", "ui_common", "multilanguage", "lua", "lua_game", "lua_ui", "luaconfig"})
            engine::files::Copy(std::string(GH_BINARY_DIR) + "/sample/abs/" + name, abs + "/" + name, true);
    }
    ~SampleDevice() {
        engine::settings::Close();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

void BM_SampleFrame(benchmark::State& state) {
    engine::log::SetConsole(false);
    SampleDevice device;
    {
        engine::Player player;
        InstallBoot(player);
        InstallNet();
        InstallServices();
        InstallPresentation();
        engine::resources::RegisterBuiltInScenes(player.Scenes());
        player.Boot("Login");
        VAvivozozo::ResourceMgr::Instance().InitManifest();
        engine::GameObject* holder = engine::scene::Find("GameManager/LuaManager");
        if (!holder) {
            state.SkipWithError("no GameManager/LuaManager in the package");
            return;
        }
        auto* host = holder->GetComponent<VAvivozozo::LuaManager>();
        if (!host) host = holder->AddComponent<VAvivozozo::LuaManager>();
        if (host->Status() == LuaClient::StartState::NotStarted && !host->Init()) {
            state.SkipWithError(host->StartError().c_str());
            return;
        }
        LuaClient::GetMainState()->DoString("Trace.quitAfter = -1", "bench");
        for (int i = 0; i < 10; ++i)
            player.Step(kDt);
        for (auto _ : state)
            player.Step(kDt);
        if (player.Quitted()) state.SkipWithError("the game quit during the run");
    }
    engine::AssetBundle::UnloadAll(true);
    engine::resources::Reset();
}
BENCHMARK(BM_SampleFrame);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv, {{"BM_SampleFrame", "BM_EmptyFrame"}});
}
