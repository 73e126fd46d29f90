// gamehost as a user runs it: the built program on the built package, each run with a data folder of its own.
// The exit status and the lines it writes are what a script (./dev run, CI) relies on.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/SampleFixture.h"
#include "boot/update/KVUpdateIni.h"
#include "engine/assets/ImageCodec.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Zip.h"
#include "framework/sdk/keychain/ConfigHelper.h"
#include "framework/sdk/keychain/Util.h"
#include "testkit/Command.h"
#include "testkit/GoldenPicture.h"
#include "testkit/TempFolder.h"
#include "testkit/boot/UpdateServer.h"

namespace {

namespace fs = std::filesystem;
using namespace sampletest;

struct Outcome {
    int exit = -1;
    std::string output;  // standard output and standard error together
};

std::string Quoted(const std::string& arg) {
    return testkit::ShellQuoted(arg);
}

Outcome RunGamehost(const std::vector<std::string>& args) {
    std::string command = Quoted(Program("gamehost"));
    for (const std::string& a : args)
        command += " " + Quoted(a);
    testkit::CommandResult r = testkit::RunCommand(command + " 2>&1");
    return Outcome{r.status, std::move(r.out)};
}

bool Has(const Outcome& o, const std::string& text) {
    return o.output.find(text) != std::string::npos;
}

class Gamehost : public ::testing::Test {
protected:
    // A copy of the built package that a test may break.
    std::string CopyPackage() {
        const std::string app = root / "app";
        fs::copy(Package(), app, fs::copy_options::recursive);
        return app;
    }
    std::vector<std::string> Args(const std::string& app, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--app", app, "--data", root / "data", "--quiet"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    testkit::TempFolder root;
};

// Wrong use: status 2 and what was wrong, before anything runs.
TEST_F(Gamehost, OptionErrorsExitWithStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    for (const Case& c : std::vector<Case>{
             {{"--frames"}, "--frames needs a value"},
             {{"--frames", "ten"}, "--frames needs a number of at least 0"},
             {{"--seconds", "-1"}, "--seconds needs a number of at least 0"},
             {{"--fixed-step", "0"}, "--fixed-step needs a positive number"},
             {{"--windows"}, "unknown option '--windows'"},
             {{"--every", "3"}, "--every needs --screenshots"},
             {{"--screenshots", ".", "--every", "0"}, "--every needs a number of frames of 1 or more"},
             {{"--at-frame", "3"}, "--at-frame needs --screenshot"},
             {{"--screenshot", "s.png", "--at-frame", "0"}, "--at-frame needs a frame number of 1 or more"},
             {{"--screenshot", "s.png", "--at-frame", "2.5"}, "--at-frame needs a frame number of 1 or more"},
             {{"--screenshot", "s.png", "--frames", "4", "--at-frame", "5"},
              "--at-frame is past the --frames limit"}}) {
        Outcome o = RunGamehost(c.args);
        EXPECT_EQ(o.exit, 2) << o.output;
        EXPECT_TRUE(Has(o, c.message)) << o.output;
        EXPECT_TRUE(Has(o, "see gamehost --help")) << o.output;
    }
    Outcome help = RunGamehost({"--help"});
    EXPECT_EQ(help.exit, 0);
    EXPECT_TRUE(Has(help, "usage: gamehost"));
}

// The sample package boots and runs to the frame limit, which comes long before Main: status 3 and the
// summary line.
TEST_F(Gamehost, TheSamplePackageRunsToTheFrameLimit) {
    Outcome o = RunGamehost(Args(Package(), {"--frames", "10", "--fixed-step", "0.02"}));
    EXPECT_EQ(o.exit, 3) << o.output;
    EXPECT_TRUE(Has(o, "gamehost: 10 frames")) << o.output;
    EXPECT_TRUE(Has(o, "Main not reached, limit reached, no dialog shown")) << o.output;
    EXPECT_TRUE(fs::exists(root / "data/settings.sqlite3"));
}

// A screenshot of the sample's launch screen at a chosen frame: a PNG of the screen's size, opaque; one into
// a folder that is not there is wrong use, before anything runs.
TEST_F(Gamehost, AScreenshotIsWrittenAtTheChosenFrame) {
    const std::string shot = root / "shot.png";
    Outcome o = RunGamehost(
        Args(Package(), {"--frames", "6", "--fixed-step", "0.02", "--screenshot", shot, "--at-frame", "5"}));
    EXPECT_EQ(o.exit, 3) << o.output;
    ASSERT_TRUE(fs::exists(shot));
    engine::image::Picture p = engine::image::Decode(engine::files::ReadAllBytes(shot));
    EXPECT_EQ(p.width, engine::DeviceFacts{}.screenWidth);
    EXPECT_EQ(p.height, engine::DeviceFacts{}.screenHeight);
    EXPECT_TRUE(std::all_of(p.pixels.begin(), p.pixels.end(), [](engine::Color32 c) { return c.a == 255; }));

    Outcome missing = RunGamehost(Args(Package(), {"--screenshot", root / "nowhere/shot.png"}));
    EXPECT_EQ(missing.exit, 2) << missing.output;
    EXPECT_FALSE(fs::exists(root / "nowhere"));
}

// A series of screenshots: every --every frames, named by frame number, the single screenshot beside it; a
// series into a folder that is not there is wrong use, before anything runs.
TEST_F(Gamehost, ScreenshotsAreWrittenEveryFewFrames) {
    const std::string shots = root / "shots";
    fs::create_directory(shots);
    Outcome o =
        RunGamehost(Args(Package(), {"--frames", "7", "--fixed-step", "0.02", "--screenshots", shots,
                                     "--every", "3", "--screenshot", root / "one.png", "--at-frame", "2"}));
    EXPECT_EQ(o.exit, 3) << o.output;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(shots))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame_000003.png", "frame_000006.png"}));
    engine::image::Picture p =
        engine::image::Decode(engine::files::ReadAllBytes(shots + "/frame_000006.png"));
    EXPECT_EQ(p.width, engine::DeviceFacts{}.screenWidth);
    EXPECT_TRUE(fs::exists(root / "one.png"));

