// The resource manager against fixture asset folders: loads with dependencies, reference counts, unloading,
// names, callbacks, errors, and the ends of every load.
#include <gtest/gtest.h>

#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/text/Text.h"
#include "engine/timeline/Timeline.h"
#include "testkit/framework/ResourceFixture.h"

namespace {

using namespace VAvivozozo;
using engine::Object;

// Loads fixture bundles through the resource manager and checks the objects handed out, their
// reference counts, the logged errors and the number of file reads. A load finds the bundle's
// handle by its folded name, brings the dependencies and then the asset. When its last reference
// is freed, the bundle moves from the live table to the parked one, and Recycle unloads it.
// Results of asynchronous loads need Settle or StepUntil first, unless a test checks an answer
// given inside the call. TextOf gives a marker for null or another type, so a wrong result shows
// in the comparison.
std::string TextOf(Object* o) {
    auto* t = dynamic_cast<engine::TextAsset*>(o);
    return t ? t->Text() : std::string("<not a text asset>");
}

// The folder has a group of bundles for each question: ui_main over common for a plain dependency,
// cyc_a and cyc_b for a loop, chain_1 to chain_3 for indirect dependencies, pair for two at once,
// sfx and movie for names with a double underscore, and gone, broken and needs_gone for failures.
// The helpers look at the manager's tables and at the engine's open bundles without taking
// references.
class ManagerTest : public restest::ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        testkit::AssetFolder abs;
        abs.Bundle("ui_main")
            .Template("Panel", R"({"children": [{"name": "Title"}, {"name": "Icon"}]})")
            .Sprite("icon")
            .Text("tips", "hello")
            .DependsOn({"common"});
        abs.Bundle("common").Text("shared", "shared text").Sprite("frame");
        abs.Bundle("cyc_a").Text("a", "A").DependsOn({"cyc_b"});
        abs.Bundle("cyc_b").Text("b", "B").DependsOn({"cyc_a"});
        abs.Bundle("chain_1").Text("t", "1").DependsOn({"chain_2"});
        abs.Bundle("chain_2").Text("t", "2").DependsOn({"chain_3"});
        abs.Bundle("chain_3").Text("t", "3");
        abs.Bundle("pair").Text("t", "pair").DependsOn({"dep_pre", "dep_late"});
        abs.Bundle("dep_pre").Text("t", "pre");
        abs.Bundle("dep_late").Text("t", "late");
        // sfx__click and sfx hold a clip of the same name with 80 and 40 samples, and the two
        // movie bundles hold an intro of different widths, so a test can tell which bundle
        // answered.
        abs.Bundle("sfx__click").Audio("click", 80);
        abs.Bundle("sfx").Audio("click", 40);
        abs.Bundle("movie").Video("intro").Text("notes", "n");
        abs.Bundle("movie__intro").Video("intro", 32, 18);
        abs.Bundle("media")
            .Timeline("cut", 3.5)
            .Font("mono")
            .Animation("walk")
            .Material("mat")
            .Sprite("a1")
            .SpriteAtlas("atlas", {"a1"});
        abs.Bundle("gone").Missing();
        abs.Bundle("broken").Corrupt();
        abs.Bundle("needs_gone").Text("t", "x").DependsOn({"gone"});
        abs.Write();
        mgr->InitManifest();
        // A fatal failure in SetUp keeps the test body from running, so the tests need not check
        // the manifest themselves.
        ASSERT_NE(mgr->Manifest(), nullptr);
        // Cleared last, so a test can compare the whole error list with just what it caused.
        logs->Clear();
    }

    // Gives null for a bundle that was released whole, which is in the parked table until Recycle
    // or a new load.
    ABResource* Live(const char* name) const { return mgr->FindResource(name); }
    ABResource* Parked(const char* name) const { return mgr->FindWaitingResource(name); }
    // Searches the live handle first and the parked one otherwise, ignoring case as the handles
    // do. An unknown bundle or asset gives null.
    ABAsset* AssetIn(const char* bundle, std::string_view asset) const {
        ABResource* h = Live(bundle) ? Live(bundle) : Parked(bundle);
        if (!h) return nullptr;
        for (ABAsset* a : h->Assets())
            if (engine::text::EqualsIgnoreCase(a->Name(), asset)) return a;
        return nullptr;
    }
    // Asks the engine and not the manager, so it also finds a bundle left open after its handle is
    // gone.
    bool IsOpen(const std::string& bundle) const {
        for (engine::AssetBundle* b : engine::AssetBundle::AllOpen())
            if (engine::files::FileName(b->Path()) == bundle) return true;
        return false;
    }
};

// ---------------------------------------------------------------- folders, names, manifest

TEST_F(ManagerTest, PathsAndFixedNames) {
    const std::string persistent = engine::Device().persistentDataPath;
    EXPECT_EQ(ResourceMgr::AssetsPath(), persistent + "/abs");
    EXPECT_EQ(ResourceMgr::ManifestPath(), persistent + "/abs/assetbundles");
    EXPECT_EQ(ResourceMgr::PackageTempPath(), persistent + "/Temp");
    EXPECT_STREQ(ResourceMgr::File_Symbol, "__");
    EXPECT_STREQ(ResourceMgr::assetsPackageName, "k27.zip");
    EXPECT_STREQ(ResourceMgr::miniAssetsPackageName, "k27mini.zip");
    EXPECT_EQ(mgr->GetFullResourcePath("UI_Main"), persistent + "/abs/UI_Main");  // no case change
    EXPECT_TRUE(mgr->ContainsManifest());
    // chain_1 names only chain_2 in the folder; chain_3 is included because dependencies are
    // followed all the way down.
    EXPECT_EQ(mgr->GetDependencies("chain_1"), (std::vector<std::string>{"chain_2", "chain_3"}));
    std::vector<ABResource*> deps = mgr->GetOrCreateDependencies("pair");
    ASSERT_EQ(deps.size(), 2u);
    EXPECT_EQ(deps[0]->ABName(), "dep_pre");
    EXPECT_EQ(deps[1]->ABName(), "dep_late");
    // Asking for the handles creates them in the listed order but starts no load.
    EXPECT_EQ(deps[0]->LoadStatus(), EResourceLoadStatus::Wait);
}

