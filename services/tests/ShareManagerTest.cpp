// The game's share manager: the five openings Lua calls, the copy of a picture of Lua's, the reports to Lua,
// the screenshot share, the share video player, and the built-in share resources the package ships.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/gfx/Gallery.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/ui/Graphic.h"
#include "engine/video/VideoPlayer.h"
#include "services/share/NativeShareCallbackAndroid.h"
#include "services/share/ShareImage.h"
#include "services/share/ShareManager.h"
#include "services/share/ShareVideoPlay.h"
#include "services/tests/ShareFixture.h"
#include "testkit/StepUntil.h"

namespace {

using engine::Color32;
using engine::NativePopup;
using engine::java::Value;
using KVPublic::Share::NativeShareCallbackAndroid;
using KVPublic::Share::ShareDlg;
using KVPublic::Share::ShareImage;
using KVPublic::Share::ShareMgr;
using testkit::FakeJavaClass;
using Events = std::vector<std::string>;

// A picture of the size whose pixel (x, y) is (x, y, x + y, 255) (modulo 256).
std::unique_ptr<engine::Texture2D> Pattern(int w, int h) {
    auto t = std::make_unique<engine::Texture2D>(w, h);
    // Channels wrap past 255, so in a 300 x 200 picture pixel (299, 199) holds (43, 199, 242).
    // Neighbouring pixels differ, so a copy that is shifted, flipped or rescaled fails a
    // comparison of all pixels.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y, Color32{uint8_t(x), uint8_t(y), uint8_t(x + y), 255});
    return t;
}

// One flat colour.
std::unique_ptr<engine::Texture2D> Flat(int w, int h, Color32 c) {
    auto t = std::make_unique<engine::Texture2D>(w, h);
    // The cast comes before the multiplication, so the pixel count is worked out in size_t and not
    // in int.
    t->SetPixels32(std::vector<Color32>(static_cast<size_t>(w) * h, c));
    return t;
}

// Adds a built-in page picture to the Lua share fixture, plus two helpers that read the first page
// of the dialog Lua made last. The registered resources are global, so every test has to leave
// them reset.
class ShareManagerTest : public sharetest::ShareLuaTest {
protected:
    void SetUp() override {
        ShareLuaTest::SetUp();
        // The name is what the tests recognise the built-in picture by; a copy of Lua's picture is
        // told by its size and pixels instead.
        engine::resources::Register(ShareManager::kPagePicture, [] {
            auto t = Flat(5, 4, Color32{1, 2, 3, 255});
            t->Name("share_test");
            return std::unique_ptr<engine::Asset>(std::move(t));
        });
    }
    void TearDown() override {
        // The player goes first, then the resources its components may have loaded. The reset also
        // drops whatever a test registered itself, so nothing carries over to the next one.
        ShareLuaTest::TearDown();
        engine::resources::Reset();
    }
    // Needs an open dialog, since `dialog` is used unchecked. Null means that the scroll view has
    // no content object or no page in it.
    engine::GameObject* FirstPage() const {
        engine::GameObject* content = dialog->Find("ScrollView/Content");
        return content && content->ChildCount() > 0 ? content->Child(0) : nullptr;
    }
    // Null has two meanings, no page at all or a page without a picture. A test that cares about
    // the difference checks FirstPage() first.
    engine::Texture2D* FirstPicture() const {
        engine::GameObject* page = FirstPage();
        return page ? page->GetComponent<ShareImage>()->ShareTexture.get() : nullptr;
    }
};

// Runs the five openings through one table. They share a player, so each round has to close its
// dialog before the next begins.
TEST_F(ShareManagerTest, EachOpeningNamesItsDialogTemplateAndFirstPage) {
    auto lua = Pattern(300, 200);
    struct Case {
        const char* what;
        std::function<void()> open;
        const char* name;
        const char* templateName;
        bool copy;  // else the built-in page picture
        const char* title;
        const char* info;
        bool video;
    };
    const Case cases[] = {
        {"line", [] { ShareManager::ShowShareDlgByButtonForLine(); }, "ShareDlgForLine", "ShareDlg", false,
         "", "", false},
        {"button", [] { ShareManager::ShowShareDlgByButton(); }, "ShareDlg", "ShareDlg", false, "", "",
         false},
        {"texture", [&] { ShareManager::SetShareTextureAndOpenShareDlg(lua.get()); }, "ShareDlg", "ShareDlg",
         true, "", "", false},
        {"texture and texts",
         [&] { ShareManager::SetShareTextureTitleAndOpenShareDlg(lua.get(), "本周最佳", "第 12 关"); },
         "ShareDlg", "NewShareDlg", true, "本周最佳", "第 12 关", false},
        {"video", [] { ShareManager::SetShareVideo("cg.mp4"); }, "ShareVideo", "ShareDlg", false, "", "",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        records.clear();
        c.open();
        EXPECT_EQ(records, (Events{std::string("open ") + c.templateName, "open"}));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->Name(), c.name);
        engine::GameObject* content = dialog->Find("ScrollView/Content");
        // Page 0 carries the picture of the opening; page 1 is the dialog's own localTexture, the
        // same for every opening.
        ASSERT_EQ(content->ChildCount(), 2u);
        EXPECT_EQ(content->Child(1)->GetComponent<ShareImage>()->ShareTexture.get(), localTexture);
        engine::Texture2D* first = FirstPicture();
        ASSERT_NE(first, nullptr);
        if (c.copy) {
            // The dialog must get a texture object of its own with the same size and pixels, not
            // the one Lua passed in.
            EXPECT_NE(first, lua.get());
            EXPECT_EQ(first->Width(), 300);
            EXPECT_EQ(first->Height(), 200);
            EXPECT_EQ(first->Format(), engine::TextureFormat::RGBA32);
            EXPECT_FALSE(first->HasMipmaps());
            EXPECT_EQ(first->GetPixels32(), lua->GetPixels32());
        } else {
            EXPECT_EQ(first->Name(), "share_test");
        }
        EXPECT_EQ(Dialog()->shareTitle->GetText(), c.title);
        EXPECT_EQ(Dialog()->shareInfomation->GetText(), c.info);
        EXPECT_EQ(Dialog()->GetVideoPath(), c.video ? "cg.mp4" : "");
        // Only the video opening hides the picture pages; its path is set in place of a picture to
        // show.
        EXPECT_EQ(dialog->Find("ScrollView")->ActiveSelf(), !c.video);
        // No opening may leave a temporary render texture unreleased or a render target active, as
        // later drawing would then go to the wrong place.
        EXPECT_EQ(engine::RenderTexture::TemporaryCount(), 0u);
        EXPECT_EQ(engine::RenderTexture::Active(), nullptr);
        // The dialog must be gone before the next round, because an opening is refused while one
        // is still up. The frame lets the destruction finish.
        ShareMgr::DestroyShareDlg();
        Frames(1);
    }
}

TEST_F(ShareManagerTest, ACopyForADialogThatDoesNotOpenIsDestroyed) {
    ShareManager::ShowShareDlgByButton();
    Frames(1);
    // The baseline is taken with the first dialog already open, so its assets are counted in. Only
    // a copy left behind by the refused opening can raise the number.
    const size_t loose = engine::LooseAssetCount();
    auto lua = Pattern(8, 8);
    records.clear();
    ShareManager::SetShareTextureTitleAndOpenShareDlg(lua.get(), "t", "i");
    // The refusal comes before Lua is asked for a dialog, so no Lua function records anything.
    EXPECT_TRUE(records.empty());
    Frames(1);
    EXPECT_EQ(engine::LooseAssetCount(), loose);
    // The dialog that was already open keeps its own texts; "t" and "i" must not land in it.
    EXPECT_EQ(Dialog()->shareTitle->GetText(), "");
}

// Takes both ways to a page without a picture: a null texture from the caller, then a built-in
// picture that can't be loaded. The page itself must exist each time, so the dialog still opens.
TEST_F(ShareManagerTest, ANilTextureOrAMissingPictureGivesAnEmptyFirstPage) {
    ShareManager::SetShareTextureAndOpenShareDlg(nullptr);
    ASSERT_NE(FirstPage(), nullptr);
    EXPECT_EQ(FirstPicture(), nullptr);
    ShareMgr::DestroyShareDlg();
    Frames(1);
    // Drops the picture SetUp registered, so the opening that relies on it finds nothing.
    engine::resources::Reset();  // no built-in page picture
    ShareManager::ShowShareDlgByButton();
    ASSERT_NE(FirstPage(), nullptr);
    EXPECT_EQ(FirstPicture(), nullptr);
}

// The reports reach Lua through the dialog's share host: every launch result, and each system-share answer.
TEST_F(ShareManagerTest, ShareResultsReachLua) {
    // Installs a new fake share activity whose OpenSystemShare returns nothing and posts `message`
    // to the native callback object. Each call replaces the previous activity, so every case has
    // just its own answer.
    auto answering = [](const std::string& message) {
        FakeJavaClass::Install(NativeShareCallbackAndroid::kShareActivity)
            ->On("OpenSystemShare", Value())
            .Posts("OpenSystemShare", NativeShareCallbackAndroid::kObjectName, "OnNativeShare", message);
    };
    ShareManager::ShowShareDlgByButton();
    Frames(1);
    // Opening the dialog has recorded calls too; they are cleared so that only the report of the
    // launch is compared.
    records.clear();
    Press("ButtonWechat");
    // The button only brings up a popup. The launch is tried, and its result reported, once the
    // popup is answered.
    ASSERT_TRUE(NativePopup::Answer("分享"));  // WeChat is not installed here
    EXPECT_EQ(records, Events{"CheckFaceBookShare false"});
    EXPECT_TRUE(log.Contains("ShareMnager   AppOpenCallback---->>False"));

    const struct {
        const char* answer;
        const char* lua;
    } cases[] = {{"分享成功", "CheckShare 分享成功"}, {"", "CheckShare nil"}};
    for (const auto& c : cases) {
        records.clear();
        answering(c.answer);
        Press("ShareSystem/ButtonSystem");
        // The posted answer isn't delivered inside the press; it takes a frame to reach the
        // callback object and then Lua.
        Frames(1);
        EXPECT_EQ(records, Events{c.lua});
    }
    EXPECT_TRUE(log.Contains("分享成功"));
}

// Replaces the player by one whose scene has no Lua host. The fixture's `host` pointer dangles
// from here on and must not be used in this test.
TEST_F(ShareManagerTest, WithoutALuaStateNothingIsCalledOrOpened) {
    player.reset();  // the host and its state go
    player = std::make_unique<engine::Player>();
    player->Scenes().Register("Main", [](engine::Scene&) {});
    player->Boot("Main");
    ShareManager::AppOpenCallback(true);
    ShareManager::SystemShareCallback(std::string("done"));
    ShareManager::ShowShareDlgByButton();
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(ShareMgr::shareDlg);
    // The callback logs its result even when there is no Lua state to pass it to.
    EXPECT_TRUE(log.Contains("ShareMnager   AppOpenCallback---->>True"));
    EXPECT_TRUE(log.Contains("not opened"));
}

TEST_F(ShareManagerTest, LuaReachesTheOpenings) {
    // The script calls go through the bound ShareManager table, so they cover the binding and its
    // handling of nil as well as the openings.
    lua::State& L = *LuaClient::GetMainState();
    L.DoString("ShareManager.SetShareTextureTitleAndOpenShareDlg(nil, '标题', nil)", "test");
    EXPECT_EQ(records, (Events{"open NewShareDlg", "open"}));
    EXPECT_EQ(Dialog()->shareTitle->GetText(), "标题");
    EXPECT_EQ(Dialog()->shareInfomation->GetText(), "");
    L.DoString("ShareManager.SetShareVideo('v.mp4')", "test");
    EXPECT_EQ(records.size(), 2u);  // one dialog at a time
    // Instance must read as nil from Lua.
    L.DoString("assert(ShareManager.Instance == nil)", "test");
}

// The screenshot share stamps the icon 50 pixels in from the left and top and the QR code 30 in from the
// right and bottom, cut to the picture.
TEST_F(ShareManagerTest, TheScreenshotShareStampsItsTwoPictures) {
    const Color32 icon{200, 0, 0, 255}, qr{0, 0, 200, 255};
    engine::resources::Register(ShareManager::kIcon,
                                [=] { return std::unique_ptr<engine::Asset>(Flat(20, 10, icon)); });
    engine::resources::Register(ShareManager::kQrCode,
                                [=] { return std::unique_ptr<engine::Asset>(Flat(40, 30, qr)); });
    // A screen this small makes both stamps overhang. The icon starts at x 50 and, with y counted
    // upwards, at 70 - 50 - 10 = 10; its 20 columns pass the right edge at 59. The QR code starts
    // at 60 - 30 - 40 = -10, so its first ten columns are lost.
    engine::Device().screenWidth = 60;
    engine::Device().screenHeight = 70;
    auto* manager = engine::GameObject::Create("ShareManager")->AddComponent<ShareManager>();
    manager->ShowShareDlgByScreenShot();
    // The call only starts the share; the dialog appears after a frame has run, so it must not
    // exist yet.
    EXPECT_FALSE(dialog);
    Frames(1);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->Name(), "ShareDlg");
    engine::Texture2D* shot = FirstPicture();
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->Width(), 60);
    ASSERT_EQ(shot->Height(), 70);
    // The corner lies outside both stamps, so it gives the background without the test fixing a
    // colour for it.
    const Color32 background = shot->GetPixel(0, 0);
    // Each stamp is probed at two opposite corners of its visible part and one pixel beyond three
    // of its edges, so an offset wrong by one pixel shows.
    struct Probe {
        int x, y;
        Color32 expected;
    };
    // The icon lies at x 50..69, y 10..19, cut at x 59; the QR code at x -10..29, y 30..59, cut at x 0.
    const Probe probes[] = {
        {50, 10, icon}, {59, 19, icon}, {49, 15, background}, {55, 9, background},  {55, 20, background},
        {0, 30, qr},    {29, 59, qr},   {30, 40, background}, {10, 29, background}, {10, 60, background},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(shot->GetPixel(p.x, p.y), p.expected) << p.x << "," << p.y;
    EXPECT_TRUE(Dialog()->shareTitle->GetText().empty());
}

