// The headless text metric, rich-text markup, the text generator and the mesh hooks of text labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestHelpers.h"
#include "engine/Player.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;

namespace {

TextGenerationSettings Settings(Vec2 extents, int size = 10) {
    TextGenerationSettings st;
    st.fontSize = size;
    st.generationExtents = extents;
    st.richText = true;
    return st;
}

// The metric is part of the contract: tests elsewhere (toast widths, fitters) rely on these numbers.
TEST(UiText, FixedMetricIsPinned) {
    TextGenerationSettings st = Settings({}, 20);
    EXPECT_FLOAT_EQ(st.Advance(), 10);
    EXPECT_FLOAT_EQ(st.LineHeight(), 24);
    Font font;
    font.advance = 0.6f;
    font.lineHeight = 1.5f;
    st.font = &font;
    st.lineSpacing = 2;
    EXPECT_FLOAT_EQ(st.Advance(), 12);
    EXPECT_FLOAT_EQ(st.LineHeight(), 60);

    struct Case {
        const char* text;
        bool rich;
        float width;
    } cases[] = {
        {"hello", true, 50},
        {"", true, 0},
        {"\xe4\xbd\xa0\xe5\xa5\xbd", true, 20},     // two characters, not six bytes
        {"<color=#ff0000>ab</color>", true, 20},    // markup advances nothing
        {"<color=#ff0000>ab</color>", false, 250},  // without rich text it is plain text
        {"<b>abc", true, 60},                       // an unclosed tag is shown as written
        {"ab\ncdef", true, 40},                     // the widest line
        {"a\xe2\x80\x8b"
         "b",
         true, 20},  // the zero-width space
    };
    for (const Case& c : cases) {
        TextGenerationSettings s = Settings({}, 20);
        s.richText = c.rich;
        EXPECT_FLOAT_EQ(TextGenerator::GetPreferredWidth(c.text, s), c.width) << c.text;
    }
}

TEST(UiText, MarkupIsStrippedAndOutsideTextIsEscaped) {
    EXPECT_EQ(richtext::Strip("<color=#c46cdf><i>link</i></color> and <b>bold</b>"), "link and bold");
    EXPECT_EQ(richtext::Strip("<size=30>big</size><quad>"), "big");
    EXPECT_EQ(richtext::Strip("a < b and <unknown>x</unknown>"), "a < b and <unknown>x</unknown>");
    EXPECT_EQ(richtext::Strip("<b>open"), "<b>open");
    EXPECT_EQ(richtext::Strip("<i>crossed<b></i></b>"), "crossed<b></b>");

    // A server text that tries to colour itself stays as it came.
    std::string outside = "<color=red>free gold</color>";
    std::string escaped = richtext::Escape(outside);
    EXPECT_NE(escaped, outside);
    std::string shown = richtext::Strip("<color=#888888>" + escaped + "</color>");
    std::string back;
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown.compare(i, 3, "\xe2\x80\x8b") == 0)
            i += 2;
        else
            back += shown[i];
    EXPECT_EQ(back, outside);
    // It measures as written: every visible character, the zero-width spaces nothing.
    EXPECT_FLOAT_EQ(TextGenerator::GetPreferredWidth(escaped, Settings({}, 20)), 10.0f * outside.size());
}

