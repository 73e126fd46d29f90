#pragma once
// Shared set-up of the account UI's tests: the headless player (testkit/accountui/AccountUiHarness.h) and
// the account UI's and the account system's static state cleared around each test; the device has a saved
// mobile account, so the login choice opens alone.
#include <gtest/gtest.h>

#include <memory>

#include "accounts/olsdk/OLDelegate.h"
#include "accounts/plinth/AccessAuthentication.h"
#include "accounts/plinth/OL.h"
#include "accounts/plinth/OLImplGS.h"
#include "accountui/AssetLoader.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/OLUITips.h"
#include "framework/Secrets.h"
#include "testkit/accountui/AccountUiHarness.h"

namespace accountuitest {

using namespace KVPublic::OlSdk::Plinth;
using namespace KVPublic::OlSdk::Plinth::UI;

class AccountUiTest : public ::testing::Test {
public:
    static void Clear() {
        OL::ResetForTest();
        OLImplGS::ResetForTest();
        AccessAuthentication::SetCurrent(nullptr);
        OLUITips::msgFadeTicker = 0;
        KVPublic::OlSdk::OLDelegate::SavedLocalMobileAccountHandler = {};
    }

protected:
    void SetUp() override {
        VAvivozozo::Secrets::Reset();
        Clear();
        ui = std::make_unique<AccountUiHarness>();
        // A device with a saved mobile account: the login choice opens alone, without the terms in front.
        KVPublic::OlSdk::OLDelegate::SavedLocalMobileAccountHandler = [] { return true; };
    }
    void TearDown() override {
        ui.reset();
        Clear();
        AssetLoader::SetLoadAsset(std::make_shared<ABLoadAsset>());
        VAvivozozo::Secrets::Reset();
    }

    std::unique_ptr<AccountUiHarness> ui;
};

}  // namespace accountuitest
