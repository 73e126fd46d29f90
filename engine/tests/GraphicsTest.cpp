/*
 * Drives the engine's graphics side without a real screen and checks it through what it leaves
 * behind: pixels, per-frame records, counters and saved files. Most tests share a fixture that
 * resets the global device and graphics state, points the device at a temporary folder and boots a
 * player. A test then either calls an operation directly or adds components and runs frames, so
 * that cameras, command lists and routines are driven by the player. Much of the state is reached
 * through static or global functions, so counts are often compared with a value taken earlier in
 * the same test.
 */
#include <gtest/gtest.h>
#include <png.h>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Routine.h"
#include "engine/assets/Material.h"
#include "engine/device/Device.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/CommandList.h"
#include "engine/gfx/Gallery.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/GraphicsFacts.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/io/Files.h"
#include "testkit/TempFolder.h"

using namespace engine;

namespace {

constexpr double kDt = 1.0 / 64;

// A picture with a different colour in every pixel.
std::unique_ptr<Texture2D> Pattern(int w, int h) {
    // Colour channels are the pixel's indices times ten, so (6, 4) becomes (60, 40, 7, 200). The
    // cast wraps from index 26 on (260 becomes 4) and the values repeat from 128 on, so keep both
    // sides at 128 or less. Alpha 200 lets a test tell a kept alpha from one forced to 255.
    auto t = std::make_unique<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y, Color32(uint8_t(x * 10), uint8_t(y * 10), 7, 200));
    return t;
}

// Decodes PNG bytes with libpng into RGBA rows, top row first.
std::vector<uint8_t> DecodePng(const Bytes& png, int& w, int& h) {
    // libpng's simplified API needs the struct zeroed and its version set before the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
    // The format is set between the two read calls: libpng converts to it while finishing, and
    // PNG_IMAGE_SIZE computes the buffer size from it, so it must come before the allocation.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top row first. On failure w and h keep the
    // caller's values, so a caller that starts them at 0 notices the empty result.
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return {};
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    return out;
}

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both resets come before the new facts and the boot, so a test that changed the device,
        // formats or quality level does not affect the next one.
        ResetDevice();
        ResetGraphics();
        Device() = DeviceFacts(folder.path());
        player.Boot();
    }
    // Runs before the members are destroyed, so the player ends after the device facts have been
    // reset.
    void TearDown() override { ResetDevice(); }
    Camera* MainCamera(Color background) {
        GameObject* o = GameObject::Create("Main Camera");
        o->Tag("MainCamera");
        Camera* c = o->AddComponent<Camera>();
        c->backgroundColor = background;
        return c;
    }
    // Declared before the player and therefore destroyed after it, so the folder still exists
    // while the player shuts down.
    testkit::TempFolder folder;
    Player player;
};

TEST_F(GraphicsTest, TemporaryTargetsAreCountedUntilReleased) {
    // Live targets are counted across the whole process, so only the difference is checked; the
    // temporary count is expected to be exact.
    size_t live = RenderTexture::LiveCount();
    RenderTexture* a = RenderTexture::GetTemporary(64, 32, 24);
    RenderTexture* b = RenderTexture::GetTemporary(8, 8, 32, RenderTextureFormat::R8);
    EXPECT_EQ(RenderTexture::TemporaryCount(), 2u);
    EXPECT_EQ(RenderTexture::LiveCount(), live + 2);
    EXPECT_TRUE(a->IsTemporary());
    EXPECT_EQ(a->Depth(), 24);
    EXPECT_EQ(b->Format(), RenderTextureFormat::R8);
    RenderTexture::Active(a);
    EXPECT_EQ(RenderTexture::Active(), a);
    RenderTexture::ReleaseTemporary(a);
    EXPECT_EQ(RenderTexture::Active(), nullptr);  // a released target is no longer active
    EXPECT_EQ(RenderTexture::TemporaryCount(), 1u);

    log::Capture capture;
    RenderTexture own(4, 4);
    // Neither call may throw, and the two together log exactly one error. The temporary count
    // stays at 1 for b, which is still held.
    RenderTexture::ReleaseTemporary(&own);
    RenderTexture::ReleaseTemporary(nullptr);
    EXPECT_EQ(capture.Count(log::Type::Error), 1u);
    // In turn: zero width, negative height, a depth of 8, and a width of 20000. The count checked
    // afterwards shows that a rejected request leaves no target behind.
    for (auto [w, h, d] : {std::tuple{0, 4, 0}, {4, -1, 0}, {4, 4, 8}, {20000, 4, 0}})
        EXPECT_THROW(RenderTexture::GetTemporary(w, h, d), ArgumentError);
    EXPECT_EQ(RenderTexture::TemporaryCount(), 1u);
}

