// gamehost: the native host of the game, run on a desktop: headless, or in a window with --window.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/ProgramInstall.h"
#include "boot/HostRun.h"
#include "boot/luahost/LuaClient.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/Resources.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/render/ScreenshotWriter.h"
#include "engine/window/Window.h"
#include "framework/sdk/xlog/XLogDll.h"
#include "leveleditor/scene/LevelEditorScene.h"
#include "net/kgw/KGWLib.h"
#include "net/kvnet/KNetDll.h"
#include "presentation/CommandExecutor.h"
#include "services/LuaMainState.h"
#include "tools/cli/CommandLine.h"

namespace {

// The defaults named here are plain text: they must be kept in step with the initial values in
// Options and with those Parse fills in.
constexpr const char* kUsage = R"(usage: gamehost [options]

Runs the game host, headless unless --window is given: boots the first scene and runs frames until the game
quits, a limit is hit or the start fails. The last line says how the run ended (and, before the game's Main, the last dialog shown).

Exit status:
  0  the game quit, or a limit was hit after the game's Main ran
  1  the start failed (the error is in the log)
  2  wrong use (an unknown option, a bad value, no --app folder)
  3  a frame or time limit was hit before the game's Main ran (a dialog may be waiting for a button)

  --app DIR        application package folder: built-in resources (Resources/) and scenes (Scenes/), and
                   the package's assets (assets/, the streaming assets folder) (default: the current folder)
  --data DIR       persistent data folder (default: ./data); the settings store lives there
  --profile FILE   device profile (JSON); defaults stand for a phone
  --scene NAME     first scene (default: the first registered scene); "LevelEditor" is the level editor
  --editor DIR     the level editor's project folder: levels, sprites and catalogues below DIR/Assets
                   (default: the editor works on the --app folder)
  --frames N       stop after N frames (0: no limit)
  --seconds S      stop after S seconds of run time (0: no limit)
  --fixed-step DT  step frames by DT seconds of game time instead of the real clock
  --screenshot FILE
                   write a PNG picture of the screen (cameras and UI canvases as drawn) to FILE at the
                   frame --at-frame names
  --at-frame N     the frame of --screenshot (default: 1, the first frame)
  --screenshots DIR
                   write a PNG picture of the screen every --every frames into DIR, as frame_<n>.png
                   (n the frame number, six digits or more: frame_000060.png)
  --every N        the frames between pictures of --screenshots (default: 60)
  --window         open a window on the display showing the frames; the mouse (the left button also as a
                   touch), the keyboard and typed text in it are the game's input, and closing it quits
  --quiet          do not echo the log to standard error (the summary line goes to standard output)
  --version        the version
  --help           this text
)";

// The command line's values, with defaults for what was not given. Zero means no limit for frames
// and seconds and the real clock for fixedStep; an empty profile, editor, screenshot or
// screenshots means the option is absent.
struct Options {
    std::string app = ".";
    std::string data = "./data";
    std::string profile;
    std::string scene;
    std::string editor;
    uint64_t frames = 0;
    double seconds = 0;
    double fixedStep = 0;
    bool quiet = false;
    std::string screenshot;
    uint64_t atFrame = 0;  // 0: not given
    std::string screenshots;
    uint64_t every = 0;  // 0: not given
    bool window = false;
};

// Fills the options in three stages: each value is checked as it is read, then the combinations,
// then the files and folders on disk. Wrong use ends the program here, so main only ever sees
// options that passed.
Options Parse(int argc, char** argv) {
    Options o;
    cli::CommandLine cl("gamehost", kUsage);
    CLI::App& app = cl.App();
    app.add_option("--app", o.app);
    app.add_option("--data", o.data);
    app.add_option("--profile", o.profile);
    app.add_option("--scene", o.scene);
    app.add_option("--editor", o.editor);
    app.add_option_function<std::string>("--frames", [&](const std::string& v) {
        const double n = cli::Number("--frames", v, 0);
        // Converting a double beyond the 64-bit range is undefined, so values from 1.8e19, a
        // little below 2 to the 64th, become the largest count. A fraction is dropped: 2.5 gives
        // 2.
        o.frames = n >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(n);
    });
    app.add_option_function<std::string>(
        "--seconds", [&](const std::string& v) { o.seconds = cli::Number("--seconds", v, 0); });
    app.add_option_function<std::string>("--fixed-step", [&](const std::string& v) {
        o.fixedStep = cli::Number("--fixed-step", v, 0);
        // Zero is the unset value that selects the real clock, so it cannot be given explicitly.
        if (o.fixedStep <= 0) throw cli::WrongUse("--fixed-step needs a positive number of seconds");
    });
    app.add_option("--screenshot", o.screenshot);
    app.add_option_function<std::string>("--at-frame", [&](const std::string& v) {
        const double n = cli::Number("--at-frame", v, 0);
        // Converting to an integer and back exposes a fraction: 2.5 becomes 2 and no longer
        // matches. Refusing 0 keeps that value free to mean not given.
        if (n < 1 || n != static_cast<double>(static_cast<uint64_t>(n)))
            throw cli::WrongUse("--at-frame needs a frame number of 1 or more");
        o.atFrame = static_cast<uint64_t>(n);
    });
    app.add_option("--screenshots", o.screenshots);
    app.add_option_function<std::string>("--every", [&](const std::string& v) {
        const double n = cli::Number("--every", v, 0);
        if (n < 1 || n != static_cast<double>(static_cast<uint64_t>(n)))
            throw cli::WrongUse("--every needs a number of frames of 1 or more");
        o.every = static_cast<uint64_t>(n);
    });
    app.add_flag("--window", o.window);
    app.add_flag("--quiet", o.quiet);
    app.add_flag("--headless");  // the mode without --window; accepted for scripts that ask for it
    cl.Parse(argc, argv);
    // Checks that span several options wait until everything is parsed, so the order of options on
    // the command line does not matter.
    if (!cl.Arguments().empty()) cl.Fail("unexpected argument '" + cl.Arguments()[0] + "'");
    if (o.atFrame != 0 && o.screenshot.empty()) cl.Fail("--at-frame needs --screenshot");
    // The default is filled in after the check above and only with a screenshot file, so atFrame
    // stays 0 when no screenshot is wanted.
    if (!o.screenshot.empty() && o.atFrame == 0) o.atFrame = 1;
    // A limit of 0 means none and skips this check. With --frames 10, frame 10 is accepted and
    // frame 11 is refused, since the run would stop before it.
    if (o.frames != 0 && o.atFrame > o.frames) cl.Fail("--at-frame is past the --frames limit");
    if (o.every != 0 && o.screenshots.empty()) cl.Fail("--every needs --screenshots");
    // The default comes after the --every check, which needs 0 to still mean not given.
    if (!o.screenshots.empty() && o.every == 0) o.every = 60;
    // The files the command line names are there before anything starts; a missing one fails the start.
    try {
        cli::CheckFolder(o.app);
        if (!o.profile.empty()) cli::CheckReadable(o.profile);
        if (!o.editor.empty()) cli::CheckFolder(o.editor);
        if (!o.screenshot.empty()) {
            // The picture does not have to exist yet, so only its folder is checked. A bare name
            // such as shot.png has no folder part and stands for the current folder.
            const std::string folder = engine::files::FolderName(o.screenshot);
            cli::CheckFolder(folder.empty() ? "." : folder);
        }
        if (!o.screenshots.empty()) cli::CheckFolder(o.screenshots);
    } catch (const cli::FileError& e) {
        cl.ReportFile(e.File(), e.Reason());
        std::exit(VAvivozozo::HostRunResult::kWrongUse);  // before anything is made in the data folder
    }
    return o;
}

}  // namespace

