// The account UI's toast: how long it shows, when its background fades, a new toast restarting both, and
// its place over the dialogs.
#include "accountui/tests/AccountUiFixture.h"
#include "accountui/ui/DialogBind.h"
#include "accountui/ui/DialogLogin.h"

namespace accountuitest {
namespace {

using ToastTest = AccountUiTest;

// Frames of 1/64 s after PopMsg; the toast still shows at `shownUntil` and hides at the next frame.
TEST_F(ToastTest, ShowsForItsTimeWithTheBackgroundFadingInTheLastSecond) {
    struct Case {
        float time;
        int opaqueUntil;  // the background's alpha is 1 up to this frame
        int halfAt;       // and about 0.5 here
        int shownUntil;
    };
    const Case cases[] = {
        {3.0f, 128, 160, 191}, {0.5f, 0, 16, 31},  // fades at once over half a second
    };
    OLUIManager::OrlanAccount();
    for (const Case& c : cases) {
        OLDialogBehavior::PopMsg("请输入帐号", c.time);
        ASSERT_EQ(ui->Toast(), "请输入帐号") << c.time;
        EXPECT_FLOAT_EQ(ui->ToastAlpha(), 1) << c.time;
        for (int frame = 1; frame <= c.shownUntil + 1; ++frame) {
            ui->Step();
            if (frame <= c.opaqueUntil) {
                ASSERT_FLOAT_EQ(ui->ToastAlpha(), 1) << c.time << " frame " << frame;
            }
            if (frame == c.halfAt) {
                EXPECT_NEAR(ui->ToastAlpha(), 0.5f, 0.02f) << c.time;
            }
            if (frame <= c.shownUntil)
                ASSERT_TRUE(ui->Toast()) << c.time << " frame " << frame;
            else
                EXPECT_EQ(ui->Toast(), std::nullopt) << c.time << " frame " << frame;
        }
    }
}

TEST_F(ToastTest, ANewToastRestartsTheFadeAndTheCountdown) {
    OLUIManager::OrlanAccount();
    OLDialogBehavior::PopMsg("请输入帐号");
    ui->Advance(1.0);
    OLDialogBehavior::PopMsg("请输入密码");
    EXPECT_EQ(ui->Toast(), "请输入密码");
    ui->Advance(2.0);
    EXPECT_FLOAT_EQ(ui->ToastAlpha(), 1);
    ui->Step(191 - 128);
    EXPECT_TRUE(ui->Toast()) << "still shown until 4 s";
    ui->Step();
    EXPECT_EQ(ui->Toast(), std::nullopt);
}

TEST_F(ToastTest, ComesToTheFrontButADialogOpenedLaterIsDrawnOverIt) {
    OLUIManager::OpenDialog<DialogLogin>();
    OLDialogBehavior::PopMsg("请输入帐号");
    EXPECT_GT(ui->IndexOf("tips_item"), ui->IndexOf("DialogLogin"));
    OLUIManager::OpenDialog<DialogBind>();
    EXPECT_GT(ui->IndexOf("DialogBind"), ui->IndexOf("tips_item"));
    OLDialogBehavior::PopMsg("请输入密码");
    EXPECT_GT(ui->IndexOf("tips_item"), ui->IndexOf("DialogBind"));
}

}  // namespace
}  // namespace accountuitest
