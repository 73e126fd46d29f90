// A request of the account system as the player meets it, with the test account web service: the loading
// indicator stands over everything while the request is out, its spinner turning, the game's close-all takes
// it down, and the answer still logs the player in.
#include <gmock/gmock.h>

#include <cmath>

#include "accounts/olsdk/OLAccountSystem.h"
#include "accountui/tests/AccountUiFixture.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/OLUILoading.h"
#include "engine/anim/Animator.h"
#include "testkit/ShippedSettings.h"

namespace accountuitest {
namespace {

class LoadingJourneyTest : public ::testing::Test {
protected:
    // The service encodes its identifiers with the key of the shipped settings.
    void SetUp() override {
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        ui = std::make_unique<AccountUiHarness>(AccountUiHarness::Profile::Taiwan);
    }
    void TearDown() override {
        ui.reset();
        AccountUiTest::Clear();
    }
    std::unique_ptr<AccountUiHarness> ui;
};

TEST_F(LoadingJourneyTest, TheGuestLoginShowsTheLoadingIndicatorUntilItsAnswer) {
    OLUIManager::OpenDialog<DialogRemind>();
    ui->Step();
    OLImplGS::ApplyNewIdentifier();
    EXPECT_EQ(ui->TopDialog(), "OLUILoading");
    EXPECT_EQ(ui->MaskIndex(), ui->IndexOf("OLUILoading") - 1);
    EXPECT_TRUE(ui->Root()
                    ->Find("OLUILoading/ImageLoadingBg/ImageLoading")
                    ->GetComponent<engine::Animator>()
                    ->Enabled());
    EXPECT_FALSE(ui->Click("DialogRemind/PanelRemind/ButtonBack")) << "the mask takes the press";

    ASSERT_TRUE(ui->Settle());
    EXPECT_EQ(ui->TopDialog(), "DialogRemind") << "the answer closed the loading indicator";
    ASSERT_EQ(ui->Logins().size(), 1u);
    EXPECT_EQ(ui->Logins()[0].substr(0, ui->Logins()[0].find(' ')), "abcd1234efgh@mobile");

    // The game closes every dialog while a request is out; the answer still arrives.
    OLImplGS::ApplyNewIdentifier();
    KVPublic::OlSdk::OLAccountSystem::CloseAllDialog();
    EXPECT_EQ(ui->TopDialog(), "");
    EXPECT_EQ(ui->MaskIndex(), -1);
    ASSERT_TRUE(ui->Settle());
    EXPECT_EQ(ui->Logins().size(), 2u);
    EXPECT_EQ(ui->TopDialog(), "");
}

using SpinnerTest = AccountUiTest;

// The package's controller gives the spinner its "loading" state: opening plays it (no warning of a missing
// state) and the spinner turns a quarter in a quarter of a second; closing stops it where it is.
TEST_F(SpinnerTest, TheLoadingIndicatorsSpinnerTurnsInItsLoadingState) {
    OLUIManager::OrlanAccount();
    ui->Log().Clear();
    OLUIManager::OpenDialog<OLUILoading>();
    engine::GameObject* spinner = ui->Root()->Find("OLUILoading/ImageLoadingBg/ImageLoading");
    auto* animator = spinner->GetComponent<engine::Animator>();
    ASSERT_NE(animator->Controller(), nullptr);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("loading"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).loop);
    EXPECT_EQ(ui->Log().Count(engine::log::Type::Warning), 0u)
        << ::testing::PrintToString(ui->Log().Messages());

    // A turn a second, clockwise.
    auto angle = [&] { return std::fmod(spinner->GetTransform().LocalEulerAngles().z + 360.f, 360.f); };
    ui->Advance(0.25);
    EXPECT_NEAR(angle(), 270.f, 2.f);
    ui->Advance(1.0);
    EXPECT_NEAR(angle(), 270.f, 2.f) << "it loops";

    OLUIManager::CloseDialog<OLUILoading>();
    const float stopped = angle();
    ui->Advance(0.25);
    EXPECT_FLOAT_EQ(angle(), stopped);
    OLUIManager::OpenDialog<OLUILoading>();
    ui->Advance(0.5);
    EXPECT_NEAR(angle(), 180.f, 2.f) << "it turns again from the start when opened again";
    EXPECT_EQ(ui->Log().Count(engine::log::Type::Warning), 0u);
}

}  // namespace
}  // namespace accountuitest