TEST_F(ManagerTest, FirstLoadBeforeTheManifestRaisesAndLaterSucceeds) {
    ResourceMgr::DestroyInstance();
    // The old instance is destroyed, so mgr has to point at the new one before anything uses it.
    mgr = &ResourceMgr::Instance();  // a manager without a manifest
    ASSERT_EQ(mgr->Manifest(), nullptr);
    // Each of these must raise inside the call itself, the asynchronous ones too, instead of
    // reporting through a callback.
    for (auto load : std::vector<std::function<void()>>{
             [&] { mgr->LoadSprite("ui_main", "icon"); },
             [&] { mgr->LoadSpriteAsync("ui_main", "icon", [](Object*) {}); },
             [&] { mgr->GetDependencies("ui_main"); },
             [&] { mgr->Preload(std::vector<std::string>{"common"}, nullptr); },
         }) {
        try {
            load();
            ADD_FAILURE() << "no error";
        } catch (const engine::InvalidOperation& e) {
            EXPECT_STREQ(e.what(), "AssetBundleManifest is null");
        }
    }
    // The handle is already in the table when the missing manifest is noticed. It has to stay in
    // Wait, because an Error state would make the load after InitManifest fail as well.
    ASSERT_NE(Live("ui_main"), nullptr);
    EXPECT_EQ(Live("ui_main")->LoadStatus(), EResourceLoadStatus::Wait);  // nothing recorded as failed
    EXPECT_EQ(Counters("ui_main").reads, 0);

    mgr->InitManifest();
    engine::Sprite* icon = mgr->LoadSprite("ui_main", "icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Name(), "icon");
    EXPECT_EQ(Live("ui_main")->LoadStatus(), EResourceLoadStatus::Done);
    EXPECT_TRUE(mgr->FreeObj(icon));
}

TEST_F(ManagerTest, ManifestFaults) {
    // An unreadable manifest bundle keeps the manifest there was.
    engine::AssetBundleManifest* before = mgr->Manifest();
    engine::files::WriteAllText(ResourceMgr::ManifestPath(), "damaged");
    mgr->InitManifest();
    EXPECT_EQ(mgr->Manifest(), before);
    EXPECT_EQ(logs->Errors().back(), "Manifest Bundle Error. " + ResourceMgr::ManifestPath());

    // A manifest bundle without its asset leaves no manifest.
    engine::bundles::BundleWriter w("assetbundles");
    w.Add("other", engine::AssetKind::TextAsset, engine::Bytes{'x'});
    w.Write(ResourceMgr::ManifestPath());
    mgr->InitManifest();
    // Unlike the unreadable file above, a bundle that opens replaces the old manifest even when
    // the asset is not in it.
    EXPECT_EQ(mgr->Manifest(), nullptr);
    EXPECT_EQ(logs->Errors().back(), "Manifest Error. AssetBundleManifest");
    EXPECT_FALSE(IsOpen("assetbundles"));

    // No manifest file: nothing happens.
    engine::files::DeleteFile(ResourceMgr::ManifestPath());
    logs->Clear();
    EXPECT_FALSE(mgr->ContainsManifest());
    mgr->InitManifest();
    EXPECT_TRUE(logs->Errors().empty());
}

TEST_F(ManagerTest, BundleNamesIgnoreCaseAndAssetHandlesTooAndTheFileIsLowerCase) {
    engine::Sprite* a = mgr->LoadSprite("UI_Main", "icon");
    engine::Sprite* b = mgr->LoadSprite("ui_main", "ICON");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(mgr->ResourceCount(), 2u);  // ui_main and its dependency
    EXPECT_EQ(Live("ui_main")->Assets().size(), 1u);
    // Both spellings reach one asset handle, which counts each load, so it takes two frees.
    EXPECT_EQ(mgr->AssetOf(a)->RefCount(), 2);
    EXPECT_EQ(Counters("ui_main").reads, 1);
    EXPECT_TRUE(mgr->FreeObj(a));
    EXPECT_TRUE(mgr->FreeObj(b));
    EXPECT_EQ(Parked("ui_main")->LoadStatus(), EResourceLoadStatus::Done);  // released whole, so parked
}

TEST_F(ManagerTest, AudioAndVideoBundleNaming) {
    // LoadAudio joins bundle, File_Symbol and asset, so "sfx" and "click" read sfx__click.
    // LoadAudioAsync takes the bundle name as given and reads sfx.
    engine::AudioClip* clip = mgr->LoadAudio("sfx", "click");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Samples(), 80);  // from sfx__click
    EXPECT_NE(Live("sfx__click"), nullptr);
    EXPECT_EQ(Live("sfx"), nullptr);

    std::vector<Object*> got;
    mgr->LoadAudioAsync("sfx", "click", [&](Object* o) { got.push_back(o); });
    // The callback's type selects the overload: the ObjectCallback form joins the names as
    // LoadAudio does and reads movie__intro, while the VideoCallback form reads movie itself.
    mgr->LoadVideoAsync("movie", "intro", ResourceMgr::ObjectCallback([&](Object* o) {
                            got.push_back(o);
                        }));  // the scripts' form
    mgr->LoadVideoAsync("movie", "intro",
                        ResourceMgr::VideoCallback([&](engine::VideoClip* v) { got.push_back(v); }));
    Settle();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(static_cast<engine::AudioClip*>(got[0])->Samples(), 40);  // from sfx itself
    EXPECT_EQ(static_cast<engine::VideoClip*>(got[1])->Width(), 32);    // from movie__intro
    EXPECT_EQ(static_cast<engine::VideoClip*>(got[2])->Width(), 16);    // from movie
    EXPECT_NE(Live("movie__intro"), nullptr);
    for (Object* o : got)
        EXPECT_TRUE(mgr->FreeObj(o));
    EXPECT_TRUE(mgr->FreeObj(clip));
}

// ---------------------------------------------------------------- synchronous loads and counts

TEST_F(ManagerTest, SyncLoadBringsTheDependencyBundleButNotItsAssets) {
    engine::GameObject* panel = mgr->LoadPrefab("ui_main", "Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Name(), "Panel");
    EXPECT_NE(panel->Find("Title"), nullptr);
    EXPECT_EQ(panel->Parent(), nullptr);
    ABResource* common = Live("common");
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->LoadStatus(), EResourceLoadStatus::Done);
    // The synchronous road opens the dependency's bundle but asks for nothing in it, so its
    // all-assets state has not moved.
    EXPECT_EQ(common->AllAssetLoadedStatus(), EAssetLoadStatus::Wait);
    EXPECT_TRUE(common->Assets().empty());
    ASSERT_NE(common->GetBedependecies(), nullptr);
    // A dependency keeps a list of the bundles that depend on it and cannot be recycled while one
    // is in it, even with no object of its own in use.
    EXPECT_EQ(*common->GetBedependecies(), std::vector<ABResource*>{Live("ui_main")});
    EXPECT_FALSE(common->CanRecycle());
    EXPECT_TRUE(mgr->FreeObj(panel));
}

