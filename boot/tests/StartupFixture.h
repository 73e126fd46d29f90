#pragma once
// Shared set-up of the start-up routine's tests: a device with the resources of patch 5 installed (the
// launch bundles of the sample, the language bundle, the Lua bundles), an update to patch 6 on the update
// server on loopback that changes the language bundle, the built-in scenes ("Splash", then "Login") and
// helpers that read the launch screen and its dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "boot/AssetsInitializer.h"
#include "boot/launch/LaunchTip.h"
#include "boot/launch/Loading.h"
#include "boot/luahost/LuaClient.h"
#include "boot/luahost/LuaUtility.h"
#include "boot/tests/UpdaterFixture.h"
#include "boot/update/UpdaterHelper.h"
#include "boot/update/VersionManager.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/io/Zip.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/language/LanguageMgr.h"
#include "framework/resources/ResourceLoader.h"
#include "testkit/StepUntil.h"
#include "testkit/boot/BootTestFixture.h"
#include "testkit/boot/LuaHostFixture.h"

namespace startuptest {

using updatetest::Tree;

inline const std::string kBundles = std::string(GH_SOURCE_DIR) + "/app/sample/bundles/";

// The game manager's tree as shipped, with the Lua host on its child.
constexpr const char* kGameManager = R"({"name": "GameManager",
  "components": [{"type": "VAvivozozo.GameManager"}, {"type": "VAvivozozo.AssetsInitializer"}],
  "children": [{"name": "Updater", "components": [{"type": "KVPublic.UpdaterHelper"}]},
               {"name": "LuaManager", "components": [{"type": "VAvivozozo.LuaManager"}]}]})";

class StartupTest : public boottest::BootTest {
protected:
    void SetUp() override {
        BootTest::SetUp();
        ResetSingletons();
        engine::settings::Open(engine::Device().persistentDataPath);
        VAvivozozo::Log::SetLogHelperForTest(std::make_shared<VAvivozozo::DefaultLogHelper>());
        boottest::Records().clear();
        lua::AddBinder("startup tests", [](lua::State& state) {
            lua::GlobalFunction(state, "HostRecord",
                                [](std::string text) { boottest::Records().push_back(std::move(text)); });
        });
        RegisterConsoleStandIn();
        RegisterGameManagerTemplate(kGameManager);
        VAvivozozo::LuaUtility::SetSetting(VAvivozozo::AssetsInitializer::kUpdateIncompleteKey, "");

        // Patch 5 and patch 6 of the resources; patch 6 changes one language text.
        WriteBundles(Path("old"), "连续消除可以获得更高的分数");
        WriteBundles(Path("new"), "新的提示");
        updatetest::ToolResult r =
            updatetest::Mkupdate("--patch-version 6 --set AppUrl=app/vex.apk '" + Path("old") + "' '" +
                                 Path("new") + "' '" + Path("out") + "'");
        ASSERT_EQ(r.status, 0) << r.out;
        engine::files::CreateFolder(Path("out/app"));
        engine::files::WriteAllText(Path("out/app/vex.apk"), "a new application");
        server = std::make_unique<testkit::UpdateServer>(Path("out"));
        server->Start();
        // The device: patch 5 installed, the local manifest naming the server; the packaged manifest.
        InstallOld();
        Put(Streaming("update.ini"),
            std::string(updatetest::kOldManifest) + "UpdateInfoUrl=" + server->ManifestUrl() + "\n");
        Put(Streaming("copy_res/ini/tg.id"), "100000001");
    }
    void TearDown() override {
        player.reset();
        server.reset();
        engine::AssetBundle::UnloadAll(true);
        lua::RemoveBinder("startup tests");
        VAvivozozo::LanguageMgr::Reset();
        VAvivozozo::ResourceMgr::DestroyInstance();
        VersionManager::ResetInstanceForTest();
        BootTest::TearDown();
    }

    // The start-up's singletons afresh, as at a new start of the program on this device: the version and
    // language managers, the boot-time loader's cache and the resource manager, made again on the device's
    // folders. The loader caches a bundle that failed to open until Unload, for the run: a boot that ended
    // in a dead end before the routine unloaded it must not leave its entries to the next.
    static void ResetSingletons() {
        VersionManager::ResetInstanceForTest();
        VAvivozozo::LanguageMgr::Reset();
        VAvivozozo::ResourceLoader::Unload();
        VAvivozozo::ResourceMgr::DestroyInstance();
        VAvivozozo::ResourceMgr::Instance().Init();
    }
    // The next start of the program within one test: a new player and the start-up's singletons afresh.
    void Restart() {
        NewPlayer();
        ResetSingletons();
    }

    static void Put(const std::string& path, const std::string& text) {
        engine::files::CreateFolder(engine::files::FolderName(path));
        engine::files::WriteAllText(path, text);
    }
    std::string Streaming(const std::string& rel) const {
        return engine::files::Combine(engine::Device().streamingAssetsPath, rel);
    }
    std::string Persistent(const std::string& rel) const {
        return engine::files::Combine(engine::Device().persistentDataPath, rel);
    }
    std::string Assets() const { return VAvivozozo::ResourceMgr::AssetsPath(); }