    Outcome missing = RunGamehost(Args(Package(), {"--screenshots", root / "nowhere"}));
    EXPECT_EQ(missing.exit, 2) << missing.output;
    EXPECT_FALSE(fs::exists(root / "nowhere"));
}

// Without a display --window fails the start, saying why; without --window nothing needs one.
TEST_F(Gamehost, AWindowWithoutADisplayFailsTheStart) {
    std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " + Quoted(Program("gamehost"));
    for (const std::string& a : Args(Package(), {"--frames", "3", "--fixed-step", "0.02", "--window"}))
        command += " " + Quoted(a);
    testkit::CommandResult r = testkit::RunCommand(command + " 2>&1");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("start failed: window: no display: "), std::string::npos) << r.out;
}

// An --app folder that is not there is wrong use, said before anything is made in the data folder.
TEST_F(Gamehost, AMissingAppFolderIsWrongUseAndTouchesNoData) {
    Outcome o = RunGamehost(Args(root / "nowhere"));
    EXPECT_EQ(o.exit, 2) << o.output;
    EXPECT_TRUE(Has(o, "gamehost: " + std::string(root / "nowhere") + ": ")) << o.output;
    EXPECT_FALSE(fs::exists(root / "data"));
    Outcome help = RunGamehost({"--help"});
    for (const char* status :
         {"  0  the game quit", "  1  the start failed", "  2  wrong use", "  3  a frame or time limit"})
        EXPECT_TRUE(Has(help, status)) << status;
}

