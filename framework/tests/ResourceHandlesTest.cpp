// The bundle and asset handles and the load requests on their own: state misuse, the messages of the edges,
// and the pools.
#include <gtest/gtest.h>

#include "engine/Errors.h"
#include "engine/assets/TextAsset.h"
#include "framework/resources/ABAsset.h"
#include "framework/resources/ABResource.h"
#include "framework/resources/ABResourceLoadRequest.h"
#include "testkit/framework/ResourceFixture.h"

namespace {

using namespace VAvivozozo;

// Drives bundle handles, asset handles and load requests directly and checks the states, messages
// and pool reuse that result. The fixture writes one readable bundle, plain, and one listed
// without a file, gone, then loads the manifest. Misuse shows in two ways: some calls throw
// InvalidOperation, which ExpectMisuse checks, while others log an error that is read from logs.
// Handles and requests come from pools, so a freed one can still be inspected and may be handed
// out again.
class HandlesTest : public restest::ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        testkit::AssetFolder abs;
        abs.Bundle("plain").Text("a", "A").Text("b", "B");
        abs.Bundle("gone").Missing();
        abs.Write();
        mgr->InitManifest();
    }
    // Passes only when f throws InvalidOperation with exactly this text; a normal return is
    // recorded as a failure.
    void ExpectMisuse(const std::function<void()>& f) {
        try {
            f();
            ADD_FAILURE() << "no error";
        } catch (const engine::InvalidOperation& e) {
            EXPECT_STREQ(e.what(), "待处理");
        }
    }
};

TEST_F(HandlesTest, AssetHandleStates) {
    ABAsset* a = ABAsset::Create("x", nullptr);
    EXPECT_EQ(a->LoadStatus(), EAssetLoadStatus::Wait);
    // A handle in use refuses Reset, so the name given to Create stays.
    ExpectMisuse([&] { a->Reset("y", nullptr); });
    EXPECT_EQ(a->Name(), "x");
    EXPECT_EQ(a->Get(), nullptr);  // not Done
    // Freeing by number while the handle is still in Wait returns true and also logs an error.
    EXPECT_TRUE(a->Free(uint64_t{42}));
    EXPECT_EQ(logs->Errors().back(), "Destroy obj failed --> ABAsset not load done");

    std::vector<ABAsset*> seen;
    a->RegisterLoadedCallback([&](ABAsset* h) { seen.push_back(h); });
    // The number returned at registration is the key for removing this callback before the asset
    // arrives.
    uint64_t dropped = a->RegisterLoadedCallback([&](ABAsset*) { ADD_FAILURE() << "unregistered"; });
    a->UnregisterLoadedCallback(dropped);
    auto* text = engine::NewAsset<engine::TextAsset>(engine::Bytes{'t'});
    a->SetLoaded(text);
    EXPECT_EQ(a->LoadStatus(), EAssetLoadStatus::Done);
    EXPECT_EQ(seen, std::vector<ABAsset*>{a});
    // Done is final: neither a second result nor a return to loading is accepted.
    ExpectMisuse([&] { a->SetLoaded(text); });
    ExpectMisuse([&] { a->SetLoading(nullptr); });
    a->RegisterLoadedCallback([&](ABAsset* h) { seen.push_back(h); });  // ended already: at once
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(a->Get(), text);
    // One Get after Done counts 1 and the matching Free brings it back to 0; the earlier Get,
    // before Done, counted nothing.
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_TRUE(a->Free(text));
    EXPECT_EQ(a->RefCount(), 0);

    // The pool is a stack: the handle released last comes back first.
    ABAsset::Free(a);
    EXPECT_EQ(a->LoadStatus(), EAssetLoadStatus::None);
    EXPECT_EQ(ABAsset::Create("z", nullptr), a);
    ABAsset::Free(a);
    engine::DestroyImmediate(text);
}

