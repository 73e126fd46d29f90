// The polled resource pool: entries advanced only when polled, handles recycled per kind.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/assets/TextAsset.h"
#include "framework/resources/AssetPool.h"
#include "framework/resources/ResourcePool.h"
#include "lua/Lua.h"
#include "testkit/framework/ResourceFixture.h"

namespace {

using namespace VAvivozozo;
using engine::Object;

// The cases play the part of the pool's owner: Create hands out an entry and attaches a handle,
// OnDepLoaded reports dependencies by hand, and polling moves the entry from loading to loaded or
// to an error. Where delivery is checked, objects arrive through a handle's delegate into a local
// vector. The queue counts show whether a handle was kept by an entry or given back.
class PoolTest : public restest::ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        testkit::AssetFolder abs;
        abs.Bundle("pool_ui")
            .Template("Panel", R"({"children": [{"name": "Title"}]})")
            .Sprite("icon")
            .Text("tips", "hi");
        abs.Write();
    }
    // Polls (and steps frames) until the condition holds.
    void PollUntil(const std::function<bool()>& done) {
        bool reached = false;  // one poll per check, and none once reached
        // Update runs before the check, so the condition is judged on the state that this poll has
        // just left.
        StepUntil([&] {
            // A further poll could already move the entry on: a failed one is recycled by the next
            // Update, and ABundleThatFailsIsRecycledAtTheNextPoll needs to see it before that
            // happens.
            if (!reached) {
                pool.Update();
                reached = done();
            }
            return reached;
        });
    }
    // The delegate holds a reference to the vector, so the vector must stay alive for as long as
    // the handle can still call it.
    static std::function<void(Object*)> Into(std::vector<Object*>& out) {
        return [&out](Object* o) { out.push_back(o); };
    }

    // Declared before the pool, so it is built first and destroyed last.
    AssetPool queues;  // fresh, empty queues for the test
    ResourcePool pool;
};

TEST_F(PoolTest, TwoRequestsBeforeTheAssetLoadsShareOneRequestAndEachGetsAClone) {
    std::vector<Object*> got;
    auto first = AssetPool::CreatePrefab("Panel");
    first->SetDel(Into(got));
    auto second = AssetPool::CreatePrefab("panel");
    second->SetDel(Into(got));
    std::shared_ptr<Resource> entry = pool.Create("Pool_UI", first);
    // Bundle and asset names match without regard to case: "Pool_UI" and "pool_ui" give one entry,
    // "Panel" and "panel" one request.
    EXPECT_EQ(pool.Create("pool_ui", second), entry);
    EXPECT_EQ(entry->AssetsLoading().size(), 1u);
    EXPECT_EQ(AssetPool::QueuedCount(AssetType::PREFAB), 1u);  // the merged handle went back to its queue

    pool.Update();
    EXPECT_EQ(entry->Bundle(), nullptr);  // waits for its dependencies
    entry->OnDepLoaded("nothing", true);  // with a count of 0, one report is enough
    PollUntil([&] { return pool.LoadedCount() == 1; });
    ASSERT_EQ(got.size(), 2u);
    // The request is shared but the object is not: both delegates get their own copy, so changing
    // one panel leaves the other alone.
    EXPECT_NE(got[0], got[1]);
    EXPECT_EQ(got[0]->Name(), "Panel");
    EXPECT_NE(static_cast<engine::GameObject*>(got[1])->Find("Title"), nullptr);
    EXPECT_TRUE(pool.Loading().empty());

    // Loaded already: served at once from the loaded handle, without a new request.
    auto third = AssetPool::CreatePrefab("PANEL");
    third->SetDel(Into(got));
    EXPECT_EQ(pool.Create("pool_ui", third), entry);
    // No poll lies between Create and this check, so the delegate ran inside Create itself.
    EXPECT_EQ(got.size(), 3u);
    EXPECT_EQ(pool.LoadedCount(), 1u);
    EXPECT_EQ(AssetPool::QueuedCount(AssetType::PREFAB), 1u);  // the queued one was used for it and came back
}