// A package the start cannot use ends the run at once with status 1 and the reason in the log.
TEST_F(Gamehost, ABrokenPackageEndsTheStartWithStatusOne) {
    struct Case {
        const char* name;
        std::function<void(const std::string& app)> breakIt;
        std::vector<std::string> more;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no scene list",
         [](const std::string& app) { fs::remove(app + "/Scenes/scenes.json"); },
         {},
         "no built-in scene"},
        {"damaged scene",
         [](const std::string& app) { engine::files::WriteAllText(app + "/Scenes/Splash.json", "[{"); },
         {},
         "Splash.json"},
        {"game manager template missing",
         [](const std::string& app) { fs::remove(app + "/Resources/GameManager.prefab"); },
         {},
         "The built-in template \"GameManager\""},
        {"unknown first scene",
         [](const std::string&) {},
         {"--scene", "Nowhere"},
         "no scene named 'Nowhere'"},
        {"damaged profile",
         [](const std::string& app) {
             engine::files::WriteAllText(app + "/profile.json", "{\"dpi\": \"high\"}");
         },
         {"--profile", "PROFILE"},
         "dpi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "app");
        fs::remove_all(root / "data");
        const std::string app = CopyPackage();
        c.breakIt(app);
        std::vector<std::string> more = c.more;
        for (std::string& m : more)
            if (m == "PROFILE") m = app + "/profile.json";
        more.insert(more.end(), {"--frames", "300", "--fixed-step", "0.02"});
        std::vector<std::string> args = Args(app, more);
        args.erase(std::find(args.begin(), args.end(), "--quiet"));
        Outcome o = RunGamehost(args);
        EXPECT_EQ(o.exit, 1) << o.output;
        EXPECT_TRUE(Has(o, c.message)) << o.output;
        EXPECT_TRUE(Has(o, "start failed")) << o.output;
    }
}

// ---- through the start-up routine: from "Login" to the Lua host

class GamehostToLua : public Gamehost {
protected:
    std::string DataFolder() const { return root / "sdcard/Android/data/com.kovalthk.tqx/files"; }
    // Installed as a first run leaves it: the zip's content and its manifest copy as the local one.
    void InstallAsAFirstRunLeavesIt(const std::string& app) const {
        const std::string abs = DataFolder() + "/abs";
        fs::create_directories(abs);
        fs::copy(Built("sample/abs"), abs, fs::copy_options::recursive);
        fs::remove(abs + "/update.ini");
        engine::zip::Reader zip = engine::zip::Reader::Open(app + "/assets/k27.zip");
        std::vector<uint8_t> ini = zip.ReadAll(*zip.Find("update.ini"));
        engine::files::WriteAllBytes(DataFolder() + "/update.ini", ini);
    }
    // The value of a keychain key in the backup file the program wrote (docs/formats.md, "Keychain backup
    // file"), read with the shipped key; none when the file or the key is missing.
    std::optional<std::string> KeychainBackup(const std::string& key) const {
        using KVPublic::Keychain::Utils::Util;
        const std::string file =
            root / "sdcard/kovalt/com.kovalthk.tqx/userdata/" +
            Util::ToString({}, "pubuserdata" + engine::DeviceFacts().deviceUniqueIdentifier);
        if (!fs::exists(file)) return std::nullopt;
        VAvivozozo::Secrets::Reset();
        VAvivozozo::Secrets::FilePath(ShippedSecrets());
        const std::string saveKey = VAvivozozo::Secrets::Get(VAvivozozo::Secrets::kKeychainSaveKey);
        VAvivozozo::Secrets::Reset();
        auto stored = KVPublic::Keychain::Utils::ConfigHelper::LoadData(
            file, Util::EncryptText("game", saveKey), Util::EncryptText(key, saveKey));
        if (!stored) return std::nullopt;
        return Util::DecryptText(*stored, saveKey);
    }
    std::vector<std::string> PhoneArgs(const std::string& app) {
        return {"--app",     app, "--data", DataFolder(), "--profile", Source("app/sample/profile.json"),
                "--seconds", "60"};
    }
    // Names the server's address in the package's manifest copies (the packaged one and k27.zip's own).
    static void NameServer(const std::string& app, const std::string& address) {
        auto rewrite = [&](std::string text) {
            for (size_t at; (at = text.find("http://127.0.0.1:PORT")) != std::string::npos;)
                text.replace(at, 21, address);
            return text;
        };
        const std::string packaged = app + "/assets/update.ini";
        engine::files::WriteAllText(packaged, rewrite(engine::files::ReadAllText(packaged)));
        const std::string zipPath = app + "/assets/k27.zip";
        engine::zip::Writer out;
        {
            engine::zip::Reader in = engine::zip::Reader::Open(zipPath);
            for (size_t i = 0; i < in.Count(); ++i) {
                if (in.IsFolder(i)) {
                    out.AddFolder(in.Name(i));
                    continue;
                }
                std::vector<uint8_t> data = in.ReadAll(i);
                if (in.Name(i) == "update.ini")
                    out.AddFile("update.ini", rewrite(std::string(data.begin(), data.end())));
                else
                    out.AddFile(in.Name(i), data);
            }
        }
        out.Write(zipPath);
    }
};

