#pragma once
// Text labels, the text generator and rich-text markup. The metric is the UI typeface's (GlyphCache: each
// character's own advance, the font's line height times lineSpacing, both scaled by the font size; see
// docs/engine.md, "Text metrics"); without the font file it is the font asset's fixed metric (font.advance x
// size per character, 0.5 x size without a font; lines font.lineHeight x size x lineSpacing, 1.2 x size
// without a font). Rich-text tags, line breaks and the zero-width space advance nothing.
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Ui.h"

namespace engine::ui {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextGenerationSettings {
    const Font* font = nullptr;
    Color color = Color::White();
    int fontSize = 0;
    float lineSpacing = 1;
    bool richText = false;
    float scaleFactor = 1;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    // The rectangle the text is laid out in, and the fraction of it at the origin.
    Vec2 generationExtents;
    Vec2 pivot;

    float Advance(char32_t code) const;  // of one character
    float LineHeight() const;            // of one line
    float Ascent() const;                // from a line's top down to its baseline
};

struct UICharInfo {
    Vec2 cursorPos;  // top left of the character's cell
    float charWidth = 0;
};

// A character to draw: its code point, the pen on its line's baseline, its colour (markup and alpha applied).
struct PlacedGlyph {
    char32_t code = 0;
    Vec2 pen;
    Color32 color;
};

struct UILineInfo {
    int startCharIdx = 0;
    float height = 0;
    float topY = 0;
};

// Lays out a text: four vertices for every character of the input (tags included, as empty quads at the pen
// position; line breaks likewise), in input order, for the lines that fit; lines wrap at the extents' width
// (at the last space, or inside a word longer than the line) and, when truncating, stop at its height.
class TextGenerator {
public:
    bool Populate(std::string_view text, const TextGenerationSettings& settings);
    const std::vector<UIVertex>& Verts() const { return m_verts; }
    int VertexCount() const { return static_cast<int>(m_verts.size()); }
    const std::vector<UICharInfo>& Characters() const { return m_chars; }
    const std::vector<UILineInfo>& Lines() const { return m_lines; }
    // The characters of the lines that fit that have something to draw (not markup, spaces or breaks).
    const std::vector<PlacedGlyph>& Glyphs() const { return m_glyphs; }
    int CharacterCount() const { return static_cast<int>(m_chars.size()); }
    int CharacterCountVisible() const { return m_visible; }
    int LineCount() const { return static_cast<int>(m_lines.size()); }
    Rect RectExtents() const { return m_extents; }

    // Widest line without wrapping, and the height of all lines wrapped at the extents' width.
    static float GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings);
    static float GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings);

private:
    std::vector<UIVertex> m_verts;
    std::vector<UICharInfo> m_chars;
    std::vector<UILineInfo> m_lines;
    std::vector<PlacedGlyph> m_glyphs;
    int m_visible = 0;
    Rect m_extents;
};

namespace richtext {
// Makes outside text safe to show in a rich-text label: a zero-width space follows every "<", so no markup
// can start there; the text looks and measures the same.
std::string Escape(std::string_view text);
// The text without its markup (what a rich-text label shows).
std::string Strip(std::string_view text);
}  // namespace richtext

class Text : public Graphic, public ILayoutElement {
public:
    Ref<Font> font;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1;
    bool supportRichText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

    // ("Text" is the class's own name, so the property is GetText / SetText.) Setting marks the mesh and the
    // layout for rebuild through the overridable hooks.
    const std::string& GetText() const { return m_text; }
    void SetText(std::string text);
    // What the label shows: the text without its markup when rich text is on.
    std::string ShownText() const;

    // The layout sizes: the widest line without wrapping, and the height of the lines wrapped at the current
    // width of the rectangle.
    float PreferredWidth() const override;
    float PreferredHeight() const override;
    float MinWidth() const override { return 0; }
    float MinHeight() const override { return 0; }

    TextGenerationSettings GetGenerationSettings(Vec2 extents) const;
    // The generator of the last mesh build.
    const TextGenerator& CachedTextGenerator() const { return m_generator; }
    // Rebuilt when marked, or when the text's settings or rectangle changed since the last build.
    bool VerticesDirty() const override;

    void Reflect(FieldVisitor& v) override;

protected:
    // Lays the label's own text out into the mesh (PopulateText with the text).
    void OnPopulateMesh(VertexHelper& vh) override;
    // Lays `text` out with the label's settings and rectangle into the mesh and the cached generator (for a
    // derived label that shows a converted form of its text).
    void PopulateText(std::string_view text, VertexHelper& vh);

private:
    // What the mesh depends on besides the text, compared bit for bit (so a NaN equals itself): the renderer
    // asks every frame, so asking allocates nothing.
    struct Layout {
        float values[12] = {};
        int modes[3] = {};
        bool rich = false;
        bool operator==(const Layout& o) const;
    };
    Layout CurrentLayout() const;
    std::string m_text;
    TextGenerator m_generator;
    bool m_hasBuilt = false;
    std::string m_builtText;
    Layout m_builtLayout;
};

}  // namespace engine::ui