TEST_F(ManagerTest, TwoClonesCountTwoAndFreeingOneLeavesTheOther) {
    engine::GameObject* a = mgr->LoadPrefab("ui_main", "Panel");
    engine::GameObject* b = mgr->LoadPrefab("ui_main", "Panel");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    ABAsset* handle = mgr->AssetOf(a);
    EXPECT_EQ(handle, mgr->AssetOf(b));
    // Each clone counts one reference on the shared template's handle and is registered under its
    // own pointer, which is how AssetOf leads from either clone to the same handle.
    EXPECT_EQ(handle->RefCount(), 2);
    EXPECT_EQ(handle->GetClones().size(), 2u);
    engine::Ref<engine::GameObject> ra(a);
    EXPECT_TRUE(mgr->FreeObj(a));
    // Gives a deferred destroy the chance to take effect before the Ref is read.
    Step();
    EXPECT_EQ(ra, nullptr);  // the clone is destroyed
    EXPECT_EQ(handle->RefCount(), 1);
    EXPECT_EQ(mgr->AssetOf(b), handle);
    EXPECT_NE(Live("ui_main"), nullptr);  // still live
    EXPECT_TRUE(mgr->FreeObj(b));
    // The last reference is gone, so the bundle is parked and not closed.
    EXPECT_NE(Parked("ui_main"), nullptr);
}

TEST_F(ManagerTest, ASharedSpriteStaysRegisteredUntilItsLastFree) {
    engine::Sprite* a = mgr->LoadSprite("ui_main", "icon");
    engine::Sprite* b = mgr->LoadSprite("ui_main", "icon");
    EXPECT_EQ(a, b);
    // Two loads return the same sprite, so there is one registered object with a count of 2.
    EXPECT_EQ(mgr->ObjectCount(), 1u);
    EXPECT_TRUE(mgr->FreeObj(a));
    EXPECT_EQ(mgr->AssetOf(a)->RefCount(), 1);
    EXPECT_NE(Live("ui_main"), nullptr);
    EXPECT_TRUE(mgr->FreeObj(b));
    // The object leaves the manager's table with its last free; after the first one it could still
    // be looked up.
    EXPECT_EQ(mgr->AssetOf(a), nullptr);
    EXPECT_TRUE(Parked("ui_main")->CanRecycle());
}

TEST_F(ManagerTest, ImmediateUnloadAndParkedUnloadWithTheFileCounters) {
    // Immediately: the bundle goes at once with every object loaded from it.
    engine::Ref<engine::Sprite> icon(mgr->LoadSprite("ui_main", "icon"));
    ASSERT_TRUE(icon);
    EXPECT_TRUE(mgr->FreeObj(icon.get(), true));
    EXPECT_EQ(icon, nullptr);
    EXPECT_EQ(Live("ui_main"), nullptr);
    EXPECT_EQ(Parked("ui_main"), nullptr);
    EXPECT_FALSE(IsOpen("ui_main"));

    // By default: parked, and served again without reading the file.
    engine::Sprite* again = mgr->LoadSprite("ui_main", "icon");
    // The immediate unload closed the bundle, so this load had to read the file a second time.
    EXPECT_EQ(Counters("ui_main").reads, 2);
    EXPECT_TRUE(mgr->FreeObj(again));
    ASSERT_NE(Parked("ui_main"), nullptr);
    EXPECT_TRUE(IsOpen("ui_main"));
    // A parked bundle is found by folded name too and moves back to the live table with its sprite
    // still loaded: same pointer, and still 2 reads.
    engine::Sprite* served = mgr->LoadSprite("UI_MAIN", "icon");
    EXPECT_EQ(served, again);
    EXPECT_EQ(Counters("ui_main").reads, 2);
    EXPECT_NE(Live("ui_main"), nullptr);
    EXPECT_TRUE(mgr->FreeObj(served));

    // Recycle unloads the parked bundle; the next load reads the file again.
    mgr->Recycle();
    EXPECT_EQ(mgr->WaitUnloadCount(), 0u);
    EXPECT_FALSE(IsOpen("ui_main"));
    ASSERT_NE(mgr->LoadSprite("ui_main", "icon"), nullptr);
    EXPECT_EQ(Counters("ui_main").reads, 3);
}

TEST_F(ManagerTest, ReleaseOrderAcrossRecycle) {
    // B (ui_main) depends on D (common). Freeing B's last object releases B only; D stays live.
    engine::Sprite* b = mgr->LoadSprite("ui_main", "icon");
    EXPECT_TRUE(mgr->FreeObj(b));
    EXPECT_NE(Parked("ui_main"), nullptr);
    EXPECT_NE(Live("common"), nullptr);
    // A Recycle that unloads the parked B in its last step leaves D live until the next one.
    mgr->Recycle();
    EXPECT_EQ(Parked("ui_main"), nullptr);
    ASSERT_NE(Live("common"), nullptr);
    // Nothing depends on common any more, but this Recycle had visited it before ui_main was
    // unloaded.
    EXPECT_TRUE(Live("common")->CanRecycle());
    mgr->Recycle();
    EXPECT_EQ(Live("common"), nullptr);
    EXPECT_FALSE(IsOpen("common"));

    // Both live and releasable (preloaded, nothing held), B entered the table first: B goes first, and D,
    // no longer depended on when it is visited, goes in the same Recycle.
    bool loaded = false;
    // A preload counts no references, so both bundles can be released as soon as it has answered.
    mgr->Preload(std::vector<std::string>{"ui_main"}, [&](const std::string&, bool ok) { loaded = ok; });
    StepUntil([&] { return loaded; });
    mgr->Recycle();
    EXPECT_EQ(mgr->ResourceCount() + mgr->WaitUnloadCount(), 0u);

    // D entered first: visited while B still depends on it, so D stays for the next Recycle.
    engine::Sprite* frame = mgr->LoadSprite("common", "frame");
    loaded = false;
    mgr->Preload(std::vector<std::string>{"ui_main"}, [&](const std::string&, bool ok) { loaded = ok; });
    StepUntil([&] { return loaded; });
    EXPECT_TRUE(mgr->FreeObj(frame));
    EXPECT_NE(Live("common"), nullptr);  // still a dependency of B: not released
    mgr->Recycle();
    EXPECT_EQ(Live("ui_main"), nullptr);
    EXPECT_NE(Live("common"), nullptr);
    mgr->Recycle();
    EXPECT_EQ(Live("common"), nullptr);
}

