// Hyperlink text: the conversion of the link markup (shown text, targets and the vertex ranges on the shown
// text, the url ranges moved through the textLink replacements), the mesh with its underlines and link boxes,
// and taps on links, through the UI layer and on local points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "presentation/components/HyperlinkText.h"
#include "presentation/tests/UiFixture.h"

using engine::GameObject;
using engine::Vec2;

namespace {

struct Link {
    std::string value;
    int start, end;
    bool operator==(const Link&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Link& l) {
    return os << l.value << " " << l.start << "-" << l.end;
}
std::vector<Link> LinksOf(const std::vector<HyperlinkText::HrefInfo>& infos) {
    std::vector<Link> out;
    for (const auto& i : infos)
        out.push_back({i.value, i.startIndex, i.endIndex});
    return out;
}

TEST(HyperlinkMarkup, ConvertsLinksAndPointsTheirRangesAtTheShownText) {
    struct Case {
        const char* markup;
        const char* shown;
        std::vector<Link> links;
    };
    const Case cases[] = {
        {"<textLink text=S>L</textLink> and <url>T</url>",
         "<color=#c46cdf>L</color> and <color=#c46cdf><i>T</i></color>",
         {{"T", 188, 191}, {"S", 60, 63}}},
        {"a<url>http://x</url>b", "a<color=#c46cdf><i>http://x</i></color>b", {{"http://x", 76, 107}}},
        {"<textLink text=S>a<url>T</url>b</textLink>",
         "<color=#c46cdf>a<color=#c46cdf><i>T</i></color>b</color>",
         {{"T", 136, 139}, {"S", 60, 191}}},
        {"<url>x\ny</url>", "<color=#c46cdf><i>x\ny</i></color>", {{"x\ny", 72, 83}}},
        {"<url>open and <textLink text=a b>L</textLink>",
         "<url>open and <textLink text=a b>L</textLink>",
         {}},
        {"plain text", "plain text", {}},
        {"<url>a</url><url>b</url>",
         "<color=#c46cdf><i>a</i></color><color=#c46cdf><i>b</i></color>",
         {{"a", 72, 75}, {"b", 196, 199}}},
        // Characters, not bytes: "é" and "中" are one character (four vertices) each.
        {"é<url>中</url>", "é<color=#c46cdf><i>中</i></color>", {{"中", 76, 79}}},
        // Two textLinks before a url move it by both replacements.
        {"<textLink text=AB>x</textLink><textLink text=C>y</textLink><url>T</url>",
         "<color=#c46cdf>x</color><color=#c46cdf>y</color><color=#c46cdf><i>T</i></color>",
         {{"T", 4 * 66, 4 * 66 + 3}, {"AB", 60, 63}, {"C", 4 * 39, 4 * 39 + 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        std::vector<HyperlinkText::HrefInfo> links;
        EXPECT_EQ(HyperlinkText::Convert(c.markup, links), c.shown);
        EXPECT_EQ(LinksOf(links), c.links);
    }
}

class HyperlinkTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice();
        player.Boot();
        es = uifixture::MakeEventSystem();
        GameObject* canvas = uifixture::MakeCanvas("Canvas");
        // 40 characters of 10 units a line (font size 20 without a font), two lines of 24.
        GameObject* o = uifixture::Box(canvas, "Label", {0, 0}, {400, 48});
        text = o->AddComponent<HyperlinkText>();
        text->fontSize = 20;
        text->onHrefClick->AddListener([this](std::string target) { clicked.push_back(target); });
    }
    void TearDown() override { engine::ResetDevice(); }

    // The mesh for `markup`; the number of vertices of the text itself in *textVerts.
    const engine::ui::VertexHelper& Build(const std::string& markup, int* textVerts = nullptr) {
        text->SetText(markup);
        const auto& mesh = text->Mesh();
        if (textVerts) *textVerts = text->CachedTextGenerator().VertexCount();
        return mesh;
    }
    Vec2 Centre(const engine::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

    engine::Player player;
    engine::ui::EventSystem* es = nullptr;
    HyperlinkText* text = nullptr;
    std::vector<std::string> clicked;
};

TEST_F(HyperlinkTextTest, TheTextKeepsItsMarkupAndTheMeshShowsTheLinksUnderlined) {
    int textVerts = 0;
    const auto& mesh = Build("ab <url>T</url> cd", &textVerts);
    EXPECT_EQ(text->GetText(), "ab <url>T</url> cd");
    std::string shown = "ab <color=#c46cdf><i>T</i></color> cd";
    EXPECT_EQ(textVerts, 4 * static_cast<int>(shown.size()));
    ASSERT_EQ(mesh.CurrentVertCount(), textVerts + 4);  // one underline quad
    ASSERT_EQ(text->hrefInfos.size(), 1u);
    const auto& link = text->hrefInfos[0];
    ASSERT_EQ(link.boxes.size(), 1u);
    const engine::Rect box = link.boxes[0];
    EXPECT_FLOAT_EQ(box.width, 20.0f * 1063 / 2048);  // the one character T, 1063/2048 em at size 20
    EXPECT_FLOAT_EQ(mesh.GetUIVertex(link.startIndex).position.x, box.x);

    // The underline runs along the box's bottom edge, 0.2 x font size high, in the link colour.
    const float h = 0.2f * 20;
    const Vec2 corners[4] = {
        {box.x, box.y}, {box.x + box.width, box.y}, {box.x + box.width, box.y + h}, {box.x, box.y + h}};
    for (int k = 0; k < 4; ++k) {
        engine::ui::UIVertex v = mesh.GetUIVertex(textVerts + k);
        EXPECT_FLOAT_EQ(v.position.x, corners[k].x) << k;
        EXPECT_FLOAT_EQ(v.position.y, corners[k].y) << k;
        EXPECT_EQ(v.color, (engine::Color32{196, 108, 223, 255})) << k;
    }

    EXPECT_TRUE(text->ClickAt(Centre(box)));
    EXPECT_FALSE(text->ClickAt({box.x + box.width, box.y}));  // the right edge is outside
    EXPECT_TRUE(text->ClickAt({box.x, box.y}));               // the left and bottom edges are inside
    EXPECT_EQ(clicked, (std::vector<std::string>{"T", "T"}));
}

TEST_F(HyperlinkTextTest, TextWithoutMarkupHasNoLinksAndNoUnderline) {
    int textVerts = 0;
    const auto& mesh = Build("no links here", &textVerts);
    EXPECT_TRUE(text->hrefInfos.empty());
    EXPECT_EQ(mesh.CurrentVertCount(), textVerts);
    EXPECT_EQ(textVerts, 4 * 13);
}

TEST_F(HyperlinkTextTest, TwoLinksOnALineAreHitSeparatelyAndATextLinkRaisesItsTarget) {
    Build("<textLink text=https://a.example/x>one</textLink> <url>two</url>");
    ASSERT_EQ(text->hrefInfos.size(), 2u);
    const auto& url = text->hrefInfos[0];
    const auto& textLink = text->hrefInfos[1];
    ASSERT_EQ(url.boxes.size(), 1u);
    ASSERT_EQ(textLink.boxes.size(), 1u);
    EXPECT_FLOAT_EQ(textLink.boxes[0].width, 20.0f * 3484 / 2048);  // "one", 3484/2048 em at size 20
    EXPECT_FLOAT_EQ(url.boxes[0].width, 20.0f * 3404 / 2048);       // "two"
    EXPECT_LT(textLink.boxes[0].x + textLink.boxes[0].width, url.boxes[0].x);
    EXPECT_TRUE(text->ClickAt(Centre(textLink.boxes[0])));
    EXPECT_TRUE(text->ClickAt(Centre(url.boxes[0])));
    EXPECT_FALSE(text->ClickAt({url.boxes[0].x - 5, url.boxes[0].y + 1}));  // the space between
    EXPECT_EQ(clicked, (std::vector<std::string>{"https://a.example/x", "two"}));
}

TEST_F(HyperlinkTextTest, AWrappedLinkIsClickableOnEveryLineAndUnderlinedOnItsFirst) {
    int textVerts = 0;
    // 35 characters before the link: its 10 characters wrap after the fifth.
    const auto& mesh = Build(std::string(35, 'x') + "<url>abcdefghij</url>", &textVerts);
    ASSERT_EQ(text->hrefInfos.size(), 1u);
    const auto& link = text->hrefInfos[0];
    ASSERT_EQ(link.boxes.size(), 2u);
    EXPECT_LT(link.boxes[1].y, link.boxes[0].y);  // the second line is below
    EXPECT_EQ(mesh.CurrentVertCount(), textVerts + 4);
    EXPECT_TRUE(text->ClickAt(Centre(link.boxes[0])));
    EXPECT_TRUE(text->ClickAt(Centre(link.boxes[1])));
    EXPECT_EQ(clicked.size(), 2u);
}

TEST_F(HyperlinkTextTest, ALinkCutOffByTheRectangleGetsNoBoxes) {
    int textVerts = 0;
    const auto& mesh = Build("one\ntwo\n<url>gone</url>", &textVerts);  // the third line is truncated
    ASSERT_EQ(text->hrefInfos.size(), 1u);
    EXPECT_GE(text->hrefInfos[0].startIndex, textVerts);
    EXPECT_TRUE(text->hrefInfos[0].boxes.empty());
    EXPECT_EQ(mesh.CurrentVertCount(), textVerts);
}

TEST_F(HyperlinkTextTest, ATapThroughTheUiLayerRaisesTheLinkAndAClearedEventRaisesNothing) {
    Build("<url>T</url>");
    ASSERT_EQ(text->hrefInfos.at(0).boxes.size(), 1u);
    // The label is centred on the screen: its local space is screen space moved by the screen's centre.
    Vec2 screen = uifixture::kCentre + Centre(text->hrefInfos[0].boxes[0]);
    es->ProcessPointer({-1, screen, true, false, {}, {}});
    es->ProcessPointer({-1, screen, false, true, {}, {}});
    EXPECT_EQ(clicked, (std::vector<std::string>{"T"}));

    text->onHrefClick = nullptr;
    es->ProcessPointer({-1, screen, true, false, {}, {}});
    es->ProcessPointer({-1, screen, false, true, {}, {}});
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(HyperlinkTextTest, MarkingTheMeshFollowsTheTextsLinks) {
    text->SetText("<url>a</url>");
    EXPECT_EQ(text->hrefInfos.size(), 1u);
    text->SetText("none");
    EXPECT_TRUE(text->hrefInfos.empty());
}

}  // namespace
