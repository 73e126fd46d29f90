// A request of the account system as the player meets it, with the test account web service: the loading
// indicator stands over everything while the request is out, the game's close-all takes it down, and the
// answer still logs the player in.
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

}  // namespace
}  // namespace accountuitest