// Runs once with the clip registered and once without. The missing clip must end with the
// component still disabled and nothing to play.
TEST_F(ShareManagerTest, TheShareVideoPlaysTheBuiltInClipOnceLoaded) {
    struct Case {
        bool clip;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.clip);
        engine::resources::Reset();
        if (c.clip)
            engine::resources::Register(ShareVideoPlay::kClip, [] {
                return std::unique_ptr<engine::Asset>(std::make_unique<engine::VideoClip>(64, 36, 15.0));
            });
        // The steps are recognised by their log lines, so those of the first round would end the
        // wait of the second too early.
        log.Clear();
        auto* object = engine::GameObject::Create("ShareCG");
        auto* video = object->AddComponent<engine::VideoPlayer>();
        // Playback must come from ShareVideoPlay alone, not from the video player's own start.
        video->playOnAwake = false;
        object->AddComponent<engine::ui::RectTransform>();
        auto* image = object->AddComponent<engine::ui::RawImage>();
        auto* play = object->AddComponent<ShareVideoPlay>();
        // The component is disabled as soon as it is added and stays so until a clip has been
        // prepared.
        EXPECT_FALSE(play->Enabled());
        EXPECT_TRUE(log.Contains("ShareVideoStep1"));
        // The load completes on a later frame, the clip is prepared on the frame after it plays.
        ASSERT_TRUE(testkit::StepUntil(
            *player, [&] { return log.Contains("ShareVideoStep2"); }, std::chrono::seconds(5),
            sharetest::kDt));
        Frames(2);
        // Step 2 is logged whether or not a clip was found, so it marks the end of the load; step
        // 3 follows only with a clip.
        EXPECT_EQ(log.Contains("ShareVideoStep3"), c.clip);
        EXPECT_EQ(play->Enabled(), c.clip);
        EXPECT_EQ(play->m_IsPrepareComplete, c.clip);
        if (c.clip) {
            EXPECT_TRUE(video->isLooping);
            EXPECT_TRUE(video->IsPlaying());
            EXPECT_EQ(video->audioOutputMode, engine::VideoPlayer::AudioOutputMode::AudioSource);
            EXPECT_TRUE(video->IsAudioTrackEnabled(0));
            EXPECT_EQ(video->GetTargetAudioSource(0), object->GetComponent<engine::AudioSource>());
            EXPECT_TRUE(log.Contains("ShareCG OnPrepareCompleted"));
            ASSERT_NE(video->OutputTexture(), nullptr);
            EXPECT_EQ(image->texture.get(), video->OutputTexture());
        } else {
            EXPECT_EQ(video->Clip(), nullptr);
        }
        // Destroyed at once, so that the first round's video object can't run on or log during the
        // second.
        engine::DestroyImmediate(object);
    }
}

// The package ships the four share resources in the forms the manager loads them.
TEST(ShareResources, ThePackageHoldsThePicturesAndTheClip) {
    testkit::TempFolder root;
    // The reset has to come before dataPath is set, since it puts the device's settings back. This
    // test has no fixture, so it sets up and resets the device itself.
    engine::ResetDevice(root.path());
    engine::Device().dataPath = std::string(GH_SOURCE_DIR) + "/app";
    for (const char* path : {ShareManager::kPagePicture, ShareManager::kIcon, ShareManager::kQrCode}) {
        engine::Texture2D* picture = engine::resources::Load<engine::Texture2D>(path);
        ASSERT_NE(picture, nullptr) << path;
        EXPECT_GT(picture->Width(), 0) << path;
    }
    auto* clip = engine::resources::Load<engine::VideoClip>(ShareVideoPlay::kClip);
    ASSERT_NE(clip, nullptr);
    EXPECT_DOUBLE_EQ(clip->Length(), 15.0);
    // Resources are dropped while the device still points at the package, and the device is reset
    // before `root` goes out of scope and its folder with it.
    engine::resources::Reset();
    engine::ResetDevice();
}

}  // namespace
