// The game's host-interface adapter from the host's side: the values it reads from their owners at each call,
// and what it answers without a Lua host. What it reads from the scripts is in net/tests/lua/NetworkTest.lua.
#include <gtest/gtest.h>

#include "boot/update/VersionManager.h"
#include "engine/assets/Resources.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "framework/language/LanguageMgr.h"
#include "lua/Lua.h"
#include "net/RPInterface.h"
#include "net/kgw/KGWController.h"
#include "net/standins/UniqueIdentifier.h"
#include "net/tests/NetFixture.h"
#include "testkit/AssetFolder.h"

namespace {

// Checks that the adapter passes on what other parts of the program hold at the moment of the
// call. A test changes the owner (version manager, language files, static token, script global)
// and calls the same adapter again, expecting the new value without any refresh.
class RPInterfaceTest : public nettest::NetFixture {
protected:
    // The owners are singletons and statics that outlast the test, so each is put back here;
    // otherwise a token or version set by one test would be read by the next.
    void TearDown() override {
        VAvivozozo::LanguageMgr::Reset();
        engine::resources::Reset();
        VersionManager::ResetInstanceForTest();
        KGWController::sToken.clear();
        UniqueIdentifier::deviceUid = UniqueIdentifier::kStandIn;
        NetFixture::TearDown();
    }
    RPInterface& rp = RPInterface::Instance();
};

TEST_F(RPInterfaceTest, VersionsLanguageTokenAndIdentifierAreReadAtEachCall) {
    engine::files::CreateFolder(Path("persistent"));
    engine::settings::Open(engine::Device().persistentDataPath);  // as the program's start does
    testkit::AssetFolder::WriteResource("GameConstant.json",
                                        engine::ToBytes(R"({"DefaultLanguageCode": "zh-CN"})"));
    testkit::AssetFolder::WriteResource("MultiLanguage/zh-CN.json", engine::ToBytes(R"({"确定": "OK"})"));
    // Comes after the files are written, so that the language is loaded from them rather than kept
    // from an earlier use.
    VAvivozozo::LanguageMgr::Reset();
    engine::files::WriteAllText(Path("persistent/update.ini"),
                                "[Setting]\nAppVersion=1.4.2\nPatchVersion=17\n");
    VersionManager::Instance().LoadLocalVersion();
    EXPECT_EQ(rp.GetAppVersion(), "1.4.2");
    EXPECT_EQ(rp.GetPatchVersion(), "0.0.17");
    VersionManager::ResetInstanceForTest();
    // With its owner reset, the patch version falls from 0.0.17 to 0.0.0, which shows that the
    // adapter keeps no copy.
    EXPECT_EQ(rp.GetPatchVersion(), "0.0.0");
    EXPECT_EQ(rp.GetLanguage(), "zh_CN");  // the code in the SDK's form
    EXPECT_EQ(rp.GetLan("确定"), "OK");
    EXPECT_EQ(rp.GetLan("取消"), "取消");  // an untranslated key is itself
    EXPECT_EQ(rp.GetKGWToken(), "");
    KGWController::sToken = "token-1";
    EXPECT_EQ(rp.GetKGWToken(), "token-1");
    UniqueIdentifier::deviceUid = "ABCDEFGHIJKL";
    EXPECT_EQ(rp.GetUID(), "ABCDEFGHIJKL");
}

TEST_F(RPInterfaceTest, WithoutALuaHost) {
    // A missing gate is an ordinary empty answer, while the ids have no empty form and throw.
    // Callers must handle both.
    EXPECT_EQ(rp.GetGameGate(), std::nullopt);
    EXPECT_THROW(rp.GetRoleID(), lua::LuaError);
    EXPECT_THROW(rp.GetAccountID(), lua::LuaError);
}

TEST_F(RPInterfaceTest, MissingOrBrokenScriptValues) {
    // Each DoString replaces a global in the running state and the next call sees it. The gate
    // counts only as a string: a missing table and a GATE that is itself a table both give no
    // value.
    lua::State& L = StartLua();
    L.DoString("GameConstant = nil");
    EXPECT_EQ(rp.GetGameGate(), std::nullopt);
    L.DoString("GameConstant = {GATE = {}}");
    EXPECT_EQ(rp.GetGameGate(), std::nullopt);
    L.DoString("GameConstant = {GATE = '10.0.0.1:80'}");
    EXPECT_EQ(rp.GetGameGate(), "10.0.0.1:80");
    // Replaces one function in the existing table, so this must come before ArchiveManager itself
    // is removed. The script's error is both thrown to the caller and logged.
    L.DoString("ArchiveManager.GetPlayerID = function() error('no archive') end");
    EXPECT_THROW(rp.GetRoleID(), lua::LuaError);
    EXPECT_TRUE(log.Contains("no archive"));
    L.DoString("ArchiveManager = nil");
    EXPECT_THROW(rp.GetRoleID(), lua::LuaError);
    EXPECT_TRUE(log.Contains("Lua function 'ArchiveManager.GetPlayerID' does not exist"));
    L.DoString("ArchiveManager = {GetPlayerID = function() return 42.5 end}");
    // A fractional number from the script loses its fraction: 42.5 becomes 42.
    EXPECT_EQ(rp.GetRoleID(), 42);
}

}  // namespace