TEST_F(ManagerTest, ObjectsAndTheirTypes) {
    engine::GameObject* parent = engine::GameObject::Create("Parent");
    // With a parent given, LoadObject clones a template under it as LoadPrefab does, and the
    // result is a game object of its own.
    Object* underParent = mgr->LoadObject("ui_main", "Panel", parent);
    auto* clone = dynamic_cast<engine::GameObject*>(underParent);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Parent(), parent);
    Object* sprite = mgr->LoadObject("ui_main", "icon", parent);  // the texture comes first by that name
    EXPECT_EQ(sprite->TypeName(), "engine.Texture2D");
    EXPECT_EQ(mgr->LoadPrefab("ui_main", "Panel", parent)->Parent(), parent);
    engine::GameObject* placed =
        mgr->LoadPrefab("ui_main", "Panel", engine::Vec3{1, 2, 3}, engine::Quat::Euler({0, 90, 0}));
    EXPECT_EQ(placed->Parent(), nullptr);
    EXPECT_NEAR(placed->GetTransform().Position().y, 2.0f, 1e-5);

    engine::timeline::TimelineAsset* cut = mgr->LoadTimelineAsset("media", "cut");
    ASSERT_NE(cut, nullptr);
    EXPECT_DOUBLE_EQ(cut->duration, 3.5);
    EXPECT_EQ(mgr->LoadScriptableAsset("media", "cut"), cut);  // shared, derived from the resource-asset type
    EXPECT_NE(mgr->LoadAnimationClip("media", "walk"), nullptr);
    EXPECT_NE(mgr->LoadMaterial("media", "mat"), nullptr);
    EXPECT_NE(mgr->LoadObject("media", "atlas"), nullptr);
    // The load on the line above counted 1 and the load inside this expression makes it 2; atlases
    // are shared and not cloned.
    EXPECT_EQ(mgr->AssetOf(mgr->LoadObject("media", "atlas"))->RefCount(), 2);

    // A refused type: nothing handed out.
    EXPECT_EQ(mgr->LoadObject("media", "mono"), nullptr);
    // The bundle does hold this font, but CopyTypeOf has no answer for its type, so the load is
    // refused after the asset was found.
    EXPECT_EQ(logs->Errors().back(), "Use not define type: engine.Font");

    // A typed load of a name whose handle holds another type: nothing, and nothing counted.
    engine::Texture* tex = mgr->LoadTexture("common", "frame");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(mgr->LoadSprite("common", "frame"), nullptr);
    // The handle for frame already holds the texture, so the sprite request fails on the type. Had
    // it counted anyway, nobody would hold an object to free, and the bundle could not be
    // released.
    EXPECT_EQ(mgr->AssetOf(tex)->RefCount(), 1);
}

TEST_F(ManagerTest, DestroyedClonesAreReclaimedByAutoFreeObjs) {
    engine::Ref<engine::GameObject> clone(mgr->LoadPrefab("ui_main", "Panel"));
    engine::DestroyImmediate(clone.get());
    EXPECT_FALSE(mgr->FreeObj(clone.get()));  // destroyed: false, nothing logged
    EXPECT_TRUE(logs->Errors().empty());
    EXPECT_EQ(mgr->ObjectCount(), 1u);
    // The dead clone's reference is still counted, which holds the bundle until AutoFreeObjs finds
    // that the object is gone.
    EXPECT_FALSE(Live("ui_main")->CanRecycle());
    mgr->AutoFreeObjs();
    EXPECT_EQ(mgr->ObjectCount(), 0u);
    EXPECT_NE(Parked("ui_main"), nullptr);
    mgr->Recycle();
    EXPECT_EQ(Parked("ui_main"), nullptr);
    EXPECT_NE(Live("common"), nullptr);  // its dependant went in the last step: left for the next Recycle
    mgr->Recycle();
    EXPECT_EQ(mgr->ResourceCount() + mgr->WaitUnloadCount(), 0u);
}

// ---------------------------------------------------------------- asynchronous loads

TEST_F(ManagerTest, AsyncLoadBringsEveryDependencyWithAllItsAssetsFirst) {
    std::vector<Object*> got;
    EAssetLoadStatus commonAssets = EAssetLoadStatus::None;
    mgr->LoadPrefabAsync("ui_main", "Panel", [&](Object* o) {
        got.push_back(o);
        // Read inside the callback, so it shows the state of common at the very moment the panel
        // is handed out.
        commonAssets = Live("common")->AllAssetLoadedStatus();
    });
    EXPECT_TRUE(got.empty());  // never inside the call when it has to load
    EXPECT_EQ(Live("ui_main")->LoadStatus(), EResourceLoadStatus::Loading);
    ASSERT_NE(Live("ui_main")->AsyncLoadRequest(), nullptr);
    // One dependency is outstanding. The bundle's own file is asked for when this count has run
    // down, which is why Request is still null.
    EXPECT_EQ(Live("ui_main")->AsyncLoadRequest()->DpCount(), 1);
    EXPECT_EQ(Live("ui_main")->AsyncLoadRequest()->Request(), nullptr);  // its own file waits for common
    Settle();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(commonAssets, EAssetLoadStatus::Done);
    auto* clone = dynamic_cast<engine::GameObject*>(got[0]);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->Find("Icon"), nullptr);
    EXPECT_EQ(mgr->AssetOf(clone)->RefCount(), 1);
    EXPECT_EQ(Live("ui_main")->AsyncLoadRequest(), nullptr);  // released at completion

    // Loaded already: the callback runs before the call returns, with a clone of its own.
    Object* second = nullptr;
    mgr->LoadPrefabAsync("ui_main", "Panel", [&](Object* o) { second = o; });
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, clone);
    // Each answer makes a clone and counts it: 1 for the first callback and 2 after this one.
    EXPECT_EQ(mgr->AssetOf(clone)->RefCount(), 2);
    mgr->FreeObj(clone);
    mgr->FreeObj(second);
}

TEST_F(ManagerTest, RequestsForOneAssetWhileItLoadsAreAnsweredInOrderEachWithItsOwnClone) {
    std::vector<std::pair<int, Object*>> got;
    engine::GameObject* parent = engine::GameObject::Create("Parent");
    mgr->LoadPrefabAsync("ui_main", "Panel", [&](Object* o) { got.emplace_back(1, o); });
    mgr->LoadPrefabAsync("ui_main", "Panel", parent, [&](Object* o) { got.emplace_back(2, o); });
    mgr->LoadPrefabAsync("ui_main", "Panel", engine::Vec3{5, 0, 0}, engine::Quat(),
                         [&](Object* o) { got.emplace_back(3, o); });
    mgr->LoadPrefabAsync("ui_main", "Panel", nullptr);  // no callback: nothing handed out
    // All four requests wait on one asset handle, so the template is loaded once.
    EXPECT_EQ(Live("ui_main")->Assets().size(), 1u);
    Settle();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].first, 1);
    EXPECT_EQ(got[1].first, 2);
    EXPECT_EQ(got[2].first, 3);
    EXPECT_EQ(static_cast<engine::GameObject*>(got[1].second)->Parent(), parent);
    EXPECT_NEAR(static_cast<engine::GameObject*>(got[2].second)->GetTransform().Position().x, 5.0f, 1e-5);
    // Four requests but three references: the one without a callback makes no clone that somebody
    // would have to free.
    EXPECT_EQ(mgr->AssetOf(got[0].second)->RefCount(), 3);
    for (auto& [n, o] : got)
        mgr->FreeObj(o);
}