TEST_F(PoolTest, AnAssetAskedForWhileLoadedMovesTheEntryBackToLoading) {
    std::shared_ptr<Resource> entry = pool.Create("pool_ui");
    // This one report lasts: the entry returns to loading further down and finishes again without
    // a second one.
    entry->OnDepLoaded("x", true);
    PollUntil([&] { return pool.LoadedCount() == 1; });
    std::vector<Object*> got;
    auto text = AssetPool::CreateText("tips");
    text->SetDel(Into(got));
    pool.Create("pool_ui", text);
    // An entry is in one list at a time: asking for tips takes the loaded count from 1 to 0 and
    // the loading count to 1, until the text has arrived.
    EXPECT_EQ(pool.LoadedCount(), 0u);
    EXPECT_EQ(pool.Loading().size(), 1u);
    PollUntil([&] { return pool.LoadedCount() == 1; });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(static_cast<engine::TextAsset*>(got[0])->Text(), "hi");
}

TEST_F(PoolTest, ABundleThatFailsIsRecycledAtTheNextPoll) {
    std::vector<std::pair<std::string, bool>> loaded;
    std::shared_ptr<Resource> entry = pool.Create("missing");
    entry->onBundleLoaded = [&](const std::string& n, bool ok) { loaded.emplace_back(n, ok); };
    // Two reports are now needed: "a" leaves the entry waiting and "b" completes the count.
    entry->dependenceCount = 2;
    entry->OnDepLoaded("a", true);
    EXPECT_FALSE(entry->isDepsLoaded);
    // A failed dependency is logged but still counts as reported, so the entry goes on to try its
    // own bundle instead of waiting forever.
    entry->OnDepLoaded("b", false);
    EXPECT_TRUE(entry->isDepsLoaded);
    EXPECT_EQ(logs->Errors().back(), "Dependence-b of missing load failed");
    PollUntil([&] { return entry->IsError(); });
    EXPECT_EQ(loaded, (std::vector<std::pair<std::string, bool>>{{"missing", false}}));
    EXPECT_EQ(logs->Errors().back(), "Bundle-missing load failed");
    // PollUntil stopped at the poll that set the error; this next one takes the entry out of
    // loading and makes it idle.
    pool.Update();
    EXPECT_TRUE(pool.Loading().empty());
    EXPECT_EQ(pool.IdleCount(), 1u);
    EXPECT_EQ(pool.Create("pool_ui"), entry);  // the idle entry is used again
}

TEST_F(PoolTest, SynchronousLoadsAndTheirMessages) {
    std::shared_ptr<Resource> entry = pool.CreateSync("pool_ui");
    EXPECT_EQ(pool.LoadedCount(), 1u);
    // CreateSync lists the entry as loaded before its bundle is open, so an asset asked for now
    // gives null and an error until LoadAssetBundleSync has run.
    EXPECT_EQ(entry->LoadAssetSync(AssetPool::CreateText("tips")), nullptr);
    EXPECT_EQ(logs->Errors().back(), "AssetBundle-pool_ui refrences null.");
    entry->LoadAssetBundleSync();
    Object* tips = entry->LoadAssetSync(AssetPool::CreateText("tips"));
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(entry->LoadAssetSync(AssetPool::CreateText("TIPS")), tips);  // from the loaded handle
    EXPECT_EQ(entry->LoadAssetSync(AssetPool::CreateText("nope")), nullptr);
    EXPECT_EQ(logs->Errors().back(), "Bundle-pool_ui does not contain asset-nope.");
    // Puts icon among the assets being loaded, so the synchronous request for the same sprite is
    // refused rather than loaded twice.
    entry->AddToAssetsLoading(AssetPool::CreateSprite("icon"));
    EXPECT_EQ(entry->LoadAssetSync(AssetPool::CreateSprite("icon")), nullptr);
    EXPECT_EQ(logs->Errors().back(),
              "Bad request! Asset-icon in AssetBundle-pool_ui is being loaded asynchronously.");
    EXPECT_EQ(AssetPool::QueuedCount(AssetType::TEXT),
              1u);  // every handle not kept went back (and was reused)

    // A request's object of another type than the handle's.
    auto sprite = AssetPool::CreateSprite("tips");
    // The bundle answers by name with a text asset while the handle expects a sprite; SetAsset
    // then leaves the handle empty and logs both types.
    sprite->SetAssetRequest(entry->Bundle()->LoadAsync("tips"));
    StepUntil([&] { return sprite->IsDone(); });
    sprite->SetAsset();
    EXPECT_EQ(sprite->GetAsset(), nullptr);
    EXPECT_EQ(
        logs->Errors().back(),
        "Asset \"tips\" load failed. Can not convert _assetRequest.asset(engine.TextAsset) to engine.Sprite");

    // An asset the bundle does not hold, asked for asynchronously, is dropped (and its handle recycled).
    auto absent = AssetPool::CreateAudio("absent");
    std::vector<Object*> got;
    absent->SetDel(Into(got));
    pool.MoveFromLoadedToLoading("pool_ui");
    entry->UnregCallback();
    entry->AddToAssetsLoading(absent);
    // Set by hand because this entry came from CreateSync and no dependency was reported for it.
    entry->isDepsLoaded = true;
    // Icon is still listed from above, so absent makes two. One left means that one has gone, and
    // the next checks show it was absent.
    PollUntil([&] { return entry->AssetsLoading().size() == 1; });
    EXPECT_EQ(logs->Errors().back(), "Bundle-pool_ui does not contain asset-absent.");
    EXPECT_EQ(AssetPool::QueuedCount(AssetType::AUDIO), 1u);
    EXPECT_TRUE(got.empty());
}