TEST(UiText, GeneratorGivesFourVerticesPerCharacterAndWraps) {
    TextGenerator gen;
    // 10 per character, lines 24 high; a line holds 5.
    TextGenerationSettings st = Settings({50, 100}, 20);
    gen.Populate("<b>ab</b> cdefgh", st);
    std::string text = "<b>ab</b> cdefgh";
    ASSERT_EQ(gen.VertexCount(), static_cast<int>(4 * text.size()));
    // "ab " on the first line (the space stays there), "cdefg" overflows into "cdefg"/"h".
    ASSERT_EQ(gen.LineCount(), 3);
    EXPECT_EQ(gen.Lines()[1].startCharIdx, 10);
    EXPECT_EQ(gen.Lines()[2].startCharIdx, 15);
    // A tag is an empty quad at the pen; "a" spans one advance from the left edge.
    const auto& v = gen.Verts();
    EXPECT_EQ(v[0].position, v[2].position);
    EXPECT_FLOAT_EQ(v[12].position.x, 0);
    EXPECT_FLOAT_EQ(v[13].position.x, 10);
    EXPECT_FLOAT_EQ(v[12].position.y, 100);
    EXPECT_FLOAT_EQ(v[14].position.y, 76);
    // The second line starts at the left again.
    EXPECT_FLOAT_EQ(v[40].position.x, 0);
    EXPECT_FLOAT_EQ(v[40].position.y, 76);

    // Truncation at the height: two lines fit, the third's characters have no vertices.
    st.generationExtents = {50, 48};
    gen.Populate(text, st);
    EXPECT_EQ(gen.LineCount(), 2);
    EXPECT_EQ(gen.VertexCount(), 4 * 15);
    EXPECT_EQ(gen.CharacterCountVisible(), 15);
    st.verticalOverflow = VerticalWrapMode::Overflow;
    gen.Populate(text, st);
    EXPECT_EQ(gen.VertexCount(), static_cast<int>(4 * text.size()));

    // Colour markup colours the vertices of its characters.
    gen.Populate("a<color=#ff0000>b</color>", Settings({100, 100}));
    EXPECT_EQ(gen.Verts()[0].color, (Color32{255, 255, 255, 255}));
    EXPECT_EQ(gen.Verts()[4 * 16].color, (Color32{255, 0, 0, 255}));

    // One glyph in the middle of a zero rectangle with pivot (0, 0), as the underline builder asks.
    TextGenerationSettings glyph;
    glyph.fontSize = 20;
    glyph.textAnchor = TextAnchor::MiddleCenter;
    glyph.verticalOverflow = VerticalWrapMode::Overflow;
    gen.Populate("_", glyph);
    ASSERT_EQ(gen.VertexCount(), 4);
    EXPECT_FLOAT_EQ(gen.Verts()[0].position.x, -5);
    EXPECT_FLOAT_EQ(gen.Verts()[1].position.x, 5);
    EXPECT_FLOAT_EQ(gen.Verts()[0].position.y, 12);
}

TEST(UiText, LongTextsStayCheap) {
    std::string big(50000, 'x');
    for (size_t i = 7; i < big.size(); i += 8)
        big[i] = ' ';
    TextGenerator gen;
    gen.Populate(big, Settings({300, 1e9f}));
    EXPECT_EQ(gen.VertexCount(), static_cast<int>(4 * big.size()));
    EXPECT_EQ(gen.LineCount(), 893);  // words of 8 characters (40 wide), 7 to a line of 300
}

// A label that changes its mesh, as the hyperlink label does.
class Underlined : public Text {
public:
    int dirtyMarks = 0;
    void SetVerticesDirty() override {
        Text::SetVerticesDirty();
        ++dirtyMarks;
    }

protected:
    void OnPopulateMesh(VertexHelper& vh) override {
        Text::OnPopulateMesh(vh);
        UIVertex v;
        v.color = {196, 108, 223, 255};
        vh.AddUIVertexQuad({v, v, v, v});
    }
};

TEST(UiText, LabelsRebuildTheirMeshThroughTheOverridableHooks) {
    Player player;
    player.Boot();
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    GameObject* label = uitest::Box(canvas, "Label", {0, 0}, {100, 30});
    auto* text = label->AddComponent<Underlined>();
    text->fontSize = 10;
    int marks = text->dirtyMarks;
    text->SetText("<b>hi</b>");
    EXPECT_EQ(text->dirtyMarks, marks + 1);
    text->SetText("<b>hi</b>");  // the same text marks nothing
    EXPECT_EQ(text->dirtyMarks, marks + 1);
    EXPECT_EQ(text->ShownText(), "hi");
    const VertexHelper& mesh = text->Mesh();
    EXPECT_EQ(mesh.CurrentVertCount(), 4 * 9 + 4);
    EXPECT_EQ(mesh.CurrentIndexCount(), 6 * 10);
    EXPECT_EQ(text->CachedTextGenerator().VertexCount(), 36);
    EXPECT_FALSE(text->VerticesDirty());
    // A settings change is seen without a mark.
    text->fontSize = 20;
    EXPECT_TRUE(text->VerticesDirty());
    // Preferred height wraps at the current width: "hi hi hi" at 10 per character in 50 is two lines.
    text->SetText("hi hi hi");
    RectTransform::Of(*label)->SizeDelta({50, 30});
    EXPECT_FLOAT_EQ(text->PreferredHeight(), 48);
    EXPECT_FLOAT_EQ(text->PreferredWidth(), 80);
}

}  // namespace
