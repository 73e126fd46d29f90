// The build's constants, read from the built-in resources.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "framework/GameConstant.h"
#include "testkit/framework/FrameworkFixture.h"

using VAvivozozo::EPayChannel;
using VAvivozozo::GameConstant;

// Checks when the GameConstant asset is loaded, held and loaded anew. Tests either place a JSON
// file where the default loader finds it, through Ship, or install a lambda that counts its calls.
// A loaded object stays held between reads, so TearDown destroys it before the base fixture goes,
// and the next test starts with nothing held.
class GameConstantTest : public fwtest::FrameworkTest {
protected:
    void TearDown() override {
        // Test loaders capture a local counter by reference, so they must be gone before
        // Instance() below, which loads when nothing is held.
        GameConstant::SetLoader(nullptr);
        if (GameConstant* g = GameConstant::Instance()) engine::DestroyImmediate(g);
        FrameworkTest::TearDown();
    }
    void Ship(const std::string& json) {
        engine::files::CreateFolder(engine::Device().dataPath + "/Resources");
        engine::files::WriteAllText(engine::Device().dataPath + "/Resources/GameConstant.json", json);
    }
};

TEST_F(GameConstantTest, TheSampleBuildsConstantsLoadOnce) {
    Ship(engine::files::ReadAllText(std::string(GH_SOURCE_DIR) + "/app/Resources/GameConstant.json"));
    GameConstant* g = GameConstant::Instance();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->payChannel, EPayChannel::IAPGoogle);
    EXPECT_FALSE(g->isSandBoxMode);
    EXPECT_EQ(g->DefaultLanguageCode, "zh-CN");
    EXPECT_EQ(g->Name(), "GameConstant");
    // With the file gone, only a held object can satisfy the next read.
    engine::files::DeleteFile(engine::Device().dataPath + "/Resources/GameConstant.json");
    EXPECT_EQ(GameConstant::Instance(), g);  // kept: not read again
    // Unloaded, the next read loads again (here: finds nothing).
    engine::DestroyImmediate(g);
    EXPECT_EQ(GameConstant::Instance(), nullptr);
}

TEST_F(GameConstantTest, AMissingAssetIsTriedAgainOnEveryRead) {
    int loads = 0;
    GameConstant::SetLoader([&](std::string_view path) -> engine::ResourceAsset* {
        EXPECT_EQ(path, "GameConstant");
        ++loads;
        return nullptr;
    });
    EXPECT_EQ(GameConstant::Instance(), nullptr);
    EXPECT_EQ(GameConstant::Instance(), nullptr);
    EXPECT_EQ(loads, 2);
    GameConstant::SetLoader([&](std::string_view) -> engine::ResourceAsset* {
        ++loads;
        return GameConstant::FromJson(engine::json::Parse(R"({"payChannel":9,"isSandBoxMode":true})"));
    });
    GameConstant* g = GameConstant::Instance();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(static_cast<int>(g->payChannel), 9);  // kept as the number
    EXPECT_TRUE(g->isSandBoxMode);
    EXPECT_EQ(GameConstant::Instance(), g);
    // Two failed reads made loads 1 and 2, the first good read made load 3, and the read after it
    // made none.
    EXPECT_EQ(loads, 3);
}

TEST_F(GameConstantTest, AFieldOfTheWrongTypeIsTheLoadersError) {
    Ship(R"({"type":"VAvivozozo.GameConstant","payChannel":"five"})");
    engine::log::Capture log;
    EXPECT_EQ(GameConstant::Instance(), nullptr);
    EXPECT_TRUE(log.Contains("GameConstant.payChannel"));
    // The failed read left nothing held, so this second document is really loaded, and refused for
    // its type name.
    Ship(R"({"type":"Something.Else"})");
    EXPECT_EQ(GameConstant::Instance(), nullptr);
}
