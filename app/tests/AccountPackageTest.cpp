// The account UI's package as the program ships it: the application package's assets hold
// PubUI/com.kovalt.olsdk, which is what the tool accountpackage writes from the account UI's template
// builder, and the account UI of a fresh install (nothing in the persistent folder) opens its root, its
// dialogs, its area-code table and its button pictures from it.
#include <gtest/gtest.h>

#include <string>

#include "accountui/AssetLoader.h"
#include "accountui/UiUtils.h"
#include "accountui/ui/DialogLogin.h"
#include "accountui/ui/DialogLoginChoice.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/widgets/AreaCodeJsonLoader.h"
#include "app/tests/SampleFixture.h"
#include "engine/assets/Texture.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "framework/sdk/PubABManager.h"
#include "testkit/Command.h"
#include "testkit/accountui/AccountUiHarness.h"

namespace {

using namespace sampletest;

// The checked-in package is generated: a template builder changed without running the tool fails here.
TEST(ShippedAccountPackage, IsWhatTheToolWritesFromTheTemplateBuilder) {
    testkit::CommandResult r =
        testkit::RunCommand(testkit::ShellQuoted(Program("accountpackage")) + " --check " +
                            testkit::ShellQuoted(Source("app/sample/assets")) + " 2>&1");
    EXPECT_EQ(r.status, 0) << r.out
                           << "\nrun build/bin/accountpackage app/sample/assets and commit the result";
}

TEST(ShippedAccountPackage, TheAccountUiOpensItsRootAndAssetsFromTheProgramsStreamingAssets) {
    using namespace KVPublic::OlSdk::Plinth;
    using namespace KVPublic::OlSdk::Plinth::UI;
    accountuitest::AccountUiHarness ui(accountuitest::AccountUiHarness::Profile::None, false);
    // Where gamehost --app puts the streaming assets, on the package the build lays out.
    engine::Device().streamingAssetsPath = Package("assets");
    KVPublic::PubABManager::Clean();
    ASSERT_FALSE(engine::files::FileExists(
        engine::files::Combine(engine::Device().persistentDataPath, "PubUI/com.kovalt.olsdk")));

    engine::GameObject* root = OLUIManager::OrlanAccount();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->GetComponent<OLUIManager>(), nullptr);
    auto* choice = OLUIManager::OpenDialog<DialogLoginChoice>();
    ASSERT_NE(choice, nullptr);
    ui.Step();
    EXPECT_TRUE(choice->Owner().ActiveInHierarchy());
    EXPECT_NE(OLUIManager::GetDialog<DialogLogin>(), nullptr);

    // The overseas phone inputs' table: region names with "+code" values, the first one Taiwan's.
    const AreaCodeJsonLoader::Entries codes = AreaCodeJsonLoader().Load();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front().second, "+886");
    for (const auto& [region, code] : codes) {
        EXPECT_FALSE(region.empty());
        EXPECT_TRUE(code.starts_with("+")) << region << " " << code;
    }

    for (std::string_view texture : {UiUtils::kRedTexture, UiUtils::kGreyTexture}) {
        auto* t = KVPublic::PubABManager::Load<engine::Texture2D>(ABLoadAsset::kPackage, texture);
        ASSERT_NE(t, nullptr) << texture;
        EXPECT_GT(t->Width(), 2) << texture;
    }
    EXPECT_FALSE(ui.Log().Contains("Error")) << "nothing the root or the table needs is missing";
}

}  // namespace