// The first run installs, updates to patch 6 and reaches Main, and the game quits by itself; the second run
// on the same data folder installs nothing and fetches no patch list.
TEST_F(GamehostToLua, TwoRunsAgainstTheUpdateServer) {
    testkit::UpdateServer server(Built("sample/server"));
    server.Start();
    const std::string app = CopyPackage();
    NameServer(app, server.BaseUrl());
    Outcome first = RunGamehost(PhoneArgs(app));
    EXPECT_EQ(first.exit, 0) << first.output;
    EXPECT_TRUE(Has(first, "Main after")) << first.output;
    EXPECT_TRUE(Has(first, "quit by the game")) << first.output;
    EXPECT_TRUE(Has(first, "[sample] Main: game version 2")) << first.output;
    // What the scripts find of the host: "HttpRoot" made before the first scene, and a keychain value that
    // reached its backup in the shared storage, four levels above the external files folder.
    EXPECT_TRUE(Has(first, "[sample] HttpRoot found")) << first.output;
    EXPECT_EQ(KeychainBackup("sample_player"), "10001");
    KVPublic::KVUpdateIni local;
    local.Load(DataFolder() + "/update.ini");
    EXPECT_EQ(local.GetResVersion(), 6);
    EXPECT_EQ(server.Requests("/patch/6/patch.txt").size(), 1u);
    // The package's files installed with the patch's over them; the first-run packages kept in Temp.
    for (const char* patched : {"lua_game", "multilanguage"})
        EXPECT_EQ(engine::files::ReadAllBytes(DataFolder() + "/abs/" + patched),
                  engine::files::ReadAllBytes(Built(std::string("sample/server/patch/6/") + patched)))
            << patched;
    EXPECT_EQ(engine::files::ReadAllBytes(DataFolder() + "/abs/lua"),
              engine::files::ReadAllBytes(Installed("lua")));
    EXPECT_TRUE(fs::exists(DataFolder() + "/abs/extra/data.bin"));
    for (const char* zip : {"k27mini.zip", "k27.zip"})
        EXPECT_TRUE(fs::exists(DataFolder() + "/Temp/" + zip)) << zip;

    Outcome second = RunGamehost(PhoneArgs(app));
    EXPECT_EQ(second.exit, 0) << second.output;
    EXPECT_TRUE(Has(second, "Main after")) << second.output;
    EXPECT_EQ(server.Requests("/patch/6/patch.txt").size(), 1u);
}

// With the resources installed and up to date, a damaged Lua side stops the start: status 1, never a hang.
TEST_F(GamehostToLua, AFailedLuaStartExitsWithStatusOne) {
    struct Case {
        const char* name;
        const char* remove;  // the installed file taken away, or
        const char* damage;  // the installed file overwritten with bytes that are not a bundle
    };
    testkit::UpdateServer server(Built("sample/server"));
    server.Start();
    // "lua_ui" is not in the patch, so the update does not bring it back.
    for (const Case& c : std::vector<Case>{{"missing list", "luaconfig", nullptr},
                                           {"damaged list", nullptr, "luaconfig"},
                                           {"listed bundle missing", "lua_ui", nullptr}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "app");
        fs::remove_all(root / "sdcard");
        const std::string app = CopyPackage();
        NameServer(app, server.BaseUrl());
        InstallAsAFirstRunLeavesIt(app);
        const std::string abs = DataFolder() + "/abs";
        if (c.remove) fs::remove(abs + "/" + c.remove);
        if (c.damage) engine::files::WriteAllText(abs + "/" + c.damage, "not a bundle");
        Outcome o = RunGamehost(PhoneArgs(app));
        EXPECT_EQ(o.exit, 1) << o.output;
        EXPECT_TRUE(Has(o, "Lua host start failed")) << o.output;
    }
}