TEST_F(ManagerTest, AnAssetAskedForWhileItsBundleLoadsIsLoadedByNameAlone) {
    // "intro" is a video; the host form asks for it from "movie" while "movie" still loads, and "notes" is
    // no video: the host form answers nothing for it and counts nothing.
    std::vector<engine::VideoClip*> got;
    mgr->LoadVideoAsync("movie", "intro",
                        ResourceMgr::VideoCallback([&](engine::VideoClip* v) { got.push_back(v); }));
    mgr->LoadVideoAsync("movie", "notes",
                        ResourceMgr::VideoCallback([&](engine::VideoClip* v) { got.push_back(v); }));
    Object* notes = nullptr;
    mgr->LoadSpriteAsync("movie", "notes",
                         [&](Object* o) { notes = o; });  // a text asset, passed on as it is
    Settle();
    ASSERT_EQ(got.size(), 2u);
    ASSERT_NE(got[0], nullptr);
    // The video form does call back for an asset of another type, but with null and without
    // counting a reference.
    EXPECT_EQ(got[1], nullptr);
    EXPECT_EQ(TextOf(notes), "n");
    EXPECT_EQ(mgr->AssetOf(notes)->RefCount(), 1);  // the sprite form counted; the video form did not
    // The sprite form hands on whatever the name gave and only warns about the type, so its
    // callback cannot rely on getting a sprite.
    EXPECT_EQ(
        logs->Lines(LogLevel::Warning).back(),
        "LoadAsync asset(notes) in bundle(movie) gave a engine.TextAsset, not the engine.Sprite asked for");
    mgr->FreeObj(got[0]);
    mgr->FreeObj(notes);
}

TEST_F(ManagerTest, ASyncRequestFinishesAnAssetThatLoadsAsynchronously) {
    ASSERT_NE(mgr->LoadSprite("common", "frame"), nullptr);  // the bundle is loaded
    std::vector<Object*> got;
    mgr->LoadTextAssetAsync("common", "shared", [&](Object* o) { got.push_back(o); });
    // The bundle is open, so the asset starts to load inside the call and is still on its way when
    // the synchronous request arrives.
    EXPECT_EQ(AssetIn("common", "shared")->LoadStatus(), EAssetLoadStatus::Loading);
    engine::TextAsset* now = mgr->LoadTextAsset("common", "shared");
    ASSERT_EQ(got.size(), 1u);  // the waiting handler ran at the synchronous finish
    EXPECT_EQ(got[0], now);
    // Time for the engine's overtaken request to complete, so a second answer would show in got.
    Step(3);
    Settle();
    EXPECT_EQ(got.size(), 1u);  // the late completion changes nothing
    // One reference for the object given to the callback and one for the synchronous caller.
    EXPECT_EQ(mgr->AssetOf(now)->RefCount(), 2);
}

TEST_F(ManagerTest, TwoDependenciesOneFullyLoadedAlready) {
    bool pre = false;
    mgr->Preload(std::vector<std::string>{"dep_pre"}, [&](const std::string&, bool ok) { pre = ok; });
    StepUntil([&] { return pre; });
    std::string text;
    mgr->LoadTextAssetAsync("pair", "t", [&](Object* o) { text = TextOf(o); });
    // pair starts with two dependencies. dep_pre has all its assets and answers during the call,
    // so 1 is left, and pair's own file waits until dep_late has loaded its assets as well.
    ABResourceLoadRequest* r = Live("pair")->AsyncLoadRequest();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->DpCount(), 1);  // dep_pre answered inside the start
    EXPECT_EQ(r->Request(), nullptr);
    StepUntil([&] { return Live("dep_late")->AllAssetLoadedStatus() == EAssetLoadStatus::Done; });
    Settle();
    EXPECT_EQ(text, "pair");
}

TEST_F(ManagerTest, PreloadAnswersEachNameAsListedAndCountsNothing) {
    std::vector<std::pair<std::string, bool>> answers;
    std::vector<std::string> list{"Chain_3", "gone", "dep_pre"};
    mgr->Preload(list, [&](const std::string& n, bool ok) { answers.emplace_back(n, ok); });
    EXPECT_EQ(logs->Lines(LogLevel::Warning).front(), "-----------------Start PreLoad----------------------");
    Settle();
    // Answers come as the bundles end, not in list order, so they are sorted before the
    // comparison; the capital C sorts ahead of the small letters.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{
                           {"Chain_3", true}, {"dep_pre", true}, {"gone", false}}));
    EXPECT_EQ(Live("chain_3")->AllAssetLoadedStatus(), EAssetLoadStatus::Done);
    // All assets of the bundle are loaded, yet none is counted, so Recycle may take it.
    EXPECT_TRUE(Live("chain_3")->CanRecycle());

    // Loaded already: answered inside the call.
    answers.clear();
    mgr->Preload(std::vector<std::string>{"chain_3"},
                 [&](const std::string& n, bool ok) { answers.emplace_back(n, ok); });
    EXPECT_EQ(answers.size(), 1u);

    mgr->Recycle();
    EXPECT_EQ(Live("chain_3"), nullptr);

    // No list, an empty list, an entry that is no name.
    logs->Clear();
    mgr->Preload(nullptr, nullptr);
    mgr->Preload(std::vector<std::string>{}, nullptr);
    EXPECT_EQ(logs->Count("Preload LuaTable refrences null"), 2u);
    // A source is a count and a function that gives the name at an index. Here index 0 gives
    // dep_late and index 1 gives nothing; the empty entry is logged and skipped without stopping
    // the rest.
    ResourceMgr::PreloadSource odd{[] { return 2; },
                                   [](int i) -> std::optional<std::string> {
                                       if (i == 1) return std::nullopt;
                                       return std::string("dep_late");
                                   }};
    answers.clear();
    mgr->Preload(&odd, [&](const std::string& n, bool ok) { answers.emplace_back(n, ok); });
    Settle();
    EXPECT_EQ(logs->Count("Preload entry 1 is not a bundle name"), 1u);
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"dep_late", true}}));
}

TEST_F(ManagerTest, UnregCallbackDropsTheWaitingCallbacks) {
    int calls = 0;
    mgr->LoadSpriteAsync("common", "frame", [&](Object*) { ++calls; });
    // Names are folded here as well, and only the callbacks waiting at this moment are dropped.
    // The first would add 1 and the later one adds 10, so a total of 10 shows that just the later
    // one ran.
    mgr->UnregCallback("COMMON", "Frame");
    mgr->LoadSpriteAsync("common", "frame", [&](Object*) { calls += 10; });  // asked again afterwards
    Settle();
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(AssetIn("common", "frame")->RefCount(), 1);  // the dropped one took no reference
    EXPECT_EQ(logs->Errors(), std::vector<std::string>{});
    // The callback did not keep its object, so it is fetched from the handle to give the reference
    // back.
    mgr->FreeObj(AssetIn("common", "frame")->Asset());
}

