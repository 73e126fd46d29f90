#pragma once
// Shared set-up of the Lua host's tests: the framework's (a fresh device root per test with the shipped
// settings file as the secrets), a player booted into "Login" (scenes "Splash" 0, "Login" 1, "Game" 2), the
// persistent "GameManager" tree with its child "LuaManager" carrying the host, and helpers that pack scripts
// into the asset folder with the packer and read what the scripts recorded.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boot/luahost/LuaManager.h"
#include "boot/luahost/LuaPack.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/assets/Resources.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "framework/Secrets.h"
#include "framework/package/AesFast.h"
#include "framework/resources/ResourceMgr.h"
#include "lua/Binders.h"
#include "lua/Lua.h"
#include "testkit/framework/FrameworkFixture.h"

namespace boottest {

constexpr double kDt = 1.0 / 64;

// What the scripts hand to the host through the global function HostRecord(text), bound by a binding entry
// of the registry: it outlives the Lua state, so a test sees what Lua did at quit.
inline std::vector<std::string>& Records() {
    static std::vector<std::string> records;
    return records;
}

// Letters that do not compress, for scripts that must make large bundles.
inline std::string Letters(size_t n) {
    std::string out;
    out.reserve(n);
    for (uint32_t x = 1; out.size() < n;) {
        x = x * 1103515245u + 12345u;
        out += static_cast<char>('a' + (x >> 16) % 26);
    }
    return out;
}

// The scripts of the usual game: "Main.lua" requiring a module of a nested folder and one of an upper-case
// folder, handlers of every application event, and counters of the looper's events.
inline std::map<std::string, std::string> GameScripts() {
    return {
        {"Main.lua", R"(
Trace = {main = 0, update = 0, late = 0, fixed = 0, levels = {}, focus = {}, pause = {}}
local state = require "game.state"
local ui = require "UI.Main"
Trace.version = state.version
Trace.ui = ui.name
function Main()
    Trace.main = Trace.main + 1
    HostRecord("Main")
    UpdateBeat:Add(function(dt, udt) Trace.update = Trace.update + 1; Trace.dt = dt; Trace.udt = udt end)
    LateUpdateBeat:Add(function() Trace.late = Trace.late + 1 end)
    FixedUpdateBeat:Add(function(fdt) Trace.fixed = Trace.fixed + 1; Trace.fdt = fdt end)
end
function OnLevelWasLoaded(level) Trace.levels[#Trace.levels + 1] = level; HostRecord("level " .. level) end
function OnApplicationFocus(f) Trace.focus[#Trace.focus + 1] = f; HostRecord("focus " .. tostring(f)) end
function OnApplicationPause(p) Trace.pause[#Trace.pause + 1] = p; HostRecord("pause " .. tostring(p)) end
function OnApplicationQuit() HostRecord("quit") end
function OnSceneDestroy(name) HostRecord("scene destroyed " .. name) end
)"},
        {"game/state.lua", "return {version = 1}\n"},
        {"UI/Main.lua", "return {name = 'ui main'}\n"},
    };
}

class LuaHostTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        VAvivozozo::ResourceMgr::Instance().Init();  // the asset folder of this test's device
        engine::files::CreateFolder(AssetsPath());
        Records().clear();
        lua::AddBinder("boot tests", [](lua::State& state) {
            lua::GlobalFunction(state, "HostRecord",
                                [](std::string text) { Records().push_back(std::move(text)); });
        });
        player = std::make_unique<engine::Player>();
        for (const char* scene : {"Splash", "Login", "Game"})
            player->Scenes().Register(scene, [](engine::Scene&) {});
        player->Boot("Login");
        gameManager = engine::GameObject::Create("GameManager");
        engine::KeepAcrossSceneLoads(gameManager);
        host = engine::GameObject::Create("LuaManager", gameManager)->AddComponent<VAvivozozo::LuaManager>();
    }
    void TearDown() override {
        player.reset();
        engine::AssetBundle::UnloadAll(true);
        engine::resources::Reset();
        lua::RemoveBinder("boot tests");
        FrameworkTest::TearDown();
    }

    std::string AssetsPath() const { return VAvivozozo::ResourceMgr::AssetsPath(); }
    static std::string Key() { return VAvivozozo::Secrets::Get(VAvivozozo::Secrets::kLuaBundleKey); }

    // Packs the scripts (path -> text) with the layer's bootstrap into the asset folder.
    luapack::Pack PackScripts(const std::map<std::string, std::string>& scripts) {
        std::vector<luapack::Script> list;
        for (const auto& [path, text] : scripts)
            list.push_back({path, engine::ToBytes(text)});
        luapack::AddBootstrap(list);
        luapack::Pack pack = luapack::Build(std::move(list));
        luapack::Write(pack, AssetsPath(), Key());
        return pack;
    }
    // Writes a file, making its folder first.
    static void Put(const std::string& path, std::string_view text) {
        engine::files::CreateFolder(engine::files::FolderName(path));
        engine::files::WriteAllText(path, text);
    }
    // Writes the list "luaconfig" with the given text, encrypted like the packer's.
    void WriteList(const std::string& text) {
        engine::bundles::BundleWriter list("luaconfig");
        list.Add("LuaConfig", engine::AssetKind::TextAsset, engine::ToBytes(text), "LuaConfig.txt");
        engine::files::WriteAllBytes(AssetsPath() + "/luaconfig", AesFast::Encrypt(list.ToBytes(), Key()));
    }

    void Frames(int n) { player->RunFrames(static_cast<uint64_t>(n), kDt); }

    lua::State& L() {
        lua::State* state = LuaClient::GetMainState();
        if (!state) throw std::runtime_error("no main Lua state");
        return *state;
    }
    template <class T>
    std::optional<T> Eval(const std::string& expression) {
        L().DoString("function __eval() return " + expression + " end", "eval");
        return L().GetFunction("__eval").Invoke<T>();
    }

    engine::log::Capture log;
    std::unique_ptr<engine::Player> player;
    engine::GameObject* gameManager = nullptr;
    VAvivozozo::LuaManager* host = nullptr;
};

}  // namespace boottest