// ---- every Lua-facing member reachable from the game's scripts

// The classes of app/tests/LuaFacing.txt with their member counts, read as the check script reads them.
std::vector<std::pair<std::string, size_t>> LuaFacingClasses(const std::string& text) {
    std::vector<std::pair<std::string, size_t>> out;
    std::istringstream in(text);
    auto count = [](const std::string& words) {
        std::istringstream w(words);
        size_t n = 0;
        for (std::string word; w >> word;)
            ++n;
        return n;
    };
    for (std::string line; std::getline(in, line);) {
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        if (first > 0) {
            if (!out.empty()) out.back().second += count(line);
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        out.emplace_back(line.substr(0, colon), count(line.substr(colon + 1)));
    }
    return out;
}

// What the check script printed, by pass: the misses and the summary.
struct Reach {
    std::vector<std::string> missing;
    std::string summary;
};
std::map<std::string, Reach> ReachLines(const std::string& output) {
    std::map<std::string, Reach> out;
    std::istringstream in(output);
    const std::string tag = "[reach] ";
    for (std::string line; std::getline(in, line);) {
        size_t at = line.find(tag);
        if (at == std::string::npos) continue;
        std::string rest = line.substr(at + tag.size());
        size_t colon = rest.find(": ");
        if (colon == std::string::npos) continue;
        std::string pass = rest.substr(0, colon), what = rest.substr(colon + 2);
        if (what.rfind("missing ", 0) == 0)
            out[pass].missing.push_back(what.substr(8));
        else
            out[pass].summary = what;
    }
    return out;
}

// The program boots the sample with a Main.lua of the test's that reaches, from the game's own Lua state,
// every class and member of app/tests/LuaFacing.txt. A second pass without one class (taken out of the state,
// as a program that leaves its binding out has it) must name that class and nothing else.
TEST_F(GamehostToLua, EveryLuaFacingMemberIsReachableFromTheGamesScripts) {
    const std::string list = engine::files::ReadAllText(Source("app/tests/LuaFacing.txt"));
    const std::string leaveOut = "VAvivozozo.LuaUtility";
    testkit::UpdateServer server(Built("sample/server"));
    server.Start();
    const std::string app = CopyPackage();
    NameServer(app, server.BaseUrl());
    // A built-in script comes before the Lua bundles in the script lookup.
    fs::create_directories(app + "/Resources/Lua");
    engine::files::WriteAllText(app + "/Resources/Lua/Main.lua.txt",
                                "local LIST_TEXT = [==[\n" + list + "]==]\nlocal LEAVE_OUT = \"" + leaveOut +
                                    "\"\n" +
                                    engine::files::ReadAllText(Source("app/tests/LuaFacingCheck.lua")));

    Outcome o = RunGamehost(PhoneArgs(app));
    ASSERT_EQ(o.exit, 0) << o.output;
    EXPECT_TRUE(Has(o, "quit by the game")) << o.output;
    EXPECT_FALSE(Has(o, "[reach] error")) << o.output;
    std::vector<std::pair<std::string, size_t>> classes = LuaFacingClasses(list);
    size_t members = 0;
    for (const auto& c : classes)
        members += c.second;
    ASSERT_GT(members, 200u);
    const std::string summary =
        std::to_string(classes.size()) + " classes, " + std::to_string(members) + " members";

    std::map<std::string, Reach> passes = ReachLines(o.output);
    const Reach& bound = passes["as bound"];
    EXPECT_EQ(bound.summary, summary) << o.output;
    EXPECT_TRUE(bound.missing.empty()) << ::testing::PrintToString(bound.missing);

    const Reach& without = passes["without " + leaveOut];
    EXPECT_EQ(without.missing, std::vector<std::string>{leaveOut}) << o.output;
    size_t leftOutMembers = 0;
    for (const auto& c : classes)
        if (c.first == leaveOut) leftOutMembers = c.second;
    EXPECT_EQ(leftOutMembers, 52u);
    EXPECT_EQ(without.summary, std::to_string(classes.size()) + " classes, " +
                                   std::to_string(members - leftOutMembers) + " members");
}

// A script of the game takes a picture of the screen when Main runs, as the launch screen left it, and saves
// it to the gallery: the picture is the launch screen as drawn (its golden), not a flat fill.
TEST_F(GamehostToLua, AScreenCaptureFromTheGamesScriptShowsTheLaunchScreen) {
    testkit::UpdateServer server(Built("sample/server"));
    server.Start();
    const std::string app = CopyPackage();
    NameServer(app, server.BaseUrl());
    fs::create_directories(app + "/Resources/Lua");
    engine::files::WriteAllText(app + "/Resources/Lua/Main.lua.txt", R"(
function Main()
    local shot = VAvivozozo.Utility.CaptureScreenTexture2D()
    VAvivozozo.Utility.LogInfo("[shot] " .. shot.width .. "x" .. shot.height .. " saved " ..
                               tostring(VAvivozozo.Utility.SavePicture(shot)))
    engine.Application.Quit()
end
)");
    Outcome o = RunGamehost(PhoneArgs(app));
    ASSERT_EQ(o.exit, 0) << o.output;
    const engine::DeviceFacts phone;
    EXPECT_TRUE(Has(o, "[shot] " + std::to_string(phone.screenWidth) + "x" +
                           std::to_string(phone.screenHeight) + " saved true"))
        << o.output;
    const fs::path gallery = root / "sdcard/DCIM/tqx";
    ASSERT_TRUE(fs::exists(gallery)) << o.output;
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator(gallery))
        pictures.push_back(entry.path());
    ASSERT_EQ(pictures.size(), 1u);
    engine::image::Picture p = engine::image::Decode(engine::files::ReadAllBytes(pictures[0]));
    goldentest::Picture shot{p.width, p.height, std::move(p.pixels)};
    // Two parts of the screen depend on when Main comes, and are blanked here and in the golden: the game
    // tip, drawn from its list at random (seeded from the clock's millisecond), and the progress bar, which
    // moves with the frames the update took.
    ASSERT_EQ(shot.width, phone.screenWidth);
    ASSERT_EQ(shot.height, phone.screenHeight);
    struct Band {
        int left, bottom, right, top;  // pixels from the bottom left, right and top edges out
    };
    for (const Band& band : {Band{240, 85, 1126, 125}, Band{233, 130, 1133, 180}})
        for (int y = band.bottom; y < band.top; ++y)
            std::fill_n(shot.pixels.begin() + static_cast<ptrdiff_t>(y) * shot.width + band.left,
                        band.right - band.left, engine::Color32(0, 0, 0, 255));
    EXPECT_TRUE(goldentest::MatchesGolden("launch_screen", shot, 2, "app/tests/golden"));
}

