// The text metric (the typeface's, and the fixed one without the font file), rich-text markup, the text
// generator and the mesh hooks of text labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestHelpers.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/ui/GlyphCache.h"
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

// The typeface's metric: linear in the font size (unhinted), each character its own advance, the Chinese
// characters a whole em, markup, breaks and the zero-width space nothing.
TEST(UiText, TheTypefaceGivesTheMetric) {
    ASSERT_TRUE(GlyphCache::Instance().Available()) << "the font file " << GlyphCache::kDefaultPath;
    auto width = [](const char* text, bool rich = true, int size = 20) {
        TextGenerationSettings s = Settings({}, size);
        s.richText = rich;
        return TextGenerator::GetPreferredWidth(text, s);
    };
    TextGenerationSettings st = Settings({}, 20);
    EXPECT_FLOAT_EQ(st.LineHeight(), 20.0f * 2401 / 2048);  // the font's line gap included
    EXPECT_FLOAT_EQ(st.Ascent(), 20.0f * 1918 / 2048);
    st.lineSpacing = 2;
    EXPECT_FLOAT_EQ(st.LineHeight(), 40.0f * 2401 / 2048);
    EXPECT_FLOAT_EQ(width("hello"), 44.375f);  // (1206 + 1096 + 2 x 530 + 1182) / 2048 em
    EXPECT_FLOAT_EQ(width("hello", true, 40), 2 * width("hello"));
    EXPECT_FLOAT_EQ(width("\xe4\xbd\xa0\xe5\xa5\xbd"), 40);  // two characters of one em, not six bytes
    EXPECT_LT(width("iiii"), width("WWWW"));
    EXPECT_FLOAT_EQ(st.Advance('\t'), 0);  // control characters draw and advance nothing

    struct Case {
        const char* text;
        bool rich;
        const char* sameAs;  // plain text of the same width
    } cases[] = {
        {"<color=#ff0000>ab</color>", true, "ab"},  // markup advances nothing
        {"<b>abc", true, "<b>abc"},                 // an unclosed tag is shown as written
        {"ab\ncdef", true, "cdef"},                 // the widest line
        {"a\xe2\x80\x8b"
         "b",
         true, "ab"},  // the zero-width space
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(width(c.text, c.rich), width(c.sameAs, false)) << c.text;
    EXPECT_GT(width("<color=#ff0000>ab</color>", false), width("ab"));  // without rich text it is plain text
}

// Glyphs: drawn where a character has ink, empty for spaces and sizes out of range, one raster per whole
// pixel size, and a cache that stays bounded however many sizes a scaled text passes through.
TEST(UiText, GlyphsAreRasterisedPerWholePixelSizeInABoundedCache) {
    GlyphCache& glyphs = GlyphCache::Instance();
    ASSERT_TRUE(glyphs.Available());
    const GlyphCache::Glyph& han = glyphs.Get(U'\u4f60', 20);
    EXPECT_GT(han.width, 10);
    EXPECT_GT(han.height, 10);
    EXPECT_LE(han.top, 20);
    EXPECT_EQ(han.coverage.size(), static_cast<size_t>(han.width) * han.height);
    const GlyphCache::Glyph& low = glyphs.Get('g', 20);
    EXPECT_LT(low.top - low.height, 0) << "a descender reaches below the baseline";
    struct Empty {
        char32_t code;
        float pixels;
    } empties[] = {{' ', 20}, {'a', 0.5f}, {'a', GlyphCache::kMaxPixels + 1}, {'\n', 20}, {'a', NAN}};
    for (const Empty& e : empties)
        EXPECT_TRUE(glyphs.Get(e.code, e.pixels).coverage.empty())
            << static_cast<int>(e.code) << " " << e.pixels;
    EXPECT_EQ(&glyphs.Get('a', 20.2f), &glyphs.Get('a', 19.8f)) << "one raster for the whole size 20";
    // 20 sizes of 500 Chinese characters: more glyphs than the cache keeps.
    for (int size = 1; size <= 20; ++size)
        for (char32_t c = 0x4E00; c < 0x4E00 + 500; ++c)
            glyphs.Get(c, static_cast<float>(size));
    EXPECT_LE(glyphs.CachedGlyphs(), GlyphCache::kMaxGlyphs);
    EXPECT_FALSE(glyphs.Get(U'\u4f60', 20).coverage.empty())
        << "rasterised again after the cache started over";
}

// Without the font file there is one error line naming the file and its package, and the font assets' fixed
// metric stands: tests elsewhere that measure with FixedMetric rely on these numbers.
TEST(UiText, WithoutTheFontFileTheFixedMetricStands) {
    std::vector<std::string> errors;
    auto token = log::Subscribe([&](const std::string& m, const std::string&, log::Type type) {
        if (type == log::Type::Error) errors.push_back(m);
    });
    uitest::FixedMetric fixed;
    log::Unsubscribe(token);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/nonexistent/fonts/none.ttc"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(std::string(GlyphCache::kPackage)), std::string::npos) << errors[0];
    EXPECT_FALSE(GlyphCache::Instance().Available());
    EXPECT_TRUE(GlyphCache::Instance().Get('a', 20).coverage.empty());

    TextGenerationSettings st = Settings({}, 20);
    EXPECT_FLOAT_EQ(st.Advance('a'), 10);
    EXPECT_FLOAT_EQ(st.LineHeight(), 24);
    Font font;
    font.advance = 0.6f;
    font.lineHeight = 1.5f;
    st.font = &font;
    st.lineSpacing = 2;
    EXPECT_FLOAT_EQ(st.Advance('a'), 12);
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
    TextGenerationSettings plain = Settings({}, 20);
    plain.richText = false;
    EXPECT_FLOAT_EQ(TextGenerator::GetPreferredWidth(escaped, Settings({}, 20)),
                    TextGenerator::GetPreferredWidth(outside, plain));
}

TEST(UiText, GeneratorGivesFourVerticesPerCharacterAndWraps) {
    uitest::FixedMetric fixed;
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

// With the typeface each character takes its own width: a line holds as many as fit, Chinese text (no
// spaces) breaks between any two characters, and the glyphs to draw sit on their line's baseline in their
// markup's colour, without the markup and the spaces.
TEST(UiText, GeneratorWrapsByEachCharactersWidthAndPlacesTheGlyphs) {
    ASSERT_TRUE(GlyphCache::Instance().Available());
    TextGenerator gen;
    const TextGenerationSettings st = Settings({50, 200}, 20);
    struct Case {
        const char* text;
        std::vector<int> lineStarts;
    } cases[] = {
        {"\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xbd\xa0", {0, 2, 4}},  // 20 each: two a line
        {"iiiiii", {0}},                                                              // 6 x 5.2
        {"WWWWWW", {0, 2, 4}},                                                        // 17.7 each
        {"iiii WWWW", {0, 5, 7}},  // the space stays on the first line, the W wrap inside the word
    };
    for (const Case& c : cases) {
        gen.Populate(c.text, st);
        std::vector<int> starts;
        for (const UILineInfo& l : gen.Lines())
            starts.push_back(l.startCharIdx);
        EXPECT_EQ(starts, c.lineStarts) << c.text;
    }

    gen.Populate("a <color=#ff0000>b</color>\nc", Settings({100, 200}, 20));
    const std::vector<PlacedGlyph>& glyphs = gen.Glyphs();
    ASSERT_EQ(glyphs.size(), 3u);
    const float baseline = 200 - st.Ascent();
    EXPECT_EQ(glyphs[0].code, U'a');
    EXPECT_EQ(glyphs[0].pen, Vec2(0, baseline));
    EXPECT_EQ(glyphs[0].color, Color32(255, 255, 255, 255));
    EXPECT_EQ(glyphs[1].code, U'b');
    EXPECT_FLOAT_EQ(glyphs[1].pen.x, st.Advance('a') + st.Advance(' '));
    EXPECT_EQ(glyphs[1].color, Color32(255, 0, 0, 255));
    EXPECT_EQ(glyphs[2].code, U'c');
    EXPECT_FLOAT_EQ(glyphs[2].pen.x, 0);
    EXPECT_FLOAT_EQ(glyphs[2].pen.y, baseline - st.LineHeight());
}

TEST(UiText, LongTextsStayCheap) {
    std::string big(50000, 'x');
    for (size_t i = 7; i < big.size(); i += 8)
        big[i] = ' ';
    TextGenerator gen;
    gen.Populate(big, Settings({300, 1e9f}));
    EXPECT_EQ(gen.VertexCount(), static_cast<int>(4 * big.size()));
    // Words of seven x and a space (7 x 5 + 2.6 wide at size 10), eight to a line of 300 (the eighth space
    // ends its line).
    EXPECT_EQ(gen.LineCount(), 782);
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
    // Preferred height wraps at the current width: "hi hi hi" at size 20 is 61.25 wide (h 1206, i 530, the
    // space 532 of 2048 to the em), two lines in 50.
    text->SetText("hi hi hi");
    RectTransform::Of(*label)->SizeDelta({50, 30});
    EXPECT_FLOAT_EQ(text->PreferredHeight(), 2 * 20.0f * 2401 / 2048);
    EXPECT_FLOAT_EQ(text->PreferredWidth(), 61.25f);
}

}  // namespace
