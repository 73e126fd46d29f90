// The network resource link: link taps of the hyperlink text beside it open the web board while it is
// enabled, only for web addresses; and a picture downloaded onto an image.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "presentation/components/AcquireResourceByNet.h"
#include "presentation/components/HyperlinkText.h"
#include "presentation/tests/UiFixture.h"
#include "testkit/TempFolder.h"
#include "testkit/boot/PlatformServicesStandIn.h"

using boottest::PlatformServicesStandIn;
using engine::GameObject;
using VAvivozozo::AcquireResourceByNet;

namespace {

using Boards = std::vector<std::pair<std::string, bool>>;

// Holds a booted player and one label with a single link, plus a point inside that link. The tests
// decide themselves where to add the component, so the same tap can be tried with it beside the
// label, disabled, destroyed or on another object.
class AcquireResourceByNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice();
        player.Boot();
        // The list of opened boards is static and outlives a test, so it is emptied both here and
        // in TearDown. A board left from an earlier test would spoil the exact comparisons below.
        PlatformServicesStandIn::Boards().clear();
        GameObject* canvas = uifixture::MakeCanvas("Canvas");
        label = uifixture::Box(canvas, "Label", {0, 0}, {400, 48})->AddComponent<HyperlinkText>();
        label->fontSize = 20;
        label->SetText("see <url>https://example.com/a</url>");
        // The mesh is built before the link's boxes are read, since they come from the laid-out
        // text. Exactly one box is required, so that box 0 covers the whole link.
        label->Mesh();
        ASSERT_EQ(label->hrefInfos.at(0).boxes.size(), 1u);
        const engine::Rect box = label->hrefInfos[0].boxes[0];
        // One unit in from the box's corner, so the point lies inside the link and not on its
        // border.
        onLink = {box.x + 1, box.y + 1};
    }
    void TearDown() override {
        PlatformServicesStandIn::Boards().clear();
        engine::ResetDevice();
    }
    // True when the tap hit a link, whether or not a listener did anything. Tests that expect no
    // board still assert this, which rules out a tap that simply missed.
    bool Tap() { return label->ClickAt(onLink); }

    engine::Player player;
    HyperlinkText* label = nullptr;
    engine::Vec2 onLink;
};

TEST_F(AcquireResourceByNetTest, OpensTheLinksOfItsTextWhileEnabled) {
    auto* link = label->Owner().AddComponent<AcquireResourceByNet>();
    EXPECT_EQ(link->hlText(), label);
    std::vector<std::string> heard;
    label->onHrefClick->AddListener([&](std::string target) { heard.push_back(target); });

    // Each round must remove the listener before adding it again. If disabling left it in place,
    // the first enabling and the two rounds would add up to three listeners, and one tap would
    // open three boards.
    for (int i = 0; i < 2; ++i) {
        link->Enabled(false);
        link->Enabled(true);
    }
    ASSERT_TRUE(Tap());
    EXPECT_EQ(PlatformServicesStandIn::Boards(), (Boards{{"https://example.com/a", true}})) << "one listener";

    link->Enabled(false);
    ASSERT_TRUE(Tap());
    // The test's own listener sits on the same event and hears both taps, while the board list
    // still holds just the entry from the first.
    EXPECT_EQ(heard.size(), 2u) << "the text still raises its event";
    EXPECT_EQ(PlatformServicesStandIn::Boards().size(), 1u) << "disabled: nothing opened";

    // Gone with its object's component: the text's taps reach nothing of it.
    link->Enabled(true);
    // The component is enabled at this point, so the destruction itself has to take the listener
    // off; an earlier disable cannot have done it. DestroyImmediate acts at once, so no frame is
    // needed before the next tap.
    engine::DestroyImmediate(link);
    ASSERT_TRUE(Tap());
    EXPECT_EQ(PlatformServicesStandIn::Boards().size(), 1u);
}

TEST_F(AcquireResourceByNetTest, WithoutAHyperlinkTextEnablingDoesNothing) {
    // This object has no hyperlink text, while the label from SetUp still exists elsewhere. The
    // tap below hits that label's link and must not reach a component on another object.
    auto* link = GameObject::Create("Plain")->AddComponent<AcquireResourceByNet>();
    EXPECT_EQ(link->hlText(), nullptr);
    link->Enabled(false);
    link->Enabled(true);
    ASSERT_TRUE(Tap());
    EXPECT_TRUE(PlatformServicesStandIn::Boards().empty());
}