// A local manifest edited by hand with a line of a blank key (" =x") is read without it, so the update still
// records the next patch in it.
TEST_F(GamehostToLua, ALocalManifestWithABlankKeyLineStillRecordsTheNextPatch) {
    testkit::UpdateServer server(Built("sample/server"));
    server.Start();
    const std::string app = CopyPackage();
    NameServer(app, server.BaseUrl());
    InstallAsAFirstRunLeavesIt(app);
    std::string text = engine::files::ReadAllText(DataFolder() + "/update.ini");
    const size_t setting = text.find("[Setting]");
    ASSERT_NE(setting, std::string::npos) << text;
    text.insert(text.find('\n', setting) + 1, " =x\n");
    engine::files::WriteAllText(DataFolder() + "/update.ini", text);
    Outcome o = RunGamehost(PhoneArgs(app));
    EXPECT_EQ(o.exit, 0) << o.output;
    KVPublic::KVUpdateIni local;
    local.Load(DataFolder() + "/update.ini");
    EXPECT_EQ(local.GetResVersion(), 6);
    EXPECT_EQ(engine::files::ReadAllText(DataFolder() + "/update.ini").find(" =x"), std::string::npos);
}

// ---- headless runs that stop at a dialog

// What stops the start, and the dialog it leaves for a player nobody is: the run ends at its limit with
// status 3 and a summary naming that dialog, and what the run installed is whole.
struct DialogStop {
    const char* name;
    void (*breakIt)(GamehostToLua& t, testkit::UpdateServer& server, const std::string& app);
    const char* dialog;      // the start of the dialog's description in the summary
    const char* text;        // a part of its text
    bool firstRunInstalled;  // the first-run packages are in (else nothing is recorded as installed)
};