// CopyTypeOf answers with a value for types it knows and with an empty optional for those it does
// not, null included. A manager load hands out nothing for such a type, as the font case in
// ManagerTest shows.
TEST_F(HandlesTest, TheTypeTable) {
    std::vector<std::pair<engine::Object*, std::optional<bool>>> cases{
        {engine::NewAsset<engine::TextAsset>(), false},
        {engine::NewAsset<engine::Sprite>(), false},
        {engine::NewAsset<engine::Texture2D>(4, 4), false},
        {engine::NewAsset<engine::timeline::TimelineAsset>(), false},  // derived from the resource-asset type
        {engine::NewAsset<engine::Font>(), std::nullopt},
        {engine::NewAsset<engine::Shader>(), std::nullopt},
    };
    for (auto& [object, expected] : cases) {
        EXPECT_EQ(ABAsset::CopyTypeOf(object), expected) << object->TypeName();
        engine::DestroyImmediate(object);
    }
    EXPECT_EQ(ABAsset::CopyTypeOf(nullptr), std::nullopt);
}

TEST_F(HandlesTest, BundleHandleMessages) {
    ABResource* h = ABResource::Create("gone");
    // A bundle handle in use only logs on Reset, where an asset handle throws.
    h->Reset("other");
    EXPECT_EQ(logs->Errors().back(), "Reset ABResource failed!");
    EXPECT_EQ(h->ABName(), "gone");
    h->RemoveBeDependen(nullptr);
    EXPECT_EQ(logs->Errors().back(), "RemoveBeDependen failed");

    // No dependencies, no file: failed before LoadAsync returns; the finished request stays with the handle
    // and is released when the handle is recycled.
    logs->Clear();
    h->LoadAsync();
    EXPECT_EQ(h->LoadStatus(), EResourceLoadStatus::Error);
    EXPECT_EQ(logs->Errors(), std::vector<std::string>{"AssetPath = " + AbsPath("gone") + " not exist!"});
    ABResourceLoadRequest* r = h->AsyncLoadRequest();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->Used());

    bool ran = false;
    // A handle that ended in Error takes no more callbacks: the attempt is logged and the function
    // is not run.
    h->RegisterBundleLoadedCallback([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(logs->Errors().back(), "Register Bundle(gone) Loaded Callback Failed ");
    h->LoadAllAssets();
    EXPECT_EQ(logs->Errors().back(), "LoadAllAssets in bundle(gone) failed --> AB LoadStatus = Error");
    // The request waits for no dependency, so one more completion is one too many and is reported.
    r->OnOneDependLoadCompleted(true);
    EXPECT_EQ(logs->Errors().back(), "Load Bundle(gone) Dependencies Error --> not load dependenCount < 0");

    const size_t idle = ABResourceLoadRequest::IdleCount();
    ABResource::Free(h);
    // Recycling the handle gives its request back to the pool, so the idle count rises by one and
    // the request's fields return to their unused values.
    EXPECT_EQ(ABResourceLoadRequest::IdleCount(), idle + 1);
    EXPECT_FALSE(r->Used());
    EXPECT_EQ(r->DpCount(), INT32_MAX);
    // A second release is refused, so the same request cannot sit in the pool twice.
    ABResourceLoadRequest::Free(r);
    EXPECT_EQ(logs->Errors().back(), "Free ABResourceLoadRequest failed ");
    EXPECT_EQ(ABResourceLoadRequest::IdleCount(), idle + 1);  // stays where it is
}

TEST_F(HandlesTest, AssetHandlesPastWaitWhenTheBundleArrives) {
    ABResource* h = ABResource::Create("plain");
    ABAsset* a = h->GetOrCreateAsset("a");
    ABAsset* b = h->GetOrCreateAsset("B");
    EXPECT_EQ(h->GetOrCreateAsset("A"), a);  // case folded
    a->SetLoaded(nullptr);                   // failed before the bundle came
    // The bundle's arrival visits both waiting assets: a is past Wait and is reported, while b
    // starts to load.
    h->LoadCompeleted(engine::AssetBundle::OpenFile(AbsPath("plain")));
    EXPECT_EQ(logs->Errors().back(),
              "bundle load completed! but wait_load_assets status not EAssetLoadStatus.Wait");
    EXPECT_EQ(b->LoadStatus(), EAssetLoadStatus::Loading);  // started by name at once
    StepUntil([&] { return b->LoadStatus() != EAssetLoadStatus::Loading; });
    EXPECT_EQ(static_cast<engine::TextAsset*>(b->Asset())->Text(), "B");
    // Asset reads the object without counting a reference, so nothing holds the bundle back.
    EXPECT_TRUE(h->CanRecycle());
    ABResource::Free(h);
    EXPECT_TRUE(engine::AssetBundle::AllOpen().empty());
}

}  // namespace