TEST_F(ManagerTest, ACallbackThatThrowsChangesNothingTheManagerDid) {
    engine::log::Capture engineLog;
    mgr->LoadSpriteAsync("common", "frame", [](Object*) { throw std::runtime_error("script broke"); });
    Settle();
    EXPECT_TRUE(engineLog.Contains("ResourceMgr: a load callback failed: script broke"));
    // The exception does not undo the reference or the registration: the object counts as handed
    // out and has to be freed like any other.
    EXPECT_EQ(AssetIn("common", "frame")->RefCount(), 1);
    EXPECT_EQ(mgr->ObjectCount(), 1u);
}

// ---------------------------------------------------------------- failures, with their texts

TEST_F(ManagerTest, MissingBundleAsync) {
    int calls = 0;
    mgr->LoadTextAssetAsync("gone", "t", [&](Object*) { ++calls; });
    // With no dependency to wait for and no file to read, the load fails inside the call. The
    // callback is not run on failure; the log alone tells of it.
    EXPECT_EQ(Live("gone")->LoadStatus(), EResourceLoadStatus::Error);  // before the call returned
    EXPECT_EQ(logs->Errors(),
              (std::vector<std::string>{"AssetPath = " + AbsPath("gone") + " not exist!",
                                        "LoadAsync asset(t) in bundle(gone) failed --> bundle load failed"}));
    logs->Clear();
    mgr->LoadTextAssetAsync("gone", "t", [&](Object*) { ++calls; });
    // The handle is in Error now, so the second request does not look for the file again and
    // writes one line where the first wrote two.
    EXPECT_EQ(logs->Errors(),
              std::vector<std::string>{"LoadAsync asset(t) in bundle(gone) failed --> bundle load failed"});
    EXPECT_EQ(mgr->LoadTextAsset("gone", "t"), nullptr);
    Settle();
    EXPECT_EQ(calls, 0);
    // A failed bundle holds nothing, so Recycle can remove its handle and with it the remembered
    // failure.
    EXPECT_TRUE(Live("gone")->CanRecycle());
    mgr->Recycle();
    EXPECT_EQ(Live("gone"), nullptr);
}

TEST_F(ManagerTest, CorruptBundleFailsOnceAndIsNotReadAgainUntilRecycled) {
    EXPECT_EQ(mgr->LoadTextAsset("broken", "t"), nullptr);
    EXPECT_EQ(Live("broken")->LoadStatus(), EResourceLoadStatus::Error);
    EXPECT_EQ(Counters("broken").reads, 1);
    int calls = 0;
    mgr->LoadTextAssetAsync("broken", "t", [&](Object*) { ++calls; });
    EXPECT_EQ(mgr->LoadTextAsset("broken", "t"), nullptr);
    // The failure is remembered in the handle, so neither of the two further loads, one on each
    // road, reads the file.
    EXPECT_EQ(Counters("broken").reads, 1);
    mgr->Recycle();
    mgr->LoadTextAsset("broken", "t");
    // Recycle dropped the failed handle, so this load began with a new one and tried the file
    // again.
    EXPECT_EQ(Counters("broken").reads, 2);
    EXPECT_EQ(calls, 0);
}

TEST_F(ManagerTest, MissingAssetIsSilentTheFirstTime) {
    EXPECT_EQ(mgr->LoadTextAsset("common", "nope"), nullptr);
    EXPECT_TRUE(logs->Errors().empty());
    // The first request leaves the asset handle in Error without a message. The two later
    // requests, one on each road, find that state and log one line each.
    EXPECT_EQ(AssetIn("common", "nope")->LoadStatus(), EAssetLoadStatus::Error);
    EXPECT_EQ(mgr->LoadTextAsset("common", "nope"), nullptr);
    int calls = 0;
    mgr->LoadTextAssetAsync("common", "nope", [&](Object*) { ++calls; });
    EXPECT_EQ(logs->Errors(), (std::vector<std::string>{"Load asset(nope) in bundle(common) failed",
                                                        "LoadAsync asset(nope) in bundle(common) failed"}));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(mgr->ObjectCount(), 0u);
}

TEST_F(ManagerTest, FreeingWhatTheManagerDidNotHandOut) {
    // Null is refused without a message, while a living object the manager does not know is
    // logged.
    EXPECT_FALSE(mgr->FreeObj(nullptr));
    EXPECT_TRUE(logs->Errors().empty());
    engine::GameObject* stranger = engine::GameObject::Create("Stranger");
    EXPECT_FALSE(mgr->FreeObj(stranger));
    EXPECT_EQ(logs->Errors(), std::vector<std::string>{"FreeObj not resourceMgr create"});
}

TEST_F(ManagerTest, BundleNamesThatLeaveTheFolderAreRefused) {
    // A real file one level above the asset folder: if a name got through, there would be
    // something to read, and the counters checked at the end would show it.
    engine::files::WriteAllText(root.path() + "/persistent/outside", "x");
    // A step to the parent folder, an absolute path, a backslash, and parent steps hidden behind a
    // subfolder.
    for (const char* name : {"../outside", "/etc/passwd", "a\\b", "sub/../../outside"}) {
        logs->Clear();
        EXPECT_EQ(mgr->LoadTextAsset(name, "t"), nullptr) << name;
        EXPECT_EQ(logs->Errors().at(0), std::string("Bundle name \"") + engine::text::AsciiLower(name) +
                                            "\" refused: it does not name a file of the asset folder");
        int calls = 0;
        // A false answer adds 1 and a true one adds 10, so a total of 1 means exactly one answer,
        // and that it was false.
        mgr->Preload(std::vector<std::string>{name},
                     [&](const std::string&, bool ok) { calls += ok ? 10 : 1; });
        EXPECT_EQ(calls, 1);
    }
    EXPECT_EQ(engine::CountersFor(root.path() + "/persistent/outside").reads, 0);
    EXPECT_EQ(engine::CountersFor(root.path() + "/persistent/outside").opens, 0);
}

TEST_F(ManagerTest, InjectedFailureOfTheBundleReadEndsTheBundleFailed) {
    // Armed before the load starts, so it is the bundle's read that fails, although the file
    // itself is good.
    engine::AssetStore::InjectFailures(1);
    int calls = 0;
    mgr->LoadSpriteAsync("common", "frame", [&](Object*) { ++calls; });
    Settle();
    EXPECT_EQ(Live("common")->LoadStatus(), EResourceLoadStatus::Error);
    EXPECT_EQ(calls, 0);
}

