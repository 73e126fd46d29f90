// gamehost: the native host of the game, run headless on a desktop.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "boot/BootInstall.h"
#include "boot/HostRun.h"
#include "boot/luahost/LuaClient.h"
#include "engine/EngineInstall.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/Resources.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "framework/FrameworkInstall.h"
#include "framework/sdk/xlog/XLogDll.h"
#include "leveleditor/LevelEditorInstall.h"
#include "lua/LuaInstall.h"
#include "net/NetInstall.h"
#include "net/kgw/KGWLib.h"
#include "net/kvnet/KNetDll.h"
#include "presentation/CommandExecutor.h"
#include "presentation/PresentationInstall.h"
#include "services/ServicesInstall.h"

namespace {

constexpr const char* kUsage = R"(usage: gamehost [options]

Runs the game host headless: boots the first scene and runs frames until the game quits, a limit is hit or
the start fails. Exit status: 0 the game quit or a limit was hit, 1 the start failed, 2 wrong use.

  --app DIR        application package folder: built-in resources (Resources/) and scenes (Scenes/), and
                   the package's assets (assets/, the streaming assets folder) (default: the current folder)
  --data DIR       persistent data folder (default: ./data); the settings store lives there
  --profile FILE   device profile (JSON); defaults stand for a phone
  --scene NAME     first scene (default: the first registered scene)
  --frames N       stop after N frames (0: no limit)
  --seconds S      stop after S seconds of run time (0: no limit)
  --fixed-step DT  step frames by DT seconds of game time instead of the real clock
  --quiet          do not echo the log to standard error (the summary line goes to standard output)
  --help           this text
)";

struct Options {
    std::string app = ".";
    std::string data = "./data";
    std::string profile;
    std::string scene;
    uint64_t frames = 0;
    double seconds = 0;
    double fixedStep = 0;
    bool quiet = false;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "gamehost: %s\n(see gamehost --help)\n", message.c_str());
    std::exit(2);
}

double ParseNumber(std::string_view flag, const char* text) {
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (!end || *end || !(v >= 0)) Fail(std::string(flag) + " needs a number of at least 0, not '" + text + "'");
    return v;
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) Fail(std::string(a) + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a == "--app") o.app = value();
        else if (a == "--data") o.data = value();
        else if (a == "--profile") o.profile = value();
        else if (a == "--scene") o.scene = value();
        else if (a == "--frames") o.frames = static_cast<uint64_t>(ParseNumber(a, value()));
        else if (a == "--seconds") o.seconds = ParseNumber(a, value());
        else if (a == "--fixed-step") {
            o.fixedStep = ParseNumber(a, value());
            if (o.fixedStep <= 0) Fail("--fixed-step needs a positive number of seconds");
        } else if (a == "--quiet") o.quiet = true;
        else if (a == "--headless") {
        }  // the only mode there is; accepted for scripts that ask for it
        else Fail("unknown option '" + std::string(a) + "'");
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    auto began = std::chrono::steady_clock::now();
    Options opt = Parse(argc, argv);
    engine::log::SetConsole(!opt.quiet);
    // Our file logger, our transport and our access-gateway library are linked in; the facade and the game
    // connection bind them by name.
    KVPublic::XLog::XLogDll::RegisterBuiltin();
    KVPublic::KVNet::KNetDll::RegisterBuiltin();
    KVPublic::KGW::KGWLib::RegisterBuiltin();
    engine::log::Info("gamehost: start (app " + opt.app + ", data " + opt.data + ")");
    VAvivozozo::HostRunResult result;
    try {
        // The device the game sees: folders from the command line, then the profile's facts over them.
        engine::DeviceFacts& d = engine::Device();
        d.dataPath = engine::files::CanonicalPath(opt.app);
        d.streamingAssetsPath = d.dataPath + "/assets";
        engine::files::CreateFolder(opt.data);
        d.persistentDataPath = engine::files::CanonicalPath(opt.data);
        d.temporaryCachePath = d.persistentDataPath + "/cache";
        d.externalFilesPath = d.persistentDataPath + "/external";
        d.workingDirectory = d.dataPath;
        if (!opt.profile.empty()) d.LoadProfile(opt.profile);
        engine::settings::Open(d.persistentDataPath);

        // Every folder's install, in layer order (docs/architecture.md, "Installs").
        engine::InstallEngine();
        lua::InstallLua();
        VAvivozozo::InstallFramework();
        engine::Player player;
        InstallBoot(player);
        LevelEditor::InstallLevelEditor();
        InstallNet();
        InstallServices();
        InstallPresentation();
        CommandExecutor::SetMainStateSource(&LuaClient::GetMainState);
        if (engine::resources::RegisterBuiltInScenes(player.Scenes()).empty())
            throw engine::NotFound("no built-in scene: " + d.dataPath + "/" + engine::resources::kSceneList +
                                   " is missing or empty");
        player.Boot(opt.scene);
        result = VAvivozozo::RunHost(player, {opt.frames, opt.seconds, opt.fixedStep}, began);
    } catch (const std::exception& e) {
        result.error = e.what();
        engine::log::Error(std::string("gamehost: ") + e.what());
    }
    CommandExecutor::SetMainStateSource({});
    engine::settings::Close();
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // The summary also reaches a quiet run's caller.
    const std::string summary = result.Summary(secs);
    engine::log::Info(summary);
    if (opt.quiet) std::puts(summary.c_str());
    return result.ExitCode();
}