// A plain TEST, because the player has to be destroyed inside the test body; a fixture member
// would outlive the last check.
TEST(GraphicsRuns, TemporaryTargetsLeftOverEndWithThePlayer) {
    size_t live = RenderTexture::LiveCount();
    {
        Player player;
        player.Boot();
        // Deliberately not released: the end of the enclosing scope destroys the player, which
        // must give the target back.
        RenderTexture::GetTemporary(16, 16);
        EXPECT_EQ(RenderTexture::TemporaryCount(), 1u);
    }
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0u);
    EXPECT_EQ(RenderTexture::LiveCount(), live);
}

TEST_F(GraphicsTest, ACopyThroughATemporaryTargetReadsBackThePicture) {
    auto source = Pattern(20, 10);
    // Made active so that the restore below has a real target to put back instead of null.
    RenderTexture* previous = RenderTexture::GetTemporary(4, 4);
    RenderTexture::Active(previous);
    // Remember the active target, draw into a temporary one, read it, put the active one back, release.
    Texture2D copy(20, 10, TextureFormat::RGBA32, false);
    RenderTexture* remembered = RenderTexture::Active();
    RenderTexture* temp = RenderTexture::GetTemporary(20, 10, 32);
    Graphics::Blit(source.get(), temp);
    // ReadPixels reads from the active target, so temp must be active before the call.
    RenderTexture::Active(temp);
    Graphics::ReadPixels(copy, Rect(0, 0, 20, 10), 0, 0);
    // Put back before the release, because releasing a target that is still active leaves no
    // target active.
    RenderTexture::Active(remembered);
    RenderTexture::ReleaseTemporary(temp);
    EXPECT_EQ(copy.GetPixels32(), source->GetPixels32());
    EXPECT_EQ(RenderTexture::Active(), previous);
    EXPECT_EQ(RenderTexture::TemporaryCount(), 1u);

    // Scaled copies take the nearest pixel; an RGB picture reads alpha 255.
    RenderTexture half(10, 5);
    Graphics::Blit(source.get(), &half);
    // Blit leaves its destination active, which is why the ReadPixels below needs no call to
    // Active.
    EXPECT_EQ(RenderTexture::Active(), &half);
    Texture2D rgb(10, 5, TextureFormat::RGB24, false);
    Graphics::ReadPixels(rgb, Rect(0, 0, 10, 5), 0, 0);
    // Halving 20x10 to 10x5 maps pixel (3, 2) to source pixel (6, 4), which holds (60, 40, 7,
    // 200); the RGB24 copy has no alpha to keep.
    EXPECT_EQ(rgb.GetPixel(3, 2), Color32(60, 40, 7, 255));

    // A rectangle beyond the source reads what lies inside and says so.
    log::Capture capture;
    Texture2D small(4, 4);
    // The source is 10x5, so of the 4x4 rectangle at (8, 3) only columns 8 to 9 and rows 3 to 4
    // exist. Pixel (1, 1) comes from (9, 4), while (3, 3) would need (11, 6) and reads as zero.
    Graphics::ReadPixels(small, Rect(8, 3, 4, 4), 0, 0);
    EXPECT_EQ(small.GetPixel(1, 1), half.Surface().At(9, 4));
    EXPECT_EQ(small.GetPixel(3, 3), Color32(0, 0, 0, 0));
    EXPECT_TRUE(capture.Contains("ReadPixels"));
}

