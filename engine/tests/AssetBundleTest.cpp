/*
 * Writes bundles into a temporary folder or into memory, opens them again and checks what loads,
 * what is shared and how failures are reported. Most tests start from EveryKind, whose assets
 * refer to one another by name, and open it through the AssetBundle functions for files, memory or
 * folders, at once or between frames. Refs serve as probes: one turns false when its object has
 * been destroyed. The file counters tell opens from actual reads. Later groups cover damaged
 * input, the dependency manifest, folder bundles and the release of unused assets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetCounts.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/io/Files.h"
#include "engine/io/Zip.h"
#include "engine/timeline/Timeline.h"
#include "testkit/AssetFixtures.h"
#include "testkit/TempFolder.h"

using namespace engine;
using assettest::AssetTest;

namespace bundletest {

// A resource type that refers to another resource asset, to build chains and cycles.
class Link : public ResourceAsset {
public:
    std::string label;
    Ref<ResourceAsset> next;
    Ref<Sprite> sprite;
    // The strings are the member names used in the JSON of an asset's "fields". A Ref is written
    // there as {"asset": name} and resolved within the bundle.
    void Reflect(FieldVisitor& v) override {
        v.Field("label", label);
        v.Field("next", next);
        v.Field("sprite", sprite);
    }
};

}  // namespace bundletest

namespace {

Bytes Json(std::string_view text) {
    return ToBytes(text);
}

// One asset of every kind.
bundles::BundleWriter EveryKind() {
    // Makes the type name "bundletest.Link" known to the loader. This runs each time a bundle is
    // built, so registering the same type again has to be accepted.
    RegisterResource<bundletest::Link>();
    // The order of the Add calls matters: it is the order of AssetNames and LoadAll, and it
    // decides which asset a lookup by name alone finds. There are 14 assets under 13 names, as
    // "icon" is used twice.
    bundles::BundleWriter w("ui_main");
    w.Add("Note", AssetKind::TextAsset, ToBytes("hello\r\n"), "Note.txt");
    w.Add("Launch", AssetKind::Template, Json(R"({"children": [{"name": "Tip", "active": false}]})"),
          "Launch.prefab");
    // Comes before the sprite of the same name, so an untyped load of "icon" gives the texture.
    w.Add("icon", AssetKind::Texture2D, assettest::Png(8, 4), "icon.png");
    w.Add("icon", AssetKind::Sprite,
          Json(R"({"texture": "icon", "rect": [2, 1, 4, 2], "pivot": [0, 0], "pixelsPerUnit": 50,
                   "border": [1, 0, 2, 1]})"));
    w.Add("atlas", AssetKind::SpriteAtlas, Json(R"({"sprites": ["icon"]})"));
    // 2205 samples at 22050 per second make 0.1 s for each of the two channels.
    w.Add("click", AssetKind::AudioClip, assettest::Wav(2205, 2, 22050), "click.wav");
    w.Add("intro", AssetKind::VideoClip, Json(R"({"width": 640, "height": 360, "length": 15.5})"));
    w.Add("fade", AssetKind::AnimationClip,
          Json(R"({"length": 1, "curves": [{"property": "color.a", "keys": [[0, 1], [1, 0]]}],
                   "events": [{"time": 1, "functionName": "EventNotify", "stringParameter": "fade@end"}]})"));
    // Names no default state; the loader is expected to take the first one, "Idle".
    w.Add("ctl", AssetKind::AnimatorController,
          Json(R"({"clips": ["fade"], "parameters": [{"name": "play", "kind": "Bool"}],
                   "layers": [{"states": [{"name": "Idle", "clip": "fade"}]}]})"));
    // The asset's name and the shader's own name differ on purpose: the material refers to the
    // first, and Shader::Find takes the second.
    w.Add("UI-Default", AssetKind::Shader, Json(R"({"name": "UI/Default"})"));
    w.Add("glow", AssetKind::Material,
          Json(R"({"shader": "UI-Default", "floats": {"_Blur": 2}, "colors": {"_Color": [1, 0, 0]},
                   "vectors": {"_Offset": [1, 2]}, "textures": {"_MainTex": "icon"}})"));
    w.Add("Arial", AssetKind::Font, Json(R"({"advance": 0.6, "lineHeight": 1.1})"));
    w.Add(
        "cg", AssetKind::ResourceAsset,
        Json(
            R"({"type": "engine.timeline.TimelineAsset", "fields": {"duration": 3.5, "tracks": [{"name": "Anim", "kind": "Animation"}]}})"),
        "cg.asset", "engine.timeline.TimelineAsset");
    // Gives its type in the JSON alone, while the timeline asset above also passes it to Add.
    w.Add("link", AssetKind::ResourceAsset,
          Json(R"({"type": "bundletest.Link", "fields": {"label": "first", "sprite": {"asset": "icon"}}})"));
    return w;
}

class Bundles : public AssetTest {
protected:
    // Writing a name again replaces the file, which the test of damaged bundles relies on for its
    // cases.
    std::string Write(const std::string& name, const Bytes& bytes) {
        std::string path = dir / name;
        files::WriteAllBytes(path, bytes);
        return path;
    }
    std::string WriteEveryKind() { return Write("ui_main", EveryKind().ToBytes()); }

    testkit::TempFolder dir;
};

TEST_F(Bundles, EveryKindLoadsFromAFile) {
    // The pointer stays the bundle's: no test deletes it, Unload ends an open.
    AssetBundle* b = AssetBundle::OpenFile(WriteEveryKind());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Name(), "ui_main");

    auto* note = b->Load<TextAsset>("Note");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Text(), "hello\r\n");

    auto* launch = b->Load<Template>("Launch");
    ASSERT_NE(launch, nullptr);
    GameObject* clone = launch->Instantiate();
    EXPECT_EQ(clone->Name(), "Launch") << "the root takes the asset's name";
    ASSERT_NE(clone->Find("Tip"), nullptr);
    EXPECT_FALSE(clone->Find("Tip")->ActiveSelf());

    auto* texture = b->Load<Texture2D>("icon");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 8);
    EXPECT_EQ(texture->GetPixel(5, 3), Color32(5, 3, 7, 255));

    auto* sprite = b->Load<Sprite>("icon");
    ASSERT_NE(sprite, nullptr);
    // Loading the sprite builds no second texture; its reference resolves to the object already
    // loaded.
    EXPECT_EQ(sprite->GetTexture(), texture);
    EXPECT_EQ(sprite->TextureRect(), Rect(2, 1, 4, 2));
    EXPECT_EQ(sprite->Pivot(), (Vec2{0, 0}));
    EXPECT_EQ(sprite->PixelsPerUnit(), 50);
    EXPECT_EQ(sprite->Border(), (Vec4{1, 0, 2, 1}));

    auto* atlas = b->Load<SpriteAtlas>("atlas");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->GetSprite("icon"), sprite);

    auto* click = b->Load<AudioClip>("click");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->Samples(), 2205);
    EXPECT_EQ(click->Channels(), 2);
    EXPECT_EQ(click->Frequency(), 22050);
    EXPECT_FLOAT_EQ(click->Length(), 0.1f);

    auto* intro = b->Load<VideoClip>("intro");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->Width(), 640);
    EXPECT_EQ(intro->Length(), 15.5);

    auto* fade = b->Load<AnimationClip>("fade");
    ASSERT_NE(fade, nullptr);
    ASSERT_EQ(fade->curves.size(), 1u);
    // The alpha falls from 1 to 0 in one second, so a quarter of the way it is 0.75.
    EXPECT_FLOAT_EQ(fade->curves[0].curve.Evaluate(0.25f), 0.75f);
    ASSERT_EQ(fade->events.size(), 1u);
    EXPECT_EQ(fade->events[0].stringParameter, "fade@end");

    auto* ctl = b->Load<AnimatorController>("ctl");
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(ctl->FindClip("fade"), fade);
    EXPECT_EQ(ctl->layers.at(0).defaultState, "Idle");

    auto* glow = b->Load<Material>("glow");
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(glow->GetShader(), nullptr);
    EXPECT_EQ(glow->GetShader()->Name(), "UI/Default");
    EXPECT_EQ(Shader::Find("UI/Default"), glow->GetShader());
    EXPECT_EQ(glow->GetFloat("_Blur"), 2);
    // The JSON lists three components; the missing alpha becomes 1.
    EXPECT_EQ(glow->GetColor("_Color"), Color(1, 0, 0, 1));
    EXPECT_EQ(glow->GetVector("_Offset").y, 2);
    // "icon" names both a texture and a sprite, and the material's reference picks the texture.
    EXPECT_EQ(glow->MainTexture(), texture);

    auto* font = b->Load<Font>("Arial");
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->advance, 0.6f);

    auto* cg = b->Load<timeline::TimelineAsset>("cg");
    ASSERT_NE(cg, nullptr);
    EXPECT_EQ(b->Load<ResourceAsset>("cg"), cg) << "a timeline asset is a resource asset";
    EXPECT_EQ(cg->duration, 3.5);
    ASSERT_EQ(cg->tracks.size(), 1u);
    EXPECT_EQ(cg->tracks[0].name, "Anim");

    auto* link = b->Load<bundletest::Link>("link");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->sprite.get(), sprite) << "references to the bundle's own assets";

    EXPECT_EQ(b->Load("Note"), note) << "each asset is built once and shared";
}

TEST_F(Bundles, NamesIgnoreCaseAndMayCarryAnExtension) {
    AssetBundle* b = AssetBundle::OpenFile(WriteEveryKind());
    Asset* launch = b->Load<Template>("Launch");
    ASSERT_NE(launch, nullptr);
    // The extension is dropped before comparing and need not be the stored one: "Launch.json"
    // finds the asset saved as "Launch.prefab".
    for (const char* name : {"launch", "LAUNCH", "Launch.prefab", "launch.PREFAB", "Launch.json"}) {
        EXPECT_TRUE(b->Contains(name)) << name;
        EXPECT_EQ(b->Load<Template>(name), launch) << name;
    }
    EXPECT_EQ(b->Load<TextAsset>("note.TXT")->Name(), "Note");
    // Near misses and the empty name find nothing, and neither does "Tip", which is a child inside
    // the template and not an asset of its own.
    for (const char* name : {"Launc", "Lunch.prefab", "", "Tip"}) {
        EXPECT_FALSE(b->Contains(name)) << name;
        EXPECT_EQ(b->Load(name), nullptr) << name;
    }
    std::vector<std::string> names = b->AssetNames();
    // Names come back in their stored spelling, with the shared "icon" listed once.
    EXPECT_EQ(names, (std::vector<std::string>{"Note", "Launch", "icon", "atlas", "click", "intro", "fade",
                                               "ctl", "UI-Default", "glow", "Arial", "cg", "link"}));
}

TEST_F(Bundles, TheRequestedTypeChoosesAmongAssetsOfOneName) {
    AssetBundle* b = AssetBundle::OpenFile(WriteEveryKind());
    Asset* first = b->Load("icon");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->KindName(), "Texture2D") << "by name alone: the first in the bundle's order";
    EXPECT_EQ(b->Load<Texture>("icon"), first) << "a base type takes the texture";
    ASSERT_NE(b->Load<Sprite>("icon"), nullptr);
    EXPECT_STREQ(b->Load<Sprite>("icon")->KindName(), "Sprite");
    // A wrong type gives null even though the name exists, so null does not prove that the name is
    // absent.
    EXPECT_EQ(b->Load<TextAsset>("icon"), nullptr) << "a type that does not match gives nothing";
    EXPECT_EQ(b->Load<timeline::TimelineAsset>("link"), nullptr) << "a resource asset of another type";
    EXPECT_NE(b->Load<Object>("link"), nullptr);
}

TEST_F(Bundles, ASecondOpenOfAFileSharesTheBundleAndReadsNothing) {
    std::string path = WriteEveryKind();
    AssetBundle* a = AssetBundle::OpenFile(path);
    Asset* note = a->Load("Note");
    // Sharing goes by the file and not by the text of the path, so the extra "/./" still finds the
    // open bundle.
    AssetBundle* b = AssetBundle::OpenFile(dir.path() + "/./ui_main");  // the same file by another spelling
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->OpenCount(), 2);
    EXPECT_EQ(b->Load("Note"), note);
    // An open served by a bundle already in memory still counts as an open; reads count the times
    // the file's bytes were fetched.
    EXPECT_EQ(CountersFor(path).opens, 2);
    EXPECT_EQ(CountersFor(path).reads, 1);

    Ref<AssetBundle> ref(a);
    Ref<Asset> noteRef(note);
    // With two opens outstanding this takes away one of them, and its request to destroy the
    // assets has no effect. The argument of the last Unload decides.
    a->Unload(true);  // one open ends; the other user keeps the bundle and its assets
    ASSERT_TRUE(ref);
    EXPECT_TRUE(noteRef);
    b->Unload(false);  // the last open: the bundle goes, its assets stay as run-time assets
    EXPECT_FALSE(ref);
    ASSERT_TRUE(noteRef);
    EXPECT_EQ(noteRef->Owner(), nullptr);
    EXPECT_TRUE(AssetBundle::AllOpen().empty());

    AssetBundle* again = AssetBundle::OpenFile(path);
    EXPECT_EQ(CountersFor(path).reads, 2) << "opening after the last unload reads the file again";
    // The surviving asset no longer belongs to a bundle, so the reopened one builds its own copy
    // and the two exist side by side.
    EXPECT_NE(again->Load("Note"), noteRef.get());
    // Left without an owner by Unload(false), the asset has to be destroyed by hand.
    DestroyImmediate(noteRef.get());
}

TEST_F(Bundles, APathIntoTheApplicationPackageOpensThePackagedFile) {
    ResetDevice(dir.path() + "/device");
    std::string packaged = Device().streamingAssetsPath + "/PubUI/ui_main";
    files::CreateFolder(files::FolderName(packaged));
    files::WriteAllBytes(packaged, EveryKind().ToBytes());
    // Both spellings of a path into the package must reach the same file in the streaming assets
    // folder.
    for (std::string marker : {"!assets/", "!/assets/"}) {
        std::string inPackage = Device().dataPath + marker + "PubUI/ui_main";
        AssetBundle* b = AssetBundle::OpenFile(inPackage);
        ASSERT_NE(b, nullptr) << marker;
        EXPECT_EQ(b, AssetBundle::OpenFile(packaged)) << "the same file under its plain path";
        EXPECT_NE(b->Load<TextAsset>("Note"), nullptr);
        EXPECT_EQ(CountersFor(inPackage).reads, 1);
        // Two opens were made, one by each path, so two unloads are needed before the next marker
        // starts afresh.
        b->Unload(true);
        b->Unload(true);
        // Without the reset, the second marker's read would add to the first one's and the
        // expected count of 1 would fail.
        ResetFileCounters();
    }
    EXPECT_THROW(AssetBundle::OpenFile(Device().dataPath + "!assets/PubUI/missing"), IoError);
    EXPECT_THROW(AssetBundle::OpenFile(Device().dataPath + "!assets/../outside"), IoError)
        << "a name leaving the package's assets is not taken as a packaged file";
}

TEST_F(Bundles, AnOpenBundleNeverReadsItsFileAgain) {
    std::string path = WriteEveryKind();
    AssetBundle* b = AssetBundle::OpenFile(path);
    // Overwrites the file under the open bundle. The loads after it must work from what was read
    // at the open, even for assets not built so far.
    files::WriteAllText(path, "replaced by the updater");
    EXPECT_NE(b->Load<Sprite>("icon"), nullptr);
    EXPECT_EQ(b->LoadAll().size(), 14u);
    EXPECT_EQ(CountersFor(path).reads, 1);
}

TEST_F(Bundles, UnloadWithOrWithoutTheObjects) {
    AssetBundle* b = AssetBundle::OpenFile(WriteEveryKind());
    Ref<Sprite> sprite(b->Load<Sprite>("icon"));
    Ref<Texture2D> texture(sprite->GetTexture());
    // Loose assets are those no bundle owns. The test compares with this starting value instead of
    // assuming zero.
    size_t loose = LooseAssetCount();
    b->Unload(false);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->GetTexture(), texture.get());
    // Two more: the sprite and the texture that was built along with it.
    EXPECT_EQ(LooseAssetCount(), loose + 2);
    DestroyImmediate(sprite.get());
    DestroyImmediate(texture.get());
    EXPECT_EQ(LooseAssetCount(), loose);

    AssetBundle* c = AssetBundle::OpenFile(dir / "ui_main");
    // The Ref does not keep its object alive here; it only shows that Unload(true) has destroyed
    // it.
    Ref<Asset> note(c->Load("Note"));
    c->Unload(true);
    EXPECT_FALSE(note);
}

TEST_F(Bundles, DestroyingABundleAssetReleasesItWithAWarning) {
    AssetBundle* b = AssetBundle::OpenFile(WriteEveryKind());
    Ref<Asset> note(b->Load("Note"));
    log::Capture capture;
    // Destroy takes effect at the end of the frame, so the warning and the empty Ref are checked
    // after a step.
    Destroy(note.get());
    player.Step(1.0 / 64);  // destroyed at the end of the frame
    EXPECT_FALSE(note);
    EXPECT_TRUE(capture.Contains("every other user of it loses it too"));
    Asset* again = b->Load("Note");
    ASSERT_NE(again, nullptr) << "built again from the bundle";
    // For a bundle Destroy is refused with a warning and the bundle stays open, as the count of
    // one below shows.
    Destroy(b);
    player.Step(1.0 / 64);
    EXPECT_TRUE(capture.Contains("closed with Unload, not destroyed"));
    EXPECT_EQ(AssetBundle::AllOpen().size(), 1u);
}

TEST_F(Bundles, OpensFromMemory) {
    Bytes bytes = EveryKind().ToBytes();
    // Memory has no path to recognise it by, so two opens of the same bytes share nothing, neither
    // the bundle nor its assets.
    AssetBundle* a = AssetBundle::OpenMemory(bytes);
    AssetBundle* b = AssetBundle::OpenMemory(bytes, "luaconfig");
    EXPECT_NE(a, b) << "each open from memory is a bundle of its own";
    // Without a name in the call the one given to the BundleWriter is used; a name in the call
    // wins over it.
    EXPECT_EQ(a->Name(), "ui_main") << "the name the index records";
    EXPECT_EQ(b->Name(), "luaconfig");
    EXPECT_TRUE(a->Path().empty());
    ASSERT_NE(a->Load<AudioClip>("CLICK"), nullptr);
    EXPECT_NE(a->Load("click"), b->Load("click"));
    EXPECT_EQ(a->LoadAll().size(), 14u);
}

TEST_F(Bundles, OpensAsynchronouslyBetweenFrames) {
    std::string path = WriteEveryKind();
    auto op = AssetBundle::OpenFileAsync(path);
    EXPECT_FALSE(op->IsDone()) << "never done inside the call";
    int completions = 0;
    // The handler is attached before any frame runs, and the count shows that it is called exactly
    // once.
    op->OnCompleted([&](AsyncOperation&) { ++completions; });
    StepUntilDone(*op);
    EXPECT_EQ(completions, 1);
    ASSERT_NE(op->Bundle(), nullptr);
    EXPECT_TRUE(op->Error().empty());
    EXPECT_NE(op->Bundle()->Load<Template>("launch"), nullptr);
    // A later synchronous open joins the finished bundle: a second open, but still one read.
    EXPECT_EQ(AssetBundle::OpenFile(path), op->Bundle());
    EXPECT_EQ(CountersFor(path).reads, 1);
    EXPECT_EQ(CountersFor(path).opens, 2);
}

TEST_F(Bundles, ASynchronousOpenFinishesAnAsynchronousOneUnderWay) {
    std::string path = WriteEveryKind();
    auto first = AssetBundle::OpenFileAsync(path);
    auto second = AssetBundle::OpenFileAsync(path);
    // Does not wait for the requests ahead of it, and they do not read the file again: all three
    // end up with one bundle that has three opens.
    AssetBundle* now = AssetBundle::OpenFile(path);
    ASSERT_NE(now, nullptr);
    StepUntilDone(*first);
    StepUntilDone(*second);
    EXPECT_EQ(first->Bundle(), now);
    EXPECT_EQ(second->Bundle(), now);
    EXPECT_EQ(now->OpenCount(), 3);
    EXPECT_EQ(CountersFor(path).reads, 1);
}

TEST_F(Bundles, LoadsAsynchronously) {
    AssetBundle* b = AssetBundle::OpenFile(WriteEveryKind());
    auto sprite = b->LoadAsync<Sprite>("ICON");
    auto byName = b->LoadAsync("icon");
    auto missing = b->LoadAsync("nothing");
    auto atlas = b->LoadAsync<SpriteAtlas>("atlas");
    EXPECT_FALSE(sprite->IsDone());
    // Waits for the last request alone; as they finish in order, the three before it must be done
    // by then.
    StepUntilDone(*atlas);
    // Requests complete in the order made.
    EXPECT_TRUE(sprite->IsDone());
    EXPECT_TRUE(byName->IsDone());
    EXPECT_TRUE(missing->IsDone());
    ASSERT_NE(sprite->GetAsset(), nullptr);
    EXPECT_STREQ(sprite->GetAsset()->KindName(), "Sprite");
    EXPECT_STREQ(byName->GetAsset()->KindName(), "Texture2D") << "by name alone: whatever comes first";
    EXPECT_EQ(missing->GetAsset(), nullptr);
    // A missing asset still completes its request, with no asset and the reason in Error.
    EXPECT_NE(missing->Error().find("holds no asset \"nothing\""), std::string::npos) << missing->Error();
    EXPECT_EQ(static_cast<SpriteAtlas*>(atlas->GetAsset())->GetSprite("icon"), sprite->GetAsset());
    EXPECT_EQ(b->Load<Sprite>("icon"), sprite->GetAsset());

    auto done = b->LoadAsync<Sprite>("icon");
    EXPECT_FALSE(done->IsDone()) << "an asset already loaded still completes between frames";
    StepUntilDone(*done);
    EXPECT_EQ(done->GetAsset(), sprite->GetAsset());
}

TEST_F(Bundles, ASynchronousLoadFinishesAnAsynchronousOneAtOnce) {
    AssetBundle* b = AssetBundle::OpenFile(WriteEveryKind());
    auto request = b->LoadAsync<Sprite>("icon");
    int handlers = 0;
    Asset* seen = nullptr;
    request->OnCompleted([&](AsyncOperation& op) {
        ++handlers;
        seen = static_cast<AssetRequest&>(op).GetAsset();
    });
    Sprite* now = b->Load<Sprite>("icon");
    ASSERT_NE(now, nullptr);
    // The synchronous load has built the asset, but the request's own completion is left for a
    // later frame, so its handler does not run inside Load.
    EXPECT_FALSE(request->IsDone());
    StepUntilDone(*request);
    EXPECT_EQ(handlers, 1);
    EXPECT_EQ(seen, now) << "the later completion hands out the same object";
    // The two are the sprite and the texture it refers to.
    EXPECT_EQ(b->LoadedAssets().size(), 2u) << "nothing was built twice";
}

TEST_F(Bundles, LoadsEverythingSynchronouslyOrAsynchronously) {
    AssetBundle* b = AssetBundle::OpenFile(WriteEveryKind());
    auto all = b->LoadAllAsync();
    StepUntilDone(*all);
    std::vector<Asset*> got = all->AllAssets();
    ASSERT_EQ(got.size(), 14u);
    EXPECT_EQ(got[0]->Name(), "Note");
    // The synchronous call returns the same objects in the same order, as they are already built.
    EXPECT_EQ(b->LoadAll(), got);
}

TEST_F(Bundles, APendingRequestSurvivesItsBundle) {
    AssetBundle* b = AssetBundle::OpenFile(WriteEveryKind());
    auto request = b->LoadAsync<Texture2D>("icon");
    auto all = b->LoadAllAsync();
    // Destroys the bundle with two requests outstanding. They must complete without touching it:
    // the single load with an error, the full load with an empty list.
    b->Unload(true);
    StepUntilDone(*request);
    StepUntilDone(*all);
    EXPECT_EQ(request->GetAsset(), nullptr);
    EXPECT_NE(request->Error().find("unloaded before the load finished"), std::string::npos);
    EXPECT_TRUE(all->AllAssets().empty());
    // An abandoned request: nobody holds it, its completion still arrives and changes nothing.
    AssetBundle* c = AssetBundle::OpenFile(dir / "ui_main");
    c->LoadAsync("Note");
    // Made after the abandoned request, so once this one is done the other has completed too.
    auto marker = c->LoadAsync("Note");
    StepUntilDone(*marker);
    EXPECT_NE(marker->GetAsset(), nullptr);
}

TEST_F(Bundles, InjectedFailuresCompleteWithNothing) {
    std::string path = WriteEveryKind();
    // Sets up two failures for asynchronous work. The open below uses the first and the first load
    // the second; the synchronous open in between takes none, and the last load succeeds.
    AssetStore::InjectFailures(2);
    auto open = AssetBundle::OpenFileAsync(path);
    StepUntilDone(*open);
    EXPECT_EQ(open->Bundle(), nullptr);
    EXPECT_EQ(open->Error(), "injected failure");
    // The injected failure comes before the file is touched, so nothing has been read.
    EXPECT_EQ(CountersFor(path).reads, 0);
    AssetBundle* b = AssetBundle::OpenFile(path);
    auto load = b->LoadAsync("Note");
    auto ok = b->LoadAsync("Note");
    StepUntilDone(*ok);
    EXPECT_EQ(load->GetAsset(), nullptr);
    EXPECT_EQ(load->Error(), "injected failure");
    EXPECT_NE(ok->GetAsset(), nullptr);
}

// ---- bad input

Bytes Zip(std::vector<std::pair<std::string, std::string>> entries) {
    // Builds an archive from raw entries and checks nothing, so a test can leave out the index or
    // make it disagree with the contents.
    zip::Writer w;
    for (auto& [name, data] : entries)
        w.AddFile(name, data);
    return w.Bytes();
}

TEST_F(Bundles, DamagedBundlesAreClearErrors) {
    Bytes good = EveryKind().ToBytes();
    // A valid index that promises an entry of 3 bytes. One case leaves the entry out, and another
    // supplies "abcd", which has 4.
    std::string index = R"({"format": "gamehost.bundle", "version": 1, "assets": [)"
                        R"({"name": "a", "kind": "TextAsset", "entry": "assets/a.txt", "size": 3}]})";
    // `what` labels a failing case in the test's output; `fragment` is the part of the error
    // message that tells this kind of damage from the others.
    struct Case {
        const char* what;
        Bytes bytes;
        const char* fragment;
    };
    std::vector<Case> cases = {
        {"empty file", {}, "is empty (0 bytes)"},
        {"not a zip archive", ToBytes("<html>502 Bad Gateway</html>"), "not a readable zip archive"},
        {"truncated", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
         "not a readable zip archive"},
        {"a zip without an index", Zip({{"assets/a.txt", "abc"}}), "has no index.json"},
        {"an index that is not JSON", Zip({{"index.json", "{\"format\":"}}),
         "bundle index is not valid JSON"},
        {"another format", Zip({{"index.json", R"({"format": "other", "version": 1, "assets": []})"}}),
         "format: expected"},
        {"another format version",
         Zip({{"index.json", R"({"format": "gamehost.bundle", "version": 2, "assets": []})"}}),
         "format version 2 is not supported (this host reads version 1)"},
        {"an index naming a missing entry", Zip({{"index.json", index}}),
         "names the entry \"assets/a.txt\" for the asset \"a\", which the archive does not hold"},
        {"an index with a wrong size", Zip({{"index.json", index}, {"assets/a.txt", "abcd"}}),
         "gives the entry \"assets/a.txt\" 3 bytes, the archive 4"},
        {"an unknown kind",
         Zip({{"index.json",
               R"({"format": "gamehost.bundle", "version": 1, "assets": [{"name": "a", "kind": "Mesh", "entry": "x", "size": 0}]})"}}),
         "assets[0].kind: unknown asset kind"},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same path. That works because a failed open leaves no bundle
        // behind that the next open could be given.
        std::string path = Write("bad", c.bytes);
        try {
            AssetBundle::OpenFile(path);
            // Reached when the open wrongly succeeds. Exceptions other than FormatError are not
            // caught here and fail the test.
            ADD_FAILURE() << c.what << ": opened";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos)
                << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << c.what << ": names the file";
        }
        // The same damage through the other ways in: from memory it throws, TryOpenFile returns
        // null and logs one error, and the asynchronous open completes with no bundle and the
        // message in Error.
        EXPECT_THROW(AssetBundle::OpenMemory(c.bytes), FormatError) << c.what;
        log::Capture capture;
        EXPECT_EQ(AssetBundle::TryOpenFile(path), nullptr);
        EXPECT_EQ(capture.Count(log::Type::Error), 1u) << c.what;
        auto op = AssetBundle::OpenFileAsync(path);
        StepUntilDone(*op);
        EXPECT_EQ(op->Bundle(), nullptr);
        EXPECT_NE(op->Error().find(c.fragment), std::string::npos) << c.what << ": " << op->Error();
    }
    EXPECT_TRUE(AssetBundle::AllOpen().empty());
    EXPECT_THROW(AssetBundle::OpenFile(dir / "missing"), IoError);
    // A failed attempt is counted as an open.
    EXPECT_EQ(CountersFor(dir / "missing").opens, 1);
}

TEST_F(Bundles, ADamagedAssetFailsAloneAndOnce) {
    bundles::BundleWriter w;
    w.Add("good", AssetKind::TextAsset, ToBytes("fine"));
    w.Add("broken", AssetKind::Texture2D, ToBytes("not a picture"));
    w.Add("huge", AssetKind::Texture2D, [] {
        Bytes png = assettest::Png(1, 1);
        // The width is a big-endian number at offset 16, after the 8-byte signature and the
        // chunk's length and type of 4 bytes each. The bytes 00 01 00 00 give 65536, while the
        // height stays 1.
        png[16] = 0x00, png[17] = 0x01, png[18] = 0x00, png[19] = 0x00;  // IHDR width 65536
        return png;
    }());
    w.Add("orphan", AssetKind::Sprite, ToBytes(R"({"texture": "absent"})"));
    w.Add("typo", AssetKind::Font, ToBytes(R"({"advanse": 1})"));
    AssetBundle* b = AssetBundle::OpenMemory(w.ToBytes(), "mixed");
    log::Capture capture;
    EXPECT_EQ(b->Load("broken"), nullptr);
    EXPECT_TRUE(
        capture.Contains("asset bundle \"mixed\" in memory: the asset \"broken\" (Texture2D) does not load: "
                         "picture is not a PNG or JPEG picture"))
        << capture.Messages().at(0);
    // The second load returns null from the remembered failure and logs nothing more.
    EXPECT_EQ(b->Load("broken"), nullptr);
    EXPECT_EQ(capture.Count(log::Type::Error), 1u) << "a failure is reported once";
    EXPECT_EQ(b->Load("huge"), nullptr);
    EXPECT_TRUE(capture.Contains("65536 x 1 pixels exceeds the limit"));
    EXPECT_EQ(b->Load("orphan"), nullptr);
    EXPECT_TRUE(capture.Contains("texture \"absent\" (engine.Texture2D) is not there"));
    EXPECT_EQ(b->Load("typo"), nullptr);
    EXPECT_TRUE(capture.Contains("unknown member \"advanse\""));
    // Four of the five assets fail and are left out; they do not make the whole load fail.
    EXPECT_EQ(b->LoadAll().size(), 1u) << "the good asset still loads";
    auto async = b->LoadAsync("broken");
    StepUntilDone(*async);
    // The request still carries the reason, although the failure was met before.
    EXPECT_NE(async->Error().find("not a PNG or JPEG"), std::string::npos);
}

TEST_F(Bundles, ReferenceCyclesFailWithoutLooping) {
    // Needed here as well, since this test does not go through EveryKind, which registers the type
    // for the others.
    RegisterResource<bundletest::Link>();
    bundles::BundleWriter w;
    w.Add("a", AssetKind::ResourceAsset,
          ToBytes(R"({"type": "bundletest.Link", "fields": {"next": {"asset": "b"}}})"));
    w.Add("b", AssetKind::ResourceAsset,
          ToBytes(R"({"type": "bundletest.Link", "fields": {"next": {"asset": "a"}}})"));
    w.Add("c", AssetKind::ResourceAsset,
          ToBytes(R"({"type": "bundletest.Link", "fields": {"next": {"asset": "d"}}})"));
    w.Add("d", AssetKind::ResourceAsset,
          ToBytes(R"({"type": "bundletest.Link", "fields": {"label": "end"}})"));
    AssetBundle* b = AssetBundle::OpenMemory(w.ToBytes());
    log::Capture capture;
    // "a" needs "b", which needs "a" again while it is still being built. The load has to notice
    // this and fail instead of going round for ever.
    EXPECT_EQ(b->Load("a"), nullptr);
    EXPECT_TRUE(capture.Contains("refers back to itself"));
    // A chain without a cycle loads in the same bundle, so it is the cycle that is refused and not
    // references between resource assets.
    auto* c = b->Load<bundletest::Link>("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(static_cast<bundletest::Link*>(c->next.get())->label, "end");
}

// ---- the manifest

TEST(Manifest, AnswersDirectAndAllDependenciesThroughCycles) {
    // Names are kept in lower case and looked up without regard to case: "UI_Main" is listed as
    // "ui_main" and found as "UI_MAIN".
    AssetBundleManifest m;
    m.Add("UI_Main", {"Common", "fonts"});
    m.Add("common", {"base"});
    m.Add("fonts", {"common"});
    m.Add("base", {"ui_main"});  // a cycle back to the start
    m.Add("loop", {"loop"});
    EXPECT_EQ(m.GetAllAssetBundles(),
              (std::vector<std::string>{"ui_main", "common", "fonts", "base", "loop"}));
    EXPECT_EQ(m.GetDirectDependencies("ui_main"), (std::vector<std::string>{"common", "fonts"}));
    // The direct dependencies come first, then what they bring in: "common" and "fonts", then
    // "base". "base" leads back to the start, which is left out of its own list.
    EXPECT_EQ(m.GetAllDependencies("UI_MAIN"), (std::vector<std::string>{"common", "fonts", "base"}));
    EXPECT_EQ(m.GetAllDependencies("base"), (std::vector<std::string>{"ui_main", "common", "fonts"}));
    // Depends on nothing but itself, so leaving out the start leaves an empty list.
    EXPECT_TRUE(m.GetAllDependencies("loop").empty());
    EXPECT_TRUE(m.GetDirectDependencies("unknown").empty());
    EXPECT_TRUE(m.GetAllDependencies("unknown").empty());
}

TEST(Manifest, DeepChainsNeedNoRecursion) {
    AssetBundleManifest m;
    // Deep enough that one nested call per link could exhaust the call stack.
    const int n = 200000;
    for (int i = 0; i < n; ++i)
        m.Add("b" + std::to_string(i), {"b" + std::to_string(i + 1)});
    std::vector<std::string> all = m.GetAllDependencies("b0");
    // The result holds b1 to b200000. The last has no entry of its own and appears only as a
    // dependency, yet is still listed.
    ASSERT_EQ(all.size(), static_cast<size_t>(n));
    EXPECT_EQ(all.back(), "b" + std::to_string(n));
}

TEST_F(Bundles, TheManifestBundleHoldsTheManifestAsset) {
    // The text covers a comment line, a cycle of two, a blank line and a bundle with no
    // dependencies, which must still count as a bundle.
    auto list = bundles::ParseDependencyList("# the build\nUI_Main: common\ncommon: ui_main\n\nlonely:\n");
    std::string path = Write(kManifestBundleName, bundles::ManifestBundle(list).ToBytes());
    AssetBundle* b = AssetBundle::OpenFile(path);
    auto* m = b->Load<AssetBundleManifest>(kManifestAssetName);
    ASSERT_NE(m, nullptr);
    // Passing false keeps `m` alive without its bundle, so the test has to destroy it at the end.
    b->Unload(false);  // the manifest stays usable
    EXPECT_EQ(m->GetAllDependencies("ui_main"), (std::vector<std::string>{"common"}));
    EXPECT_EQ(m->GetDirectDependencies("common"), (std::vector<std::string>{"ui_main"}));
    EXPECT_EQ(m->GetAllAssetBundles().size(), 3u);
    DestroyImmediate(m);
}

// ---- folders, unused assets, counts

TEST_F(Bundles, AFolderBundleFindsFilesWrittenAfterItOpened) {
    std::string folder = dir / "levels";
    files::CreateFolder(folder);
    files::WriteAllText(folder + "/level1.json", "{\"cells\": 1}");
    AssetBundle* b = AssetBundle::OpenFolder(folder);
    // Opening the folder again gives the same bundle, as it does for a file.
    EXPECT_EQ(AssetBundle::OpenFolder(folder), b);
    EXPECT_EQ(b->Load<TextAsset>("level1")->Text(), "{\"cells\": 1}");
    EXPECT_FALSE(b->Contains("level2"));
    files::WriteAllText(folder + "/level2.json", "{\"cells\": 2}");
    // The folder is looked at again for each question, so a file added after the open is found
    // without reopening.
    EXPECT_TRUE(b->Contains("Level2"));
    EXPECT_EQ(b->Load<TextAsset>("level2.json")->Text(), "{\"cells\": 2}");
    // The lookup and the load together cost a single read of the new file.
    EXPECT_EQ(CountersFor(folder + "/level2.json").reads, 1);
    EXPECT_THROW(AssetBundle::OpenFolder(dir / "none"), IoError);

    // A file that does not load is tried again at the next load: the editor may have rewritten it.
    files::WriteAllText(folder + "/panel.prefab", "{\"name\": ");
    log::Capture capture;
    // Cut off in the middle of its JSON, so this load fails and is logged. A bundle file would
    // remember the failure, but here the next load sees the corrected text.
    EXPECT_EQ(b->Load("panel"), nullptr);
    EXPECT_EQ(capture.Count(log::Type::Error), 1u);
    files::WriteAllText(folder + "/panel.prefab", "{\"name\": \"Panel\"}");
    ASSERT_NE(b->Load<Template>("panel"), nullptr);
    // The JSON names the root, and that name is kept; the asset's own name is used for a root that
    // has none.
    EXPECT_EQ(b->Load<Template>("panel")->Root().Name(), "Panel");
}

TEST_F(Bundles, AnAsynchronousOpenOutlivesTheBundleItFound) {
    std::string path = WriteEveryKind();
    AssetBundle* b = AssetBundle::OpenFile(path);
    auto op = AssetBundle::OpenFileAsync(path);  // served by the open bundle...
    b->Unload(true);                             // ...which goes before the request completes
    StepUntilDone(*op);
    ASSERT_NE(op->Bundle(), nullptr) << op->Error();
    EXPECT_NE(op->Bundle()->Load("Note"), nullptr);
    // The bundle the request had found is gone by the time it completes, so the file is read once
    // more and the request gets a bundle of its own.
    EXPECT_EQ(CountersFor(path).reads, 2);
}

TEST_F(Bundles, UnloadUnusedAssetsKeepsWhatRefsHold) {
    AssetBundle* b = AssetBundle::OpenFile(WriteEveryKind());
    Ref<Sprite> sprite(b->Load<Sprite>("icon"));  // holds its texture too
    Ref<Asset> note;
    // The result is not kept in a Ref, so this asset counts as unused.
    b->Load("Note");
    Ref<Asset> clip(b->Load("click"));
    Texture2D* runTime = NewAsset<Texture2D>(2, 2);
    Ref<Texture2D> kept(NewAsset<Texture2D>(2, 2));
    (void)runTime;
    // Goes by the Refs that exist, not by plain pointers: `runTime` still points at its texture
    // but does not keep it.
    size_t gone = resources::UnloadUnusedAssets();
    EXPECT_EQ(gone, 2u) << "the unheld text asset and run-time texture";
    EXPECT_TRUE(sprite);
    EXPECT_TRUE(sprite->GetTexture());
    EXPECT_TRUE(clip);
    EXPECT_TRUE(kept);
    // The sprite, its texture and the clip are left; `kept` lives too but belongs to no bundle.
    EXPECT_EQ(b->LoadedAssets().size(), 3u);
    // Drops the last handle on the sprite. Its texture was held by the sprite alone, so one call
    // has to release both, one after the other.
    sprite.Reset();
    EXPECT_EQ(resources::UnloadUnusedAssets(), 2u) << "the sprite, then the texture it held";
    EXPECT_NE(b->Load("Note"), nullptr) << "an unloaded bundle asset loads again";
    DestroyImmediate(kept.get());
}

TEST_F(Bundles, LivePicturesAreCounted) {
    // The checks compare with this count, so pictures alive before the test do not disturb them.
    LiveGraphicsAssets before = CountLiveGraphicsAssets();
    AssetBundle* b = AssetBundle::OpenFile(WriteEveryKind());
    b->Load<Sprite>("icon");
    Texture2D* t = NewAsset<Texture2D>(4, 4);
    LiveGraphicsAssets during = CountLiveGraphicsAssets();
    // One is the texture loaded with the sprite, the other the one made at run time.
    EXPECT_EQ(during.textures, before.textures + 2);
    EXPECT_EQ(during.sprites, before.sprites + 1);
    DestroyImmediate(t);
    b->Unload(true);
    LiveGraphicsAssets after = CountLiveGraphicsAssets();
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.sprites, before.sprites);
}

TEST(ObjectRefs, RefCountCountsHandles) {
    TextAsset t;
    EXPECT_EQ(t.RefCount(), 0u);
    {
        Ref<TextAsset> a(&t);
        // A handle of a base type made from another handle counts on the same object, so there are
        // two until the scope ends.
        Ref<Object> b(a);
        EXPECT_EQ(t.RefCount(), 2u);
    }
    EXPECT_EQ(t.RefCount(), 0u);
}

}  // namespace

#include "engine/ui/Graphic.h"

namespace {

TEST_F(Bundles, TemplateFieldsNameOtherAssetsOfTheirBundle) {
    bundles::BundleWriter w("ui_launch");
    w.Add("bg", AssetKind::Texture2D, assettest::Png(8, 4), "bg.png");
    w.Add("bg", AssetKind::Sprite, Json(R"({"texture": "bg", "rect": [0, 0, 8, 4]})"));
    // Names the sprite by "bg", which is also the texture's name; the type of the field decides
    // between them.
    w.Add("Tip", AssetKind::Template, Json(R"({"components": [
        {"type": "engine.ui.RectTransform"},
        {"type": "engine.ui.Image", "fields": {"sprite": {"asset": "bg"}}}]})"));
    w.Add("Broken", AssetKind::Template, Json(R"({"components": [
        {"type": "engine.ui.Image", "fields": {"sprite": {"asset": "nothing"}}}]})"));
    AssetBundle* b = AssetBundle::OpenMemory(w.ToBytes(), "ui_launch");
    ASSERT_NE(b, nullptr);
    auto* tip = b->Load<Template>("Tip");
    ASSERT_NE(tip, nullptr);
    auto* image = tip->Root().GetComponent<ui::Image>();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->sprite.get(), nullptr);
    EXPECT_EQ(image->sprite.get(), b->Load<Sprite>("bg"));  // the sprite, not the texture of the same name
    // Instantiating copies the objects and components, but the copy's image points at the same
    // sprite as the template's.
    GameObject* clone = tip->Instantiate();
    EXPECT_EQ(clone->GetComponent<ui::Image>()->sprite.get(), image->sprite.get());  // assets are shared

    log::Capture cap;
    // One reference that cannot be resolved fails the whole template; it does not load with an
    // empty sprite.
    EXPECT_EQ(b->Load<Template>("Broken"), nullptr);
    EXPECT_TRUE(cap.Contains("no asset 'nothing'"));
}

}  // namespace

namespace {

// A sprite's border must fit its rectangle; without one it has none.
TEST_F(Bundles, SpriteBordersFitTheirRectangle) {
    bundles::BundleWriter w("ui_frames");
    w.Add("frame", AssetKind::Texture2D, assettest::Png(8, 4), "frame.png");
    w.Add("plain", AssetKind::Sprite, Json(R"({"texture": "frame"})"));
    // 3 and 2 are cut from opposite sides of a rectangle 4 wide, which is 1 more than there is.
    w.Add("wide", AssetKind::Sprite,
          Json(R"({"texture": "frame", "rect": [0, 0, 4, 4], "border": [3, 0, 2, 0]})"));
    w.Add("negative", AssetKind::Sprite, Json(R"({"texture": "frame", "border": [0, -1, 0, 0]})"));
    AssetBundle* b = AssetBundle::OpenMemory(w.ToBytes(), "ui_frames");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->Load<Sprite>("plain"), nullptr);
    EXPECT_EQ(b->Load<Sprite>("plain")->Border(), Vec4());
    for (const char* bad : {"wide", "negative"}) {
        // A fresh capture for each name, so the message about "border" has to come from this
        // sprite and not from the one before.
        log::Capture cap;
        EXPECT_EQ(b->Load<Sprite>(bad), nullptr) << bad;
        EXPECT_TRUE(cap.Contains("\"border\"")) << bad;
    }
}

}  // namespace
