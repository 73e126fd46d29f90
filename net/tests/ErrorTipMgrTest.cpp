// The login error prompt: the text of each code, the unknown-code text, nothing for 0, and the toast a
// server's login error shows.
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "framework/sdk/PubABManager.h"
#include "net/login/ErrorTipMgr.h"
#include "net/tests/LoginFixture.h"
#include "testkit/UiDriver.h"
#include "testkit/framework/ToastPackage.h"

namespace {

using KVPublic::Login::ErrorTipMgr;
using nettest::Hex;
using nettest::NetLogin;

TEST(ErrorTipMgr, EachCodeHasItsTextAndAnyOtherTheUnknownCodeText) {
    struct Case {
        int32_t code;
        const char* text;
    };
    // Besides known codes the list holds gaps between them (6, 12), the number just past 86 and a
    // negative one. Those four fall to the unknown-code text, which carries the number itself.
    // Codes 23 and 41 share one text.
    const Case kCases[] = {
        {0, ""},
        {1, "帐号或密码错误"},
        {5, "登录失败"},
        {23, "帐号不存在"},
        {41, "帐号不存在"},
        {24, "过期的连接"},
        {29, "角色创建中，请稍后重试"},
        {86, "Orlan昵称不存在"},
        {12, "未知错误码: 12"},
        {6, "未知错误码: 6"},
        {-3, "未知错误码: -3"},
        {87, "未知错误码: 87"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ErrorTipMgr::TipText(c.code), c.text) << c.code;
    // Pins the number of entries, so a code added to or dropped from the table must be matched
    // here.
    EXPECT_EQ(ErrorTipMgr::ErrorCodeTable.size(), 19u);
}

class ErrorPrompt : public nettest::LoginFixture {
protected:
    // The bundle manager lets go of its state before the bundles are unloaded, and both happen
    // before the base fixture takes down what they ran on.
    void TearDown() override {
        KVPublic::PubABManager::Clean();
        engine::AssetBundle::UnloadAll(true);
        LoginFixture::TearDown();
    }
    testkit::UiDriver ui;
};

TEST_F(ErrorPrompt, AServersLoginErrorShowsItsToastAndCodeZeroShowsNone) {
    // Written before the server sends its error, so that the toast can be loaded when the error
    // arrives.
    fwtest::WriteToastPackage();
    ConnectDirect();
    // Starts at -1 because 0 is itself a code the test waits for.
    int32_t failed = -1;
    NetLogin::OnLoginFailCallback = [&](int32_t code) { failed = code; };
    server.SendToAll(Hex("08 00 00 00 D1 00 00 00 E0 07 00 00"));
    ASSERT_TRUE(StepUntil([&] { return failed == 0; }));
    EXPECT_FALSE(ui.Exists("TipsManager/tips_item_1"));

    // Differs from the frame above in one byte: 18 in hexadecimal is code 24.
    server.SendToAll(Hex("08 00 00 00 D1 00 00 00 E0 07 18 00"));
    ASSERT_TRUE(StepUntil([&] { return failed == 24; }));
    ASSERT_TRUE(ui.Exists("TipsManager/tips_item_1"));
    EXPECT_EQ(ui.Text("TipsManager/tips_item_1/TextTips"), "过期的连接");

    // No frame is stepped between the call and the check, so the toast must exist as soon as the
    // call returns. It takes the next item and leaves the first in place.
    ErrorTipMgr::GetInstance().ShowErrorTipPanel(12);
    EXPECT_EQ(ui.Text("TipsManager/tips_item_2/TextTips"), "未知错误码: 12");
}

}  // namespace