TEST_F(GraphicsTest, BlitsRecordTheMaterialValuesOfTheirTime) {
    Material mat;
    mat.SetFloat("_Radius", 0.2f);
    RenderTexture target(8, 8);
    Graphics::Blit(nullptr, &target, &mat, 1);
    // Changed after the blit: the record must still hold 0.2, so it needs its own copy of the
    // values, although its material handle points to this same object.
    mat.SetFloat("_Radius", 0.9f);
    ASSERT_EQ(Graphics::Blits().size(), 1u);
    EXPECT_FLOAT_EQ(Graphics::Blits()[0].values.Float("_Radius"), 0.2f);
    EXPECT_EQ(Graphics::Blits()[0].material.get(), &mat);
    EXPECT_EQ(Graphics::Blits()[0].pass, 1);
    player.RunFrames(1, kDt);
    EXPECT_TRUE(Graphics::Blits().empty());  // records are per frame
}

TEST_F(GraphicsTest, CommandListsRecordValuesPerDrawAndRunAfterOpaque) {
    Camera* camera = MainCamera(Color::Black());
    Material blur;
    GameObject* caster = GameObject::Create("Caster");
    Renderer* renderer = caster->AddComponent<MeshRenderer>();
    Mesh quad;
    CommandList list("ProShadow");
    // A name maps to one id however often it is asked for, and the id leads back to the name.
    int rt0 = PropertyToID("_TempRT0"), rt1 = PropertyToID("_TempRT1");
    EXPECT_EQ(PropertyToID("_TempRT0"), rt0);
    EXPECT_EQ(PropertyName(rt1), "_TempRT1");
    // The check for R8 further down relies on the default device facts supporting that format;
    // otherwise this picks ARGB32.
    list.GetTemporaryRT(rt0, 512, 512, 0, FilterMode::Bilinear,
                        GraphicsDevice().SupportsRenderTextureFormat(RenderTextureFormat::R8)
                            ? RenderTextureFormat::R8
                            : RenderTextureFormat::ARGB32);
    list.SetRenderTarget(rt0);
    list.ClearRenderTarget(false, true, Color::Black());
    list.DrawRenderer(renderer, &blur);
    for (int i = 0; i < 2; ++i) {
        // Both draws use the same material with 1 and then 2. If the list kept only the material,
        // both would show 2 when read later, so each draw has to copy the values as it is
        // recorded.
        blur.SetFloat("_BlurSize", i * 1.0f + 1.0f);
        list.SetGlobalTexture("_CB_MainTex", rt1);
        list.DrawMesh(&quad, Mat4::Identity(), &blur, 0, 1);
    }
    list.SetRenderTarget(RenderTargetId::CameraTarget());
    list.ReleaseTemporaryRT(rt0);
    auto draws = list.CommandsOf(CommandList::Op::DrawMesh);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_FLOAT_EQ(draws[0]->values.Float("_BlurSize"), 1.0f);
    EXPECT_FLOAT_EQ(draws[1]->values.Float("_BlurSize"), 2.0f);
    EXPECT_EQ(list.CommandsOf(CommandList::Op::GetTemporary)[0]->format, RenderTextureFormat::R8);
    // Index 1 is the second target set; the first was rt0.
    EXPECT_EQ(list.CommandsOf(CommandList::Op::SetTarget)[1]->target, RenderTargetId::CameraTarget());
    // Bad arguments are refused while recording, not when the list runs.
    EXPECT_THROW(list.DrawRenderer(nullptr, &blur), ArgumentError);
    EXPECT_THROW(list.DrawMesh(&quad, Mat4::Identity(), nullptr), ArgumentError);

    camera->RemoveAllCommandBuffers();
    // The camera hands back this same pointer and no copy, so the executions can be counted on the
    // local list: one per rendered frame.
    camera->AddCommandBuffer(CameraEvent::AfterOpaque, &list);
    EXPECT_EQ(camera->GetCommandBuffers(CameraEvent::AfterOpaque), (std::vector<CommandList*>{&list}));
    player.RunFrames(3, kDt);
    EXPECT_EQ(list.ExecutionCount(), 3u);
    EXPECT_EQ(camera->RenderCount(), 3u);
    // The list is a local and ends before the fixture's player does, so it is detached from the
    // camera first.
    camera->RemoveCommandBuffers(CameraEvent::AfterOpaque);
    EXPECT_EQ(camera->CommandBufferCount(), 0u);
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
}

