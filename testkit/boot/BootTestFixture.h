#pragma once
// Shared set-up of the boot tests (and of later folders' tests that boot the host): a fresh device root per
// test with the application package of the source tree (app/) as its data folder, a recording stand-in of the
// native file logger, and clean built-in resources, boot status, log helper and screen density.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "boot/BootInstall.h"
#include "boot/BootStatus.h"
#include "boot/GameManager.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/device/Device.h"
#include "engine/device/NativeLibrary.h"
#include "framework/Utility.h"
#include "framework/log/Log.h"
#include "framework/sdk/xlog/Logger.h"
#include "framework/sdk/xlog/XLogDll.h"
#include "testkit/framework/FrameworkFixture.h"

namespace boottest {

// Calls of the file logger stand-in.
struct XLogCalls {
    int init = 0;
    int level = 0;
    int writes = 0;
};
inline XLogCalls g_xlog;

inline void FakeInit(const char*, const char*, double, int32_t, int32_t, int32_t) {
    ++g_xlog.init;
}
inline void FakeWrite(int32_t, const char*) {
    ++g_xlog.writes;
}
inline void FakeLevel(int32_t) {
    ++g_xlog.level;
}
inline void FakeFlush() {}

// The application package of the source tree: built-in templates and scenes.
inline std::string AppFolder() {
    return std::string(GH_SOURCE_DIR) + "/app";
}

class BootTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        RegisterLaterComponents();
        g_xlog = {};
        engine::NativeLibrary::Register(
            "xlog_boot_fake", {{"XLog_initialization_Async", engine::NativeLibrary::Function(&FakeInit)},
                               {"XLog_Write", engine::NativeLibrary::Function(&FakeWrite)},
                               {"XLog_SetLevel", engine::NativeLibrary::Function(&FakeLevel)},
                               {"XLog_appender_flush_sync", engine::NativeLibrary::Function(&FakeFlush)}});
        KVPublic::XLog::XLogDll::ResetForTest("xlog_boot_fake");
        KVPublic::XLog::Logger::ResetForTest();
        CleanUp();
        engine::Device().dataPath = AppFolder();
        NewPlayer();
    }
    void TearDown() override {
        player.reset();
        VAvivozozo::Log::SetLogHelperForTest();
        KVPublic::XLog::Logger::ResetForTest();
        KVPublic::XLog::XLogDll::ResetForTest();
        CleanUp();
        FrameworkTest::TearDown();
    }

    // The shipped "GameManager" template names the game connection's network manager and web-request manager
    // and the purchase manager, which come after boot: where their folder is not linked, an inert component
    // stands in for each under its name.
    class NetworkMgrStandIn : public engine::Component {};
    static void RegisterLaterComponents() {
        engine::RegisterComponent<NetworkMgrStandIn>();
        for (const char* name : {"VAvivozozo.NetworkMgr", "VAvivozozo.WebRequestMgr", "VAvivozozo.IAPMgr"})
            if (!engine::FindComponentFactory(name))
                engine::RegisterComponentType(name, []() -> std::unique_ptr<engine::Component> {
                    return std::make_unique<NetworkMgrStandIn>();
                });
    }

    // A stand-in for the console's template, so that these tests need no presentation component: a root
    // "Console" carrying ConsoleProbe, which counts its creations and, as the console does, keeps its object
    // alive across scene loads.
    class ConsoleProbe : public engine::Component {
    public:
        static inline int created = 0;

    protected:
        void OnCreate() override {
            ++created;
            engine::KeepAcrossSceneLoads(&Owner());
        }
    };
    static void RegisterConsoleStandIn() {
        ConsoleProbe::created = 0;
        engine::resources::Register(VAvivozozo::GameManager::kCommandToolTemplate, [] {
            auto root = engine::GameObject::CreateDormant("Console");
            root->AddComponent<ConsoleProbe>();
            return std::make_unique<engine::Template>(std::move(root));
        });
    }
    // A built-in "GameManager" template from its JSON text, in place of the package's file.
    static void RegisterGameManagerTemplate(std::string json) {
        engine::resources::Register(VAvivozozo::GameManager::kTemplate, [json] {
            return std::unique_ptr<engine::Asset>(engine::Template::FromJsonText(json));
        });
    }

    // Replaces the player (one exists at a time) by a new one with the boot installed; the file logger
    // starts afresh with it.
    engine::Player& NewPlayer() {
        player.reset();
        KVPublic::XLog::Logger::ResetForTest();
        player = std::make_unique<engine::Player>();
        InstallBoot(*player);
        return *player;
    }

    std::unique_ptr<engine::Player> player;

private:
    static void CleanUp() {
        engine::resources::Reset();
        BootStatus::Reset();
        VAvivozozo::GameManager::SetLogHelperFactory({});
        VAvivozozo::Utility::Converter::ScreenDpi = 0;
    }
};

}  // namespace boottest
