// The boot-time loader: its own cache of bundles, no reference counts, everything dropped at once.
#include <gtest/gtest.h>

#include "engine/Errors.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "testkit/framework/ResourceFixture.h"

namespace {

using namespace VAvivozozo;

// Loads boot assets through the static loader, which finds dependencies by the manager's manifest,
// keeps opened bundles in a cache of its own and drops them all in Unload. Each test loads the
// manifest itself, because one of them needs it absent: that case throws, while a bundle that is
// broken, unlisted or refused gives null. The read counters show whether a load touched the file
// again or was served from a bundle already open.
class LoaderTest : public restest::ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        testkit::AssetFolder abs;
        abs.Bundle("UI_Launch_Prefab")
            .Template("Launch", R"({"children": [{"name": "Tip"}]})")
            .DependsOn({"shared"});
        abs.Bundle("UI_Launch_Tips").Text("Tips", "loading...").DependsOn({"shared"});
        abs.Bundle("shared").Text("s", "x");
        abs.Bundle("broken").Corrupt();
        abs.Write();
    }
};

TEST_F(LoaderTest, WithoutAManifestTheManagersErrorReachesTheCaller) {
    try {
        ResourceLoader::Load<engine::Template>("UI_Launch_Prefab", "Launch");
        ADD_FAILURE() << "no error";
    } catch (const engine::InvalidOperation& e) {
        EXPECT_STREQ(e.what(), "AssetBundleManifest is null");
    }
    // The throw leaves nothing behind in the cache.
    EXPECT_EQ(ResourceLoader::CachedCount(), 0u);
}

TEST_F(LoaderTest, NamesIgnoreCaseAndEachBundleIsReadOnce) {
    mgr->InitManifest();
    auto* a = ResourceLoader::Load<engine::Template>("UI_Launch_Prefab", "Launch");
    auto* b = ResourceLoader::Load<engine::Template>("ui_launch_prefab", "LAUNCH");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);  // the template itself, not a clone
    EXPECT_EQ(Counters("ui_launch_prefab").reads, 1);
    auto* tips = ResourceLoader::Load<engine::TextAsset>("UI_Launch_Tips", "Tips");
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(Counters("shared").reads, 1);  // a dependency of both boot bundles, loaded once
    // Three entries: the two boot bundles and shared, which both of them depend on.
    EXPECT_EQ(ResourceLoader::CachedCount(), 3u);
    EXPECT_EQ(mgr->ResourceCount(), 0u);  // the manager's tables are not touched
    // An asset missing from a bundle that did open gives null and no exception.
    EXPECT_EQ(ResourceLoader::Load<engine::TextAsset>("UI_Launch_Tips", "nothing"), nullptr);
}

TEST_F(LoaderTest, AfterUnloadTakenObjectsStayAndTheNextLoadReadsAgain) {
    mgr->InitManifest();
    engine::Ref<engine::Template> launch(
        ResourceLoader::Load<engine::Template>("UI_Launch_Prefab", "Launch"));
    engine::GameObject* screen = launch->Instantiate();
    // A Ref reads as null once its object is destroyed, so the check after Unload really shows
    // that the text survived.
    engine::Ref<engine::TextAsset> tips(ResourceLoader::Load<engine::TextAsset>("UI_Launch_Tips", "Tips"));
    ResourceLoader::Unload();
    EXPECT_EQ(ResourceLoader::CachedCount(), 0u);
    EXPECT_TRUE(engine::AssetBundle::AllOpen().empty());
    ASSERT_TRUE(tips);
    EXPECT_EQ(tips->Text(), "loading...");
    EXPECT_NE(screen->Find("Tip"), nullptr);
    ASSERT_NE(ResourceLoader::Load<engine::Template>("UI_Launch_Prefab", "Launch"), nullptr);
    // One read before Unload and one after it, since the emptied cache has nothing to serve.
    EXPECT_EQ(Counters("ui_launch_prefab").reads, 2);
}

TEST_F(LoaderTest, ABundleThatDoesNotOpenIsCachedAsNothing) {
    mgr->InitManifest();
    engine::log::Capture engineLog;
    EXPECT_EQ(ResourceLoader::Load<engine::TextAsset>("broken", "t"), nullptr);
    EXPECT_EQ(ResourceLoader::Load<engine::TextAsset>("broken", "t"), nullptr);
    // Two loads but one read: the failed open is kept in the cache too, so the second call does
    // not go to the file.
    EXPECT_EQ(Counters("broken").reads, 1);
    EXPECT_EQ(engineLog.Count(engine::log::Type::Error), 1u);  // the engine's own report, once
    EXPECT_EQ(ResourceLoader::Load<engine::TextAsset>("not_listed", "t"), nullptr);
    EXPECT_EQ(ResourceLoader::Load<engine::TextAsset>("../escape", "t"), nullptr);
    EXPECT_EQ(logs->Errors().back(),
              "Bundle name \"../escape\" refused: it does not name a file of the asset folder");
}

TEST_F(LoaderTest, OneBundleThroughTheLoaderAndTheManagerAtOnce) {
    mgr->InitManifest();
    ASSERT_NE(ResourceLoader::Load<engine::Template>("UI_Launch_Prefab", "Launch"), nullptr);
    engine::GameObject* tip = mgr->LoadPrefab("UI_Launch_Prefab", "Launch");
    ASSERT_NE(tip, nullptr);
    // The loader and the manager each hold an open of the same bundle, but the file is read just
    // once.
    EXPECT_EQ(Counters("ui_launch_prefab").reads, 1);  // one open bundle, shared
    ResourceLoader::Unload();
    // Unload ends the loader's open only, so the bundle has to outlive it.
    EXPECT_NE(mgr->FindResource("ui_launch_prefab")->Bundle(), nullptr);  // the manager's open stands
    // With true the bundle is unloaded at once instead of being parked for the next Recycle.
    EXPECT_TRUE(mgr->FreeObj(tip, true));
    EXPECT_TRUE(engine::AssetBundle::AllOpen().size() <=
                1u);  // only "shared" may remain, held by the manager
}

}  // namespace
