#pragma once
// Shared set-up of the launch screen's tests: a fresh device root per test with the application package of
// the source tree (app/) as its data folder (built-in templates, language texts, game constants), a player
// whose scene "Login" is built by the test; the launch components are registered for templates by the
// binary's installs (InstallBoot).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "boot/launch/InitTip.h"
#include "boot/launch/LaunchAdapter.h"
#include "boot/launch/LaunchTip.h"
#include "boot/launch/Loading.h"
#include "boot/launch/ScreenAdapter.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/assets/Resources.h"
#include "engine/device/Device.h"
#include "engine/io/Settings.h"
#include "framework/language/LanguageMgr.h"
#include "framework/log/DefaultLogHelper.h"
#include "framework/log/Log.h"
#include "framework/resources/ResourceMgr.h"
#include "testkit/framework/FrameworkFixture.h"

namespace launchtest {

constexpr double kDt = 1.0 / 64;

class LaunchTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        engine::Device().dataPath = std::string(GH_SOURCE_DIR) + "/app";
        engine::resources::Reset();
        VAvivozozo::LanguageMgr::Reset();
        VAvivozozo::ResourceMgr::DestroyInstance();
        VAvivozozo::ResourceMgr::Instance().Init();
        VAvivozozo::Log::SetLogHelperForTest(std::make_shared<VAvivozozo::DefaultLogHelper>());
        engine::settings::Open(engine::Device().persistentDataPath);
        player = std::make_unique<engine::Player>();
        player->Scenes().Register("Login", [this](engine::Scene&) {
            if (build) build();
        });
    }
    void TearDown() override {
        player.reset();
        VAvivozozo::LanguageMgr::Reset();
        VAvivozozo::ResourceMgr::DestroyInstance();
        engine::resources::Reset();
        VAvivozozo::Log::SetLogHelperForTest();
        FrameworkTest::TearDown();
    }

    void Boot() { player->Boot("Login"); }
    void Frames(int n) { player->RunFrames(static_cast<uint64_t>(n), kDt); }

    // "Root" with "Canvas" (and, unless told, nothing else).
    static engine::GameObject* MakeCanvas() {
        engine::GameObject* root = engine::GameObject::Create("Root");
        return engine::GameObject::Create("Canvas", root);
    }

    std::function<void()> build;
    std::unique_ptr<engine::Player> player;
    engine::log::Capture log;
};

}  // namespace launchtest
