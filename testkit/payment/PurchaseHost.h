#pragma once
// Shared set-up of the purchase manager's tests: the framework's (a fresh device root), a fresh resource
// manager, a player booted into "Main", the persistent "GameManager" tree with the Lua host on its child
// "LuaManager" (started on payment/tests/lua/Main.lua, the game's functions the manager calls, each
// recording its call) and the purchase manager on its child "IAPMgr", as the shipped template has them. The
// pay channel and the sandbox switch are the test's (GameConstant's loader), the product lists are written
// into the asset folder on demand. Every recorded Lua call keeps the frame it came in.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "boot/luahost/LuaClient.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundle.h"
#include "engine/io/Files.h"
#include "framework/GameConstant.h"
#include "framework/resources/ResourceMgr.h"
#include "lua/Binders.h"
#include "lua/Lua.h"
#include "net/vl/NetClientMgr.h"
#include "payment/IAPMgr.h"
#include "payment/public/NetHelper.h"
#include "testkit/AssetFolder.h"
#include "testkit/FakeJava.h"
#include "testkit/framework/FrameworkFixture.h"
#include "testkit/lua/LuaCases.h"

namespace paymenttest {

class PurchaseHost : public fwtest::FrameworkTest {
protected:
    static constexpr double kDt = 1.0 / 64;

    struct Call {
        uint64_t frame;
        std::string text;
    };

    void SetUp() override {
        FrameworkTest::SetUp();
        engine::files::CreateFolder(engine::Device().persistentDataPath);
        VAvivozozo::ResourceMgr::DestroyInstance();
        VAvivozozo::ResourceMgr::Instance();
        VAvivozozo::GameConstant::SetLoader([this](std::string_view) -> engine::ResourceAsset* {
            auto* constants = engine::NewAsset<VAvivozozo::GameConstant>();
            constants->payChannel = static_cast<VAvivozozo::EPayChannel>(channel);
            constants->isSandBoxMode = sandbox;
            return constants;
        });
        player = std::make_unique<engine::Player>();
        player->Scenes().Register("Main", [](engine::Scene&) {});
        player->Boot("Main");
        gameManager = engine::GameObject::Create("GameManager");
        engine::KeepAcrossSceneLoads(gameManager);
        testkit::AddLuaTestFolders(reader, std::string(GH_SOURCE_DIR) + "/payment/tests/lua");
        lua::AddBinder("payment tests", [this](lua::State& s) {
            lua::GlobalFunction(s, "Test.Record", [this](std::string text) {
                calls.push_back({frame, std::move(text)});
            });
        });
        host = engine::GameObject::Create("LuaManager", gameManager)->AddComponent<LuaClient>();
        ASSERT_TRUE(host->Init()) << host->StartError();
        manager = engine::GameObject::Create("IAPMgr", gameManager)->AddComponent<VAvivozozo::IAPMgr>();
    }
    void TearDown() override {
        player.reset();
        lua::RemoveBinder("payment tests");
        KVPublic::Purchasing::Public::NetHelper::Release();
        KVPublic::Purchasing::Public::NetHelper::SetNetObj(nullptr);
        KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(nullptr);
        VAvivozozo::GameConstant::SetLoader(nullptr);
        if (auto* constants = VAvivozozo::GameConstant::Instance()) engine::DestroyImmediate(constants);
        VAvivozozo::ResourceMgr::DestroyInstance();
        engine::AssetBundle::UnloadAll(true);
        FrameworkTest::TearDown();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            player->Step(kDt);
        }
    }
    lua::State& L() { return *LuaClient::GetMainState(); }
    void SetOnline(bool online) {
        L().DoString(std::string("LoginManager.Online = ") + (online ? "true" : "false"));
    }

    // The recorded calls' texts, from the index on.
    std::vector<std::string> Calls(size_t from = 0) const {
        std::vector<std::string> out;
        for (size_t i = from; i < calls.size(); ++i)
            out.push_back(calls[i].text);
        return out;
    }

    // The product lists as the bundle "IAP" (an empty text leaves the asset out).
    void WriteLists(std::string_view google, std::string_view mycard) {
        testkit::AssetFolder abs;
        auto& bundle = abs.Bundle("IAP");
        if (!google.empty()) bundle.Text("google", google, "google.txt");
        if (!mycard.empty()) bundle.Text("mycard", mycard, "mycard.txt");
        abs.Write();
        VAvivozozo::ResourceMgr::Instance().InitManifest();
    }

    testkit::JavaBridgeScope bridge;  // the desktop Java classes afresh
    int32_t channel = 5;
    bool sandbox = false;
    engine::log::Capture log;
    std::unique_ptr<engine::Player> player;
    engine::GameObject* gameManager = nullptr;
    lua::ScriptReader reader;
    LuaClient* host = nullptr;
    VAvivozozo::IAPMgr* manager = nullptr;
    uint64_t frame = 0;
    std::vector<Call> calls;
};

}  // namespace paymenttest