// ---------------------------------------------------------------- every load ends

TEST_F(ManagerTest, AFailedDependencyStillLetsTheBundleLoad) {
    std::string text;
    mgr->LoadTextAssetAsync("needs_gone", "t", [&](Object* o) { text = TextOf(o); });
    Settle();
    // The failed dependency counts as answered, so needs_gone goes on to its own file instead of
    // waiting without end.
    EXPECT_EQ(text, "x");
    EXPECT_EQ(Live("needs_gone")->LoadStatus(), EResourceLoadStatus::Done);
    EXPECT_EQ(Live("gone")->LoadStatus(), EResourceLoadStatus::Error);
    EXPECT_EQ(logs->Count("Load Bundle(needs_gone) dependency(gone) failed"), 1u);
    EXPECT_EQ(logs->Count("AssetPath = " + AbsPath("gone") + " not exist!"), 1u);
}

TEST_F(ManagerTest, AnAllAssetsRequestOnAFailedBundleIsAnsweredFalseWithEveryWaitingOne) {
    std::vector<bool> answers;
    ABResource* gone = mgr->LoadAssetBundleAsync("gone", true, [&](bool ok) { answers.push_back(ok); });
    // The bundle has already failed, so this request on the returned handle is answered false at
    // once, like the one that came with the load.
    gone->LoadAllAssetsAsync([&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(logs->Count("LoadAllAssetAsync In Bundle(gone) failed --> Bundle Load Failed"), 2u);

    // A bundle whose all-assets load was answered false while it loaded is answered false at once later.
    answers.clear();
    ABResource* late = mgr->LoadAssetBundleAsync("dep_late", true, [&](bool ok) { answers.push_back(ok); });
    engine::AssetStore::InjectFailures(1);  // the all-assets request after the bundle arrives
    StepUntil([&] { return late->LoadStatus() == EResourceLoadStatus::Done; });
    Settle();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(logs->Count("LoadAllAssetAsync In Bundle(dep_late) failed"), 1u);
    late->LoadAllAssetsAsync([&](bool ok) { answers.push_back(ok); });
    // The first false is the failed load and the second comes from the remembered result; no new
    // load is tried.
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(logs->Errors().back(), "LoadAllAssetAsync In Bundle(dep_late) failed --> last load failed");
}

TEST_F(ManagerTest, DependencyCyclesEndOnBothRoads) {
    // Asynchronously: neither waits for the other.
    std::string a;
    // cyc_a needs cyc_b and cyc_b needs cyc_a, so a plain wait for dependencies would leave both
    // loading without end.
    mgr->LoadTextAssetAsync("cyc_a", "a", [&](Object* o) { a = TextOf(o); });
    Settle();
    EXPECT_EQ(a, "A");
    EXPECT_EQ(Live("cyc_a")->LoadStatus(), EResourceLoadStatus::Done);
    EXPECT_EQ(Live("cyc_b")->LoadStatus(), EResourceLoadStatus::Done);
    // Each bundle is reported once, and both still end in Done.
    EXPECT_EQ(logs->Count("Load AB(cyc_a) in loop"), 1u);
    EXPECT_EQ(logs->Count("Load AB(cyc_b) in loop"), 1u);
    EXPECT_TRUE(mgr->FreeObj(AssetIn("cyc_a", "a")->Asset()));
}

TEST_F(ManagerTest, ASynchronousCycleIsReportedOnceAndTheOuterBundleLoads) {
    EXPECT_EQ(TextOf(mgr->LoadTextAsset("cyc_b", "b")), "B");
    // Loading cyc_b brings in cyc_a, whose own dependency leads back to cyc_b, already under way.
    // The walk stops there, so only the outer name is logged.
    EXPECT_EQ(logs->Errors(), std::vector<std::string>{"Load AB(cyc_b) in loop"});
    EXPECT_EQ(Live("cyc_a")->LoadStatus(), EResourceLoadStatus::Done);
}

TEST_F(ManagerTest, ALateCompletionForAReusedHandleIsDropped) {
    std::vector<Object*> got;
    mgr->LoadSpriteAsync("common", "frame", [&](Object* o) { got.push_back(o); });
    ABResource* h = Live("common");
    ASSERT_NE(h->AsyncLoadRequest(), nullptr);
    ASSERT_NE(h->AsyncLoadRequest()->Request(), nullptr);      // the engine reads the file
    engine::Sprite* now = mgr->LoadSprite("common", "frame");  // overtakes the asynchronous load
    EXPECT_EQ(h->LoadStatus(), EResourceLoadStatus::Done);
    // The synchronous finish also answers the waiting callback. Together with the sprite returned
    // to the caller that makes two references, so two frees follow.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(mgr->FreeObj(got[0]));
    EXPECT_TRUE(mgr->FreeObj(now, true));  // released while the engine still reads its file
    EXPECT_EQ(h->LoadStatus(), EResourceLoadStatus::None);
    // The engine still works on this request, so it is set aside instead of going back to the
    // pool, where a new load could pick it up.
    EXPECT_EQ(ABResourceLoadRequest::AbandonedCount(), 1u);

    // The pool is a stack: the next bundle gets the same handle at once.
    std::string text;
    mgr->LoadTextAssetAsync("dep_pre", "t", [&](Object* o) { text = TextOf(o); });
    // The same handle now serves another bundle, so common's late result has to be recognised as
    // not belonging to it.
    EXPECT_EQ(Live("dep_pre"), h);
    Settle();
    EXPECT_EQ(text, "pre");
    EXPECT_EQ(h->ABName(), "dep_pre");
    EXPECT_EQ(h->LoadStatus(), EResourceLoadStatus::Done);
    // The late result has arrived, so nothing is set aside any longer.
    EXPECT_EQ(ABResourceLoadRequest::AbandonedCount(), 0u);
    EXPECT_FALSE(IsOpen("common"));  // the late result was unloaded
    EXPECT_EQ(got.size(), 1u);
}

TEST_F(ManagerTest, AnOvertakenReadEndsItsExtraOpen) {
    std::vector<Object*> got;
    mgr->LoadSpriteAsync("common", "frame", [&](Object* o) { got.push_back(o); });
    engine::Sprite* now = mgr->LoadSprite("common", "frame");
    Settle();
    ASSERT_NE(Live("common")->Bundle(), nullptr);
    // The synchronous load and the overtaken read both opened the bundle. The extra open has to be
    // ended, or the count would stay at 2 and Recycle could not close the file.
    EXPECT_EQ(Live("common")->Bundle()->OpenCount(), 1);
    EXPECT_EQ(got.size(), 1u);
    mgr->FreeObj(now);
    mgr->FreeObj(got[0]);
    mgr->Recycle();
    EXPECT_FALSE(IsOpen("common"));
}

TEST_F(ManagerTest, ReleasedBundleWithAnAsyncLoadWaitingForItsDependencies) {
    // ui_main's request waits for common's assets; a synchronous load finishes ui_main meanwhile and its only
    // object is freed at once: the waiting request is released, and common's late answer changes nothing.
    const size_t inUse = ABResourceLoadRequest::CreatedCount() - ABResourceLoadRequest::IdleCount();
    // Without a callback this only starts the load and takes no reference, so the synchronous load
    // below holds the only one.
    mgr->LoadTextAssetAsync("ui_main", "tips", nullptr);
    ASSERT_EQ(Live("ui_main")->AsyncLoadRequest()->DpCount(), 1);
    engine::TextAsset* tips = mgr->LoadTextAsset("ui_main", "tips");
    EXPECT_TRUE(mgr->FreeObj(tips, true));
    EXPECT_EQ(Live("ui_main"), nullptr);
    Settle();
    EXPECT_EQ(Live("common")->AllAssetLoadedStatus(), EAssetLoadStatus::Done);
    EXPECT_EQ(Live("ui_main"), nullptr);
    mgr->Recycle();
    EXPECT_EQ(mgr->ResourceCount(), 0u);
    // Created minus idle is the number of requests in use; the same value as at the start means
    // that the waiting request went back to the pool.
    EXPECT_EQ(ABResourceLoadRequest::CreatedCount() - ABResourceLoadRequest::IdleCount(), inUse);
}

// ---------------------------------------------------------------- pooled bookkeeping

TEST_F(ManagerTest, ASteadyCycleOfLoadCloneAndFreeMakesNoNewHandles) {
    // One round covers cloned, shared and asynchronous loads, with direct, chained and double
    // dependencies, and ends with both tables empty. An ASSERT in here leaves only the lambda, not
    // the test.
    auto cycle = [&] {
        engine::GameObject* a = mgr->LoadPrefab("ui_main", "Panel");
        engine::GameObject* b = mgr->LoadPrefab("ui_main", "Panel");
        engine::Sprite* icon = mgr->LoadSprite("ui_main", "icon");
        std::vector<Object*> async;
        mgr->LoadSpriteAsync("chain_1", "t", [&](Object* o) { async.push_back(o); });
        mgr->LoadTextAssetAsync("pair", "t", [&](Object* o) { async.push_back(o); });
        StepUntil([&] { return async.size() == 2; });
        for (Object* o : std::vector<Object*>{a, b, icon, async[0], async[1]})
            ASSERT_TRUE(mgr->FreeObj(o));
        Settle();
        mgr->Recycle();
        Settle();
        // The second pass takes the dependencies that were still depended on when the first one
        // visited them.
        mgr->Recycle();
        ASSERT_EQ(mgr->ResourceCount() + mgr->WaitUnloadCount(), 0u);
    };
    // Two rounds let the pools grow to the size the cycle needs; from then on ten more rounds must
    // be served from them alone.
    cycle();
    cycle();
    const size_t assets = ABAsset::CreatedCount(), bundles = ABResource::CreatedCount(),
                 requests = ABResourceLoadRequest::CreatedCount();
    for (int i = 0; i < 10; ++i)
        cycle();
    EXPECT_EQ(ABAsset::CreatedCount(), assets);
    EXPECT_EQ(ABResource::CreatedCount(), bundles);
    EXPECT_EQ(ABResourceLoadRequest::CreatedCount(), requests);
}

// ---------------------------------------------------------------- text files

TEST_F(ManagerTest, LoadTextData) {
    std::string dir = root.path() + "/persistent/";
    // A missing file gives an empty optional, which keeps it apart from a file without text.
    EXPECT_EQ(mgr->LoadTextData(dir + "none.txt"), std::nullopt);
    // The three leading bytes are the UTF-8 byte order mark, which must not show up in the text.
    engine::files::WriteAllBytes(dir + "utf8.txt", engine::Bytes{0xEF, 0xBB, 0xBF, 'h', 'i'});
    EXPECT_EQ(mgr->LoadTextData(dir + "utf8.txt"), "hi");
    // The mark FF FE announces UTF-16 with the low byte first, and the text comes back converted
    // to UTF-8.
    engine::files::WriteAllBytes(dir + "utf16.txt", engine::Bytes{0xFF, 0xFE, 'h', 0, 'i', 0});
    EXPECT_EQ(mgr->LoadTextData(dir + "utf16.txt"), "hi");
    // The byte FF cannot occur in UTF-8. It is replaced by U+FFFD, whose UTF-8 form is EF BF BD,
    // and the letters around it stay. The expected literal is split before b, because b would
    // otherwise be read as one more hex digit.
    engine::files::WriteAllBytes(dir + "bad.txt", engine::Bytes{'a', 0xFF, 'b'});
    EXPECT_EQ(mgr->LoadTextData(dir + "bad.txt"),
              "a\xEF\xBF\xBD"
              "b");
}

}  // namespace

namespace {

// A downloaded manifest may chain bundles very deep; neither road recurses once per level.
class DeepChainTest : public restest::ResourceTest {
protected:
    // The levels run from deep_0 to deep_3999, each depending on the next.
    static constexpr int kDepth = 4000;
    void SetUp() override {
        ResourceTest::SetUp();
        testkit::AssetFolder abs;
        for (int i = 0; i < kDepth; ++i) {
            auto& b = abs.Bundle("deep_" + std::to_string(i));
            // The last level, 3999, gets no dependency, since 4000 is no longer below kDepth, and
            // so the chain ends.
            if (i + 1 < kDepth) b.DependsOn({"deep_" + std::to_string(i + 1)});
            if (i == 0)
                b.Text("t", "top");
            else
                b.Missing();  // no files: every level fails at once, the hardest case for the stack
        }
        abs.Write();
        mgr->InitManifest();
    }
};

TEST_F(DeepChainTest, Synchronously) {
    // Every level below deep_0 fails, yet deep_0 has its own file and still gives its text.
    EXPECT_EQ(TextOf(mgr->LoadTextAsset("deep_0", "t")), "top");
    // deep_3999 is the far end of the chain, so its Error shows that the walk went all the way
    // down.
    EXPECT_EQ(mgr->FindResource("deep_" + std::to_string(kDepth - 1))->LoadStatus(),
              EResourceLoadStatus::Error);
}

TEST_F(DeepChainTest, Asynchronously) {
    std::string text;
    mgr->LoadTextAssetAsync("deep_0", "t", [&](Object* o) { text = TextOf(o); });
    Settle();
    EXPECT_EQ(text, "top");
    // The direct dependency has failed, which answers deep_0's wait without blocking it.
    EXPECT_EQ(mgr->FindResource("deep_1")->LoadStatus(), EResourceLoadStatus::Error);
}

}  // namespace