// A post-process on a camera: copies the picture through a material, as a darkness effect would.
class Darken : public Component, public ImageEffect {
public:
    Material mat;
    int calls = 0;
    void OnRenderImage(RenderTexture* source, RenderTexture* destination) override {
        ++calls;
        mat.SetColor("_Color", Color::Red());
        mat.SetVector("_CharPoint", {683, 384, 0, 0});
        // The destination is passed on as received, so the same effect works whether the camera
        // draws to the screen or elsewhere.
        Graphics::Blit(source, destination, &mat);
    }
};

TEST_F(GraphicsTest, PostProcessGetsTheCameraPictureAndDrawsToTheScreen) {
    Camera* camera = MainCamera(Color(0, 0, 1, 0));
    Darken* effect = camera->Owner().AddComponent<Darken>();
    player.RunFrames(2, kDt);
    EXPECT_EQ(effect->calls, 2);
    // Two frames ran the effect twice, but only the last frame's blit is still recorded.
    ASSERT_EQ(Graphics::Blits().size(), 1u);
    const BlitRecord& blit = Graphics::Blits()[0];
    EXPECT_TRUE(blit.toScreen);
    EXPECT_EQ(blit.values.ColorOf("_Color"), Color::Red());
    EXPECT_EQ(blit.values.Vector("_CharPoint"), Vec4(683, 384, 0, 0));
    // The picture stays blue although the material's colour is red: the blit copies pixels and
    // only records the material's values. The background's alpha 0 reads as 255 on the screen,
    // while the target texture below keeps 0.
    EXPECT_EQ(Graphics::Screen().At(10, 10), Color32(0, 0, 255, 255));
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0u);  // the camera's own picture went back

    // Into a target texture instead.
    RenderTexture target(32, 16);
    camera->targetTexture = &target;
    EXPECT_EQ(camera->PixelRect(), Rect(0, 0, 32, 16));
    effect->Enabled(false);
    // Renders at once, without a frame. With the effect disabled the clear colour reaches the
    // target directly.
    camera->Render();
    EXPECT_EQ(target.Surface().At(5, 5), Color32(0, 0, 255, 0));
}

TEST_F(GraphicsTest, ScreenCaptureAtTheEndOfTheFrame) {
    Device().screenWidth = 40;
    Device().screenHeight = 20;
    MainCamera(Color(1, 0, 0, 0));
    Camera* right = GameObject::Create("Right")->AddComponent<Camera>();
    right->depth = 1;
    // The rectangle is a fraction of the screen: on 40 pixels it covers columns 20 to 39, so x = 5
    // shows the main camera and x = 25 this one.
    right->rect = Rect(0.5f, 0, 0.5f, 1);
    right->backgroundColor = Color::Green();
    Camera* ui = GameObject::Create("UICamera")->AddComponent<Camera>();
    ui->depth = 2;
    ui->clearFlags = CameraClearFlags::Depth;  // draws nothing over the others

    struct Shooter : Component {
        Texture2D* shot = nullptr;
        Routine Shoot() {
            // Waits until the cameras have drawn; the shot must show this frame's picture.
            co_await EndOfFrame{};
            shot = ScreenCapture::CaptureScreenshotAsTexture();
        }
    };
    Shooter* s = GameObject::Create("Shooter")->AddComponent<Shooter>();
    size_t loose = LooseAssetCount();
    s->StartRoutine(s->Shoot());
    player.RunFrames(1, kDt);
    ASSERT_NE(s->shot, nullptr);
    EXPECT_EQ(s->shot->Width(), 40);
    EXPECT_EQ(s->shot->Height(), 20);
    EXPECT_EQ(s->shot->GetPixel(5, 5), Color32(255, 0, 0, 255));
    EXPECT_EQ(s->shot->GetPixel(25, 5), Color32(0, 255, 0, 255));
    EXPECT_EQ(LooseAssetCount(), loose + 1);
    // The argument multiplies both sides, so pixel (51, 3) of the 80 pixel wide shot comes from
    // (25, 1), in the right camera's half.
    Texture2D* big = ScreenCapture::CaptureScreenshotAsTexture(2);
    EXPECT_EQ(big->Width(), 80);
    EXPECT_EQ(big->GetPixel(51, 3), Color32(0, 255, 0, 255));
    // Each shot counts as a loose asset until it is destroyed, so the count returns to its start
    // only after both calls.
    DestroyImmediate(big);
    DestroyImmediate(s->shot);
    EXPECT_EQ(LooseAssetCount(), loose);
    EXPECT_THROW(ScreenCapture::CaptureScreenshotAsTexture(0), ArgumentError);
}