void PrintTo(const DialogStop& c, std::ostream* os) {
    *os << c.name;
}

class GamehostDialogStop : public GamehostToLua, public ::testing::WithParamInterface<DialogStop> {
public:
    using GamehostToLua::CopyPackage;
    using GamehostToLua::NameServer;
};

const DialogStop kDialogStops[] = {
    {"UpdateServerDown",
     [](GamehostToLua&, testkit::UpdateServer& server, const std::string& app) {
         const std::string address = server.BaseUrl();
         server.Stop();  // nothing listens there any more
         GamehostDialogStop::NameServer(app, address);
     },
     "Tip: \"", "（错误码 1）\" [X | 重试]", true},
    {"DamagedPatchFile",
     [](GamehostToLua&, testkit::UpdateServer& server, const std::string& app) {
         server.SetFault("/patch/6/lua_game", testkit::UpdateFault{.corrupt = true});
         GamehostDialogStop::NameServer(app, server.BaseUrl());
     },
     "Tip: \"", "（错误码 8）\" [X | 重试]", true},
    {"DamagedFirstRunPackage",
     [](GamehostToLua&, testkit::UpdateServer& server, const std::string& app) {
         GamehostDialogStop::NameServer(app, server.BaseUrl());
         std::vector<uint8_t> zip = engine::files::ReadAllBytes(app + "/assets/k27mini.zip");
         for (size_t i = 200; i + 200 < zip.size(); i += 97)
             zip[i] ^= 0x5a;
         engine::files::WriteAllBytes(app + "/assets/k27mini.zip", zip);
     },
     "InitTip: \"", "\" [X | 确定]", false},
};

TEST_P(GamehostDialogStop, TheRunEndsAtItsLimitNamingTheDialogAndTheInstallIsWhole) {
    const DialogStop& c = GetParam();
    testkit::UpdateServer server(Built("sample/server"));
    server.Start();
    const std::string app = CopyPackage();
    c.breakIt(*this, server, app);
    std::vector<std::string> args = PhoneArgs(app);
    args.back() = "8";  // seconds: the dialog is up after about two
    Outcome o = RunGamehost(args);
    EXPECT_EQ(o.exit, 3) << o.output;
    EXPECT_TRUE(Has(o, std::string("Main not reached, limit reached, last dialog: ") + c.dialog)) << o.output;
    EXPECT_TRUE(Has(o, c.text)) << o.output;
    EXPECT_TRUE(Has(o, std::string("dialog shown: ") + c.dialog)) << o.output;  // said when it opened

    // The first-run install whole, at the packaged patch: every file of the packages as built, recorded with
    // its digest; nothing of the patch in the asset folder.
    KVPublic::KVUpdateIni local;
    if (!c.firstRunInstalled) {
        EXPECT_FALSE(fs::exists(DataFolder() + "/update.ini"));  // the next start installs again
        return;
    }
    local.Load(DataFolder() + "/update.ini");
    EXPECT_EQ(local.GetResVersion(), 5);
    for (const auto& entry : fs::recursive_directory_iterator(Built("sample/abs"))) {
        if (!entry.is_regular_file()) continue;
        const std::string rel = fs::relative(entry.path(), Built("sample/abs")).string();
        if (rel == "update.ini") continue;  // the package's manifest copy, which names the server
        EXPECT_EQ(engine::files::ReadAllBytes(DataFolder() + "/abs/" + rel),
                  engine::files::ReadAllBytes(entry.path()))
            << rel;
    }
}

INSTANTIATE_TEST_SUITE_P(Gamehost, GamehostDialogStop, ::testing::ValuesIn(kDialogStops),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