// Link texts may come from other players: only web addresses reach the board.
TEST_F(AcquireResourceByNetTest, OnlyWebAddressesOpen) {
    auto* link = label->Owner().AddComponent<AcquireResourceByNet>();
    const std::vector<std::pair<std::string, bool>> cases{
        {"http://example.com", true},
        {"HTTPS://Example.com/x?y=1", true},
        {"hTTp://a", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"market://details?id=x", false},
        {"intent://scan#Intent;end", false},
        {"", false},
        {" http://example.com", false},
        {"https:/example.com", false},
        {"http://", false},
        {"httpx://example.com", false},
    };
    for (const auto& [url, opens] : cases) {
        PlatformServicesStandIn::Boards().clear();
        engine::log::Capture log;
        // Called directly instead of through a tap, so the address check is shown to belong to
        // OpenURL itself. An accepted address is passed on exactly as written, capitals included.
        link->OpenURL(url);
        EXPECT_EQ(PlatformServicesStandIn::Boards(), (opens ? Boards{{url, true}} : Boards{})) << url;
        // A refusal leaves exactly one warning, also for the empty address.
        EXPECT_EQ(log.Messages(engine::log::Type::Warning).size(), opens ? 0u : 1u) << url;
    }
}

TEST_F(AcquireResourceByNetTest, ShowsADownloadedPicture) {
    testkit::TempFolder folder;
    // Writes a real PNG of the given size and returns its path. The texture serves only to produce
    // the bytes, so it is destroyed straight after.
    auto writePicture = [&](const std::string& name, int w, int h) {
        auto* t = engine::NewAsset<engine::Texture2D>(w, h);
        std::string path = folder.path() + "/" + name;
        engine::files::WriteAllBytes(path, t->EncodeToPNG());
        engine::DestroyImmediate(t);
        return path;
    };
    // The two pictures differ in both width and height, so the sprite's rectangle tells which one
    // is shown.
    const std::string wide = writePicture("wide.png", 6, 3);
    const std::string tall = writePicture("tall.png", 2, 5);
    const std::string notAPicture = folder.path() + "/notes.txt";
    engine::files::WriteAllText(notAPicture, "not a picture");

    auto* link = GameObject::Create("Link")->AddComponent<AcquireResourceByNet>();
    engine::ui::Image* image = uifixture::Img(uifixture::Box(nullptr, "Icon", {0, 0}, {10, 10}));
    // A plain file path stands in the place of a web address. The picture arrives over later
    // frames, so three are run before the log is returned, and the capture covers the request and
    // those frames alike.
    auto download = [&](const std::string& url) {
        engine::log::Capture log;
        link->SetSpriteByURL(url, image);
        player.RunFrames(3, 1.0 / 64);
        return log.Messages();
    };

    EXPECT_TRUE(download(wide).empty());
    engine::Ref<engine::Sprite> first = image->sprite;
    ASSERT_TRUE(first);
    ASSERT_NE(first->GetTexture(), nullptr);
    EXPECT_EQ(first->GetTexture()->Width(), 6);
    EXPECT_EQ(first->TextureRect(), (engine::Rect{0, 0, 6, 3}));
    EXPECT_EQ(first->Pivot(), (engine::Vec2{0.5f, 0.5f}));
    // These references do not keep their objects alive. They turn false once the object is
    // destroyed, which the end of the test relies on.
    engine::Ref<engine::Texture2D> firstTexture = first->GetTexture();

    // A failed download and a body that is no picture leave the image as it is, quietly.
    for (const std::string& url : {notAPicture, folder.path() + "/missing.png"}) {
        EXPECT_TRUE(download(url).empty()) << url;
        EXPECT_EQ(image->sprite.get(), first.get()) << url;
    }

    // A new picture replaces the one made before, which is destroyed with its texture.
    download(tall);
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->TextureRect(), (engine::Rect{0, 0, 2, 5}));
    EXPECT_FALSE(first);
    EXPECT_FALSE(firstTexture);
}

}  // namespace