// Prepares the device, installs the program, boots the first scene and runs frames. Standard
// exceptions from the start or the run end up in the result, so success and failure share the same
// shutdown, summary and exit code.
int main(int argc, char** argv) {
    // The clock starts before parsing, so the time in the summary includes the whole start.
    auto began = std::chrono::steady_clock::now();
    Options opt = Parse(argc, argv);
    // Set before the first log line, so a quiet run echoes none of them.
    engine::log::SetConsole(!opt.quiet);
    // Our file logger, our transport and our access-gateway library are linked in; the facade and the game
    // connection bind them by name.
    KVPublic::XLog::XLogDll::RegisterBuiltin();
    KVPublic::KVNet::KNetDll::RegisterBuiltin();
    KVPublic::KGW::KGWLib::RegisterBuiltin();
    engine::log::Info("gamehost: start (app " + opt.app + ", data " + opt.data + ")");
    // Declared outside the try block because the handler writes the error into it and the summary
    // reads it afterwards.
    VAvivozozo::HostRunResult result;
    try {
        // The device the game sees: folders from the command line, then the profile's facts over them.
        engine::DeviceFacts& d = engine::Device();
        // The streaming assets path and the working directory are built from this value, so it has
        // to be set first.
        d.dataPath = engine::files::CanonicalPath(opt.app);
        d.streamingAssetsPath = d.dataPath + "/assets";
        // The folder is made first, so that the path resolved on the next line exists.
        engine::files::CreateFolder(opt.data);
        d.persistentDataPath = engine::files::CanonicalPath(opt.data);
        d.temporaryCachePath = d.persistentDataPath + "/cache";
        d.externalFilesPath = d.PhoneExternalFilesPath();
        d.workingDirectory = d.dataPath;
        if (!opt.profile.empty()) d.LoadProfile(opt.profile);
        if (!opt.editor.empty())
            LevelEditor::LevelEditorScene::OpenProject(engine::files::CanonicalPath(opt.editor));
        // Settings open from the persistent path as it stands after the profile was loaded, and
        // before the installs and the boot.
        engine::settings::Open(d.persistentDataPath);

        // Every folder's install, in layer order, and the player made among them (app/ProgramInstall.h).
        std::unique_ptr<engine::Player> made = InstallProgramWithPlayer();
        engine::Player& player = *made;
        // Both consumers receive the same function and not a state, so this can be set before the
        // player boots.
        CommandExecutor::SetMainStateSource(&LuaClient::GetMainState);
        LuaMainState::SetSource(&LuaClient::GetMainState);
        // Without a scene there is nothing to boot, so an empty list ends the start through the
        // handler below.
        if (engine::resources::RegisterBuiltInScenes(player.Scenes()).empty())
            throw engine::NotFound("no built-in scene: " + d.dataPath + "/" + engine::resources::kSceneList +
                                   " is missing or empty");
        // Pictures are scheduled before the boot so that even frame 1 can be captured.
        if (!opt.screenshot.empty()) engine::render::ScreenshotWriter::Schedule(opt.screenshot, opt.atFrame);
        if (!opt.screenshots.empty())
            engine::render::ScreenshotWriter::ScheduleSeries(opt.screenshots, opt.every);
        if (opt.window) engine::window::Open("gamehost");
        player.Boot(opt.scene);
        // The three limits keep their zero meanings here; began is handed over so that the run
        // shares main's starting time.
        result = VAvivozozo::RunHost(player, {opt.frames, opt.seconds, opt.fixedStep}, began);
        // Covers a run that ended too early, such as one that quits after 40 frames with
        // --at-frame 100. A recorded write failure is left out, because the cause is then not a
        // short run.
        if (!opt.screenshot.empty() && !engine::render::ScreenshotWriter::Written() &&
            engine::render::ScreenshotWriter::Failure().empty())
            engine::log::Error("gamehost: no screenshot: the run ended after " +
                               std::to_string(result.frames) + " frames, before frame " +
                               std::to_string(opt.atFrame));
    } catch (const std::exception& e) {
        // If the exception came out of RunHost, its result was never assigned, so the other fields
        // still hold their initial values.
        result.error = e.what();
        engine::log::Error(std::string("gamehost: ") + e.what());
    }
    // Reached after success and failure alike, so neither consumer keeps asking for a Lua state
    // once the player is gone.
    CommandExecutor::SetMainStateSource({});
    LuaMainState::SetSource({});
    engine::settings::Close();
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // The summary also reaches a quiet run's caller.
    const std::string summary = result.Summary(secs);
    engine::log::Info(summary);
    if (opt.quiet) std::puts(summary.c_str());
    return result.ExitCode();
}