TEST_F(GraphicsTest, PicturesGoToTheGalleryOnlyWithPermission) {
    auto picture = Pattern(3, 2);
    EXPECT_EQ(Gallery::Permission(), GalleryPermission::Granted);
    // The placeholder in the name becomes a running number, so saving twice under one name gives
    // two files.
    EXPECT_EQ(Gallery::SavePicture(*picture, "q5vv", "screenshot{0}.png"), GalleryPermission::Granted);
    EXPECT_EQ(Gallery::SavePicture(*picture, "q5vv", "screenshot{0}.png"), GalleryPermission::Granted);
    ASSERT_EQ(Gallery::SavedPictures().size(), 2u);
    std::string folderPath = files::Combine(Device().persistentDataPath, "Gallery/q5vv");
    EXPECT_EQ(Gallery::SavedPictures()[0].path, folderPath + "/screenshot1.png");
    EXPECT_EQ(Gallery::SavedPictures()[1].path, folderPath + "/screenshot2.png");
    int w = 0, h = 0;
    std::vector<uint8_t> rgba = DecodePng(files::ReadAllBytes(Gallery::SavedPictures()[0].path), w, h);
    // Fatal checks, because the comparison below reads eight bytes and DecodePng may have returned
    // none.
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 2);
    // The file's first row is the picture's top row (y = 1).
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 8),
              (std::vector<uint8_t>{0, 10, 7, 200, 10, 10, 7, 200}));

    // The numeric values are checked as well as the names: Denied is 0 and NotAsked is 2.
    for (auto [answer, value] : {std::pair{GalleryPermission::Denied, 0}, {GalleryPermission::NotAsked, 2}}) {
        Gallery::Permission(answer);
        EXPECT_EQ(static_cast<int>(Gallery::SavePicture(*picture, "q5vv", "other{0}.png")), value);
    }
    EXPECT_FALSE(files::FileExists(folderPath + "/other1.png"));
    EXPECT_EQ(Gallery::SavedPictures().size(), 2u);
    // The permission is still NotAsked here, so the throw shows that album and file names are
    // checked even when nothing may be saved.
    EXPECT_THROW(Gallery::SavePicture(*picture, "../out", "a.png"), ArgumentError);
    EXPECT_THROW(Gallery::SavePicture(*picture, "q5vv", "../a{0}.png"), ArgumentError);
    EXPECT_THROW(Texture2D().EncodeToPNG(), ArgumentError);
}

