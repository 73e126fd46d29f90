#pragma once
// Shared set-up of the game-server bridge's tests: a fresh player, an empty callback registry and no
// current credentials, and the test game server in process as the current game connection, with two
// accounts ("a@b.cn" / "123456" with the mobile account "m1@mobile" / "p1" and the phone "138****5678";
// "13800138000" / "abc123", mobile "m2@mobile" / "p2", bound). Sub id 7 is free again after each test.
#include <memory>

#include "accounts/plinth/AccessAuthentication.h"
#include "accounts/plinth/CallbackManager.h"
#include "net/VLPublicProtocol.h"
#include "net/vl/NetClientMgr.h"
#include "testkit/accounts/AccountGameServer.h"
#include "testkit/accounts/FakeGameNet.h"
#include "testkit/framework/PubInterfaceFixture.h"

namespace accountstest {

class GameServerTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        KVPublic::OlSdk::Plinth::CallbackManager::ResetForTest();
        KVPublic::OlSdk::Plinth::AccessAuthentication::SetCurrent(nullptr);
        net = std::make_shared<testkit::FakeGameNet>(&model);
        KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(net);
        model.AddAccount({"a@b.cn", "123456", "m1@mobile", "p1", "a@b.cn", "138****5678"});
        model.AddAccount({"13800138000", "abc123", "m2@mobile", "p2", "", "", true});
    }
    void TearDown() override {
        VLPublicProtocol::GetInstance().UnRegisterMsgHandler(VLPublicMsgType::GS2C_SUB_MACCOUNT);
        KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(nullptr);
        KVPublic::OlSdk::Plinth::AccessAuthentication::SetCurrent(nullptr);
        KVPublic::OlSdk::Plinth::CallbackManager::ResetForTest();
        NetTest::TearDown();
    }

    testkit::AccountGameServer model;
    std::shared_ptr<testkit::FakeGameNet> net;
};

}  // namespace accountstest