    // The launch bundles from their sources, the language bundle and the bundle manifest.
    void WriteBundles(const std::string& folder, const std::string& tip1) {
        engine::files::CreateFolder(folder);
        engine::bundles::PackFolder(kBundles + "ui_launch_prefab", "ui_launch_prefab")
            .Write(folder + "/ui_launch_prefab");
        engine::bundles::PackFolder(kBundles + "ui_launch_tips", "ui_launch_tips")
            .Write(folder + "/ui_launch_tips");
        engine::bundles::BundleWriter language("multilanguage");
        language.Add("zh-CN", engine::AssetKind::TextAsset, engine::ToBytes("{\"tip_1\": \"" + tip1 + "\"}"),
                     "zh-CN.json");
        language.Write(folder + "/multilanguage");
        engine::bundles::ManifestBundle(
            {{"ui_launch_prefab", {}}, {"ui_launch_tips", {}}, {"multilanguage", {}}})
            .Write(folder + "/assetbundles");
        Put(folder + "/update.ini", updatetest::kOldManifest);
    }

    void InstallOld() {
        Tree files = updatetest::ReadTree(Path("old"));
        files.erase("update.ini");
        engine::files::CreateFolder(Assets());
        KVPublic::KVUpdateIni local;
        local.LoadText(updatetest::kOldManifest);
        local.SetRemoteIniUrl(server->ManifestUrl());
        for (const auto& [key, content] : files) {
            engine::files::Copy(Path("old/" + key), Assets() + "/" + key, true);
            local.GetFiles().Set(key,
                                 KVPublic::IniValue(KVPublic::FileMD5::GetFileMD5(Assets() + "/" + key)));
        }
        local.Save(Persistent("update.ini"));
        // The game's scripts (their bundles are not part of the patch).
        std::vector<luapack::Script> list;
        for (const auto& [path, text] : boottest::GameScripts())
            list.push_back({path, engine::ToBytes(text)});
        luapack::AddBootstrap(list);
        luapack::Write(luapack::Build(std::move(list)), Assets(),
                       VAvivozozo::Secrets::Get(VAvivozozo::Secrets::kLuaBundleKey));
    }

    // A first run: the asset folder empty and no local manifest; the application package carries the mini
    // package (the bundle manifest and the launch bundles) and the full package (all of patch 5 with the Lua
    // bundles, and the package's own manifest copy, which names the update server). `fullPackage`, when
    // given, replaces the full package's bytes; an empty one leaves the full package out.
    static constexpr const char* kMiniPackage = "k27mini.zip";
    static constexpr const char* kFullPackage = "k27.zip";
    void MakeFirstRun(bool withMini = true, std::optional<std::string> fullPackage = {}) {
        engine::zip::Writer mini, full;
        for (const auto& [key, content] : updatetest::ReadTree(Assets())) {
            full.AddFile(key, content);
            if (key == "assetbundles" || key == "ui_launch_prefab" || key == "ui_launch_tips")
                mini.AddFile(key, content);
        }
        full.AddFile("update.ini", engine::files::ReadAllText(Persistent("update.ini")));
        engine::files::DeleteFolder(Assets());
        engine::files::CreateFolder(Assets());
        engine::files::DeleteFile(Persistent("update.ini"));
        if (withMini) mini.Write(Streaming(kMiniPackage));
        if (!fullPackage)
            full.Write(Streaming(kFullPackage));
        else if (!fullPackage->empty())
            Put(Streaming(kFullPackage), *fullPackage);
    }

    // The quit-only dialog of a failed start, cloned under "Root/TipCanvas".
    static engine::GameObject* QuitOnlyDialog() {
        return engine::scene::Find("Root/TipCanvas/InitTip", true);
    }
    static std::string ProgressLine() {
        VAvivozozo::Loading* bar = Bar();
        return bar && bar->ProgressTip() ? bar->ProgressTip()->GetText() : std::string();
    }
    // The shown text of a launch-text key.
    static std::string Shown(const std::string& key) { return VAvivozozo::LanguageMgr::GetValue(key); }

    // Boots the built-in scenes ("Splash", then "Login") and runs frames until `done` holds or the time is
    // up.
    void BootScenes() {
        engine::resources::RegisterBuiltInScenes(player->Scenes());
        player->Boot();
    }
    // The updater's requests take real time on loopback, so the bound is wall-clock time; frames are stepped
    // with a short pause so that the server's threads get their turn.
    bool RunUntil(const std::function<bool()>& done, double wallSeconds = 20) {
        return testkit::StepUntil(*player, done, std::chrono::duration<double>(wallSeconds), boottest::kDt,
                                  std::chrono::microseconds(200));
    }
    bool MainRan() const {
        for (const std::string& r : boottest::Records())
            if (r == "Main") return true;
        return false;
    }
    static LaunchTip* Dialog() {
        engine::GameObject* o = engine::scene::Find(LaunchTip::kDialogPath);
        return o ? o->GetComponent<LaunchTip>() : nullptr;
    }
    static std::string DialogText() {
        LaunchTip* t = Dialog();
        return t && t->TextWidget() ? t->TextWidget()->GetText() : std::string();
    }
    static VAvivozozo::Loading* Bar() {
        auto* init = VAvivozozo::AssetsInitializer::Instance();
        return init ? init->LoadingBar() : nullptr;
    }
    static std::string VersionLine() {
        VAvivozozo::Loading* bar = Bar();
        return bar && bar->Version() ? bar->Version()->GetText() : std::string();
    }
    // Presses a dialog button once its first frame has wired it.
    void Press(engine::ui::Button* button) {
        player->Step(boottest::kDt);
        ASSERT_NE(button, nullptr);
        button->Press();
    }

    std::unique_ptr<testkit::UpdateServer> server;
    engine::log::Capture log;
};

}  // namespace startuptest