TEST_F(GraphicsTest, NativePopupsAreAnsweredInButtonOrder) {
    std::vector<std::string> pressed;
    NativePopup::Show(
        "Share", "Open WeChat?",
        {{"取消", [&] { pressed.push_back("cancel"); }}, {"分享", [&] { pressed.push_back("share"); }}});
    auto current = NativePopup::Current();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->buttons, (std::vector<std::string>{"取消", "分享"}));
    // An unknown label changes nothing; the popup stays open for the next answer.
    EXPECT_FALSE(NativePopup::Answer("OK"));
    EXPECT_TRUE(NativePopup::Answer("分享"));
    EXPECT_EQ(pressed, (std::vector<std::string>{"share"}));
    EXPECT_FALSE(NativePopup::Current());
    // The history keeps the button's index, here 1 for the second button; a dismissed popup gets
    // -1, which cannot be an index.
    EXPECT_EQ(NativePopup::History()[0].answer, 1);
    EXPECT_FALSE(NativePopup::Answer("分享"));

    // A button may come without a callback.
    NativePopup::Show("No permission", "Allow the gallery", {{"确定", nullptr}});
    EXPECT_TRUE(NativePopup::Dismiss());
    EXPECT_EQ(NativePopup::History().back().answer, -1);
    EXPECT_FALSE(NativePopup::Dismiss());
}

TEST_F(GraphicsTest, RenderersCopyTheSharedMaterialOnFirstRead) {
    Material shared;
    shared.Name("Body");
    shared.SetFloat("_LightValue", 0.5f);
    GameObject* model = GameObject::Create("Model");
    auto* r = model->AddComponent<MeshRenderer>();
    r->SharedMaterial(&shared);
    r->sortingLayerName = "Effects";
    r->sortingOrder = 3;
    size_t loose = LooseAssetCount();
    // The first read makes a copy with its own name and the same values; later reads return that
    // copy, so changing it leaves the shared material alone.
    Material* own = r->GetMaterial();
    EXPECT_NE(own, &shared);
    EXPECT_EQ(own->Name(), "Body (Instance)");
    EXPECT_FLOAT_EQ(own->GetFloat("_LightValue"), 0.5f);
    EXPECT_EQ(r->GetMaterial(), own);
    EXPECT_EQ(LooseAssetCount(), loose + 1);

    Material highlight;
    r->SetMaterial(&highlight);
    EXPECT_EQ(r->GetMaterial(), &highlight);
    // Handing the copy back makes it the renderer's current material again before the model is
    // destroyed.
    r->SetMaterial(own);
    EXPECT_EQ(r->GetMaterial(), own);

    auto* skinned = GameObject::Create("Cloth")->AddComponent<SkinnedMeshRenderer>();
    skinned->bones = {&model->GetTransform()};
    EXPECT_EQ(skinned->bones[0].get(), &model->GetTransform());
    // Takes the renderer's material copy with it, which brings the loose count back, and empties
    // the bone handle of the other object instead of leaving it dangling.
    DestroyImmediate(model);
    EXPECT_EQ(LooseAssetCount(), loose);
    EXPECT_FALSE(skinned->bones[0]);
}

TEST_F(GraphicsTest, GraphicsAndQualityFactsAreData) {
    EXPECT_EQ(GraphicsDevice().deviceName, "Headless");
    EXPECT_TRUE(GraphicsDevice().SupportsRenderTextureFormat(RenderTextureFormat::R8));
    GraphicsDevice().renderTextureFormats = {RenderTextureFormat::ARGB32};
    EXPECT_FALSE(GraphicsDevice().SupportsRenderTextureFormat(RenderTextureFormat::R8));
    QualitySettings& q = Quality();
    EXPECT_EQ(q.CurrentName(), "High");
    // Level 3 is already the current one, so this does not count as a change.
    q.SetQualityLevel(3, false);
    EXPECT_EQ(q.levelChanges, 0);
    q.SetQualityLevel(0, false);
    EXPECT_EQ(q.CurrentName(), "Very Low");
    EXPECT_FALSE(q.lastApplyExpensiveChanges);
    // A level beyond the last is clamped, here to 5.
    q.SetQualityLevel(99);
    EXPECT_EQ(q.level, 5);
    // Restores both the quality level and the format list, which SetUp relies on between tests.
    ResetGraphics();
    EXPECT_EQ(Quality().level, 3);
    EXPECT_TRUE(GraphicsDevice().SupportsRenderTextureFormat(RenderTextureFormat::R8));
}

}  // namespace