TEST_F(PoolTest, AllAssetsForLua) {
    engine::log::Capture engineLog;
    lua::ScriptReader reader;
    lua::State state(reader);
    state.DoString(
        "answers = {} function onAll(name, ok) answers[#answers + 1] = name .. '=' .. tostring(ok) end");
    std::shared_ptr<Resource> entry = pool.Create("pool_ui");
    // With a listener here the entry loads the whole bundle, although no single asset was asked
    // for.
    entry->onAllAssetsLoaded.push_back(state.GetFunction("onAll"));
    entry->OnDepLoaded("x", true);
    PollUntil([&] { return pool.LoadedCount() == 1; });
    state.DoString("function answered() return table.concat(answers, ',') end");
    // The answers are joined with commas, so a second call of onAll would show up in this text.
    EXPECT_EQ(state.GetFunction("answered").Invoke<std::string>(), "pool_ui=true");
    EXPECT_EQ(entry->AssetsLoaded().size(), 4u);  // Panel, icon (texture), icon (sprite), tips
    for (const auto& h : entry->AssetsLoaded())
        EXPECT_EQ(h->GetType(), AssetType::OBJECT);
    state.Dispose();
}

TEST_F(PoolTest, HandlesReturnOnlyToTheQueueOfTheirKind) {
    AssetPool::OnAssetRecycle(nullptr);
    // A sprite handle labelled TEXT: the text queue must not take it, or a later CreateText could
    // be given a handle of the wrong class.
    auto odd = std::make_shared<Asset<engine::Sprite>>(AssetType::TEXT, "odd");
    odd->onRecycle = &AssetPool::OnAssetRecycle;
    odd->Recycle();
    EXPECT_EQ(AssetPool::QueuedCount(AssetType::TEXT), 0u);
    auto sprite = AssetPool::CreateSprite("a");
    sprite->Recycle();
    // The second Recycle must not queue the handle again, or two later requests would share one
    // handle.
    sprite->Recycle();
    EXPECT_EQ(AssetPool::QueuedCount(AssetType::SPRITE), 1u);
    EXPECT_EQ(AssetPool::CreateSprite("b"), sprite);  // reused, renamed
    EXPECT_EQ(sprite->GetName(), "b");
}

TEST_F(PoolTest, RecycleAllSendsLoadedEntriesIdleAndUnloadsTheirBundles) {
    std::shared_ptr<Resource> entry = pool.Create("pool_ui");
    entry->OnDepLoaded("x", true);
    PollUntil([&] { return pool.LoadedCount() == 1; });
    std::vector<Object*> got;
    auto waiting = AssetPool::CreateText("tips");
    waiting->SetDel(Into(got));
    std::shared_ptr<Resource> other = pool.Create("other", waiting);
    pool.RecycleAll();
    EXPECT_EQ(pool.LoadedCount(), 0u);
    // One, not two: the loaded entry is idle now, while "other", which was still loading, is not
    // counted.
    EXPECT_EQ(pool.IdleCount(), 1u);
    EXPECT_TRUE(engine::AssetBundle::AllOpen().empty());
    EXPECT_TRUE(waiting->AssetDels().empty());  // the loading entry's callbacks were dropped
}

}  // namespace
