#pragma once
// Shared set-up of the game connection's tests: the framework's (a fresh device root), a player booted into
// "Main", the persistent "GameManager" tree with the network manager on its child "NetworkMgr", the test game
// server listening on loopback, and on demand the Lua host with the test scripts of net/tests/lua (helpers
// under the global table Test step frames and drive the server).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boot/luahost/LuaClient.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "lua/Binders.h"
#include "lua/Lua.h"
#include "native/knet/Config.h"
#include "net/NetworkMgr.h"
#include "net/kvnet/NetClient.h"
#include "net/vl/NetClientMgr.h"
#include "testkit/StepUntil.h"
#include "testkit/framework/FrameworkFixture.h"
#include "testkit/lua/LuaCases.h"
#include "testkit/net/GameServer.h"

namespace nettest {

constexpr double kDt = 1.0 / 64;

class NetFixture : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        player = std::make_unique<engine::Player>();
        player->Scenes().Register("Main", [](engine::Scene&) {});
        player->Boot("Main");
        gameManager = engine::GameObject::Create("GameManager");
        engine::KeepAcrossSceneLoads(gameManager);
        manager =
            engine::GameObject::Create("NetworkMgr", gameManager)->AddComponent<VAvivozozo::NetworkMgr>();
        port = server.Start();
    }
    void TearDown() override {
        player.reset();  // quits: the clients drop their connections while Lua still lives
        server.Stop();
        lua::RemoveBinder("net tests");
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
        KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(nullptr);
        knet::ResetSettings();
        FrameworkTest::TearDown();
    }

    // Steps frames (pausing a little between them) until the predicate holds; false after `seconds`.
    bool StepUntil(const std::function<bool()>& done, double seconds = 5) {
        return testkit::StepUntil(*player, done, std::chrono::duration<double>(seconds), kDt);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            player->Step(kDt);
    }

    // The manager's current client and connection.
    KVPublic::KVNet::NetClient* Client() const { return manager->GetNetClientInstance(); }
    std::shared_ptr<KVPublic::VL::NetInterface> Connection() const { return manager->GetNetClient(); }

    // The callbacks the scripts would set, recording what reaches them.
    void RecordCallbacks() {
        manager->onServerCallback = [this](int32_t cmd) {
            events.push_back("cmd " + std::to_string(cmd));
            if (onPacket) onPacket(cmd);
        };
        manager->onDisconnectCallback = [this] { events.push_back("disconnect"); };
        manager->onConnectFailCallback = [this] { events.push_back("connect failed"); };
    }

    // The Lua host, started on "Main.lua" of net/tests/lua, with the test helpers.
    lua::State& StartLua() {
        testkit::AddLuaTestFolders(reader, std::string(GH_SOURCE_DIR) + "/net/tests/lua");
        lua::AddBinder("net tests", [this](lua::State& s) { BindTestHelpers(s); });
        host = engine::GameObject::Create("LuaHost")->AddComponent<LuaClient>();
        EXPECT_TRUE(host->Init()) << host->StartError();
        return *LuaClient::GetMainState();
    }
    void ExpectLuaCases(const std::string& module) {
        testkit::ExpectLuaCasesPass(*LuaClient::GetMainState(), module);
    }

    void BindTestHelpers(lua::State& s) {
        lua::GlobalFunction(s, "Test.Step", [this](int frames) { Frames(frames); });
        lua::GlobalFunction(s, "Test.StepUntil", [this](lua::Function done, double seconds) {
            return StepUntil([&] { return done.Invoke<bool>().value_or(false); }, seconds);
        });
        lua::GlobalFunction(s, "Test.Port", [this] { return port; });
        lua::GlobalFunction(s, "Test.Echo", [this](std::string_view mode) {
            testkit::GameServer::Behaviour b;
            b.echo = mode == "frames" ? testkit::GameServer::Echo::Frames
                     : mode == "raw"  ? testkit::GameServer::Echo::Raw
                                      : testkit::GameServer::Echo::None;
            server.SetBehaviour(b);
        });
        lua::GlobalFunction(s, "Test.ServerSend", [this](engine::Bytes bytes) { server.SendToAll(bytes); });
        lua::GlobalFunction(s, "Test.ServerClose", [this] { server.CloseAll(); });
        lua::GlobalFunction(s, "Test.Received",
                            [this] { return static_cast<int>(server.Received().size()); });
        lua::GlobalFunction(s, "Test.Logged",
                            [this](std::string_view fragment) { return log.Contains(fragment); });
        lua::GlobalFunction(s, "Test.ClearLog", [this] { log.Clear(); });
        lua::GlobalFunction(s, "Test.Frame", [](int32_t cmd, engine::Bytes fields) {
            return engine::ToText(testkit::Frame(cmd, fields));  // a Lua string, to join frames with ..
        });
    }

    engine::log::Capture log;
    std::unique_ptr<engine::Player> player;
    engine::GameObject* gameManager = nullptr;
    VAvivozozo::NetworkMgr* manager = nullptr;
    testkit::GameServer server;
    int port = 0;
    std::vector<std::string> events;
    std::function<void(int32_t)> onPacket;
    lua::ScriptReader reader;
    LuaClient* host = nullptr;
};

}  // namespace nettest
