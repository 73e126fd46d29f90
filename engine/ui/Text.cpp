/*
 * Lays text out into character cells, lines and vertex quads, and measures it for the layout
 * system. Text is decoded from UTF-8 to code points, ParseMarkup marks tags and colours per code
 * point, and BreakLines splits the result into ranges; Populate then places every character, while
 * the preferred-size functions stop at the line ranges. All these steps share one index, the code
 * point's position in the input, so tags are kept as zero-width entries instead of being removed.
 * Text gathers its fields into settings, runs the generator, and remembers what it built from so
 * it can tell when the mesh is stale.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/Fields.h"
#include "engine/text/Format.h"
#include "engine/text/Text.h"
#include "engine/ui/GlyphCache.h"

namespace engine::ui {

namespace {

constexpr char32_t kZeroWidthSpace = 0x200B;

// Malformed input never fails: a bad lead byte, a truncated sequence or a wrong continuation byte
// yields U+FFFD and skips one byte, so decoding picks up again at the next valid lead byte.
std::u32string Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length; a stray continuation byte gets 0 and is
        // rejected. E2 82 AC has length 3 and builds 2, then 130, then 8364, which is U+20AC.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len > 0 && i + static_cast<size_t>(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((c >> 6) != 2) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

// Counterpart of Decode, appending one to four bytes. U+200B takes the three-byte branch and
// becomes E2 80 8B.
void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Ignores case and leaves out untouched when the name is unknown. Note that green is half
// intensity, while lime is the full one.
bool NamedColor(std::string_view name, Color& out) {
    struct N {
        const char* name;
        Color c;
    };
    static const N names[] = {{"black", Color::Black()},  {"blue", Color::Blue()},
                              {"green", {0, 0.5f, 0, 1}}, {"grey", Color::Grey()},
                              {"gray", Color::Grey()},    {"orange", {1, 0.647f, 0, 1}},
                              {"red", Color::Red()},      {"white", Color::White()},
                              {"yellow", {1, 1, 0, 1}},   {"cyan", {0, 1, 1, 1}},
                              {"magenta", {1, 0, 1, 1}},  {"purple", {0.5f, 0, 0.5f, 1}},
                              {"lime", {0, 1, 0, 1}},     {"brown", {0.647f, 0.165f, 0.165f, 1}}};
    for (const N& n : names)
        if (text::EqualsIgnoreCase(n.name, name)) {
            out = n.c;
            return true;
        }
    return false;
}

// One markup tag found in the text.
struct Tag {
    size_t begin, end;  // [begin, end) in code points
    std::string name;
    std::string value;
    bool closing;
};

// Names outside this list stay visible as ordinary text. Of those listed, only color changes the
// output here; the others are merely hidden.
bool KnownTag(std::string_view name) {
    return name == "b" || name == "i" || name == "size" || name == "color" || name == "material" ||
           name == "quad";
}

// Reads a tag at s[i] == '<'; false when the text there is not a well-formed tag of a known name.
bool ReadTag(const std::u32string& s, size_t i, Tag& tag) {
    // The tag may be partly filled when this returns false, so use it only on success.
    size_t j = i + 1;
    tag.closing = j < s.size() && s[j] == '/';
    if (tag.closing) ++j;
    size_t nameStart = j;
    // The ASCII test must come first, because std::isalpha is undefined for values that do not fit
    // an unsigned char.
    while (j < s.size() && s[j] < 0x80 && std::isalpha(static_cast<int>(s[j])))
        ++j;
    if (j == nameStart) return false;
    tag.name.assign(s.begin() + static_cast<std::ptrdiff_t>(nameStart),
                    s.begin() + static_cast<std::ptrdiff_t>(j));
    for (char& c : tag.name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!KnownTag(tag.name)) return false;
    tag.value.clear();
    if (!tag.closing && j < s.size() && s[j] == '=') {
        ++j;
        // Stopping at '<' or a line break keeps an unfinished tag from swallowing the text after
        // it; the check for '>' below then rejects it.
        while (j < s.size() && s[j] != '>' && s[j] != '<' && s[j] != '\n')
            Encode(s[j++], tag.value);
        if (tag.value.empty()) return false;
    }
    // The '>' must follow the name or value directly, so "<b >" is not a tag, nor is a closing tag
    // with a value.
    if (j >= s.size() || s[j] != '>') return false;
    tag.begin = i;
    tag.end = j + 1;
    return true;
}

// Marks the code points that belong to markup, and gives each code point the colour the markup sets (or
// none). An opening tag counts only when its closing tag follows; a closing tag only when it closes the
// innermost open tag of its name; "quad" stands alone. Anything else is shown as written.
struct Markup {
    std::vector<bool> isTag;
    std::vector<int> colour;  // index into colours, -1 for the base colour
    std::vector<Color> colours;
};

Markup ParseMarkup(const std::u32string& s, bool rich) {
    Markup m;
    m.isTag.assign(s.size(), false);
    m.colour.assign(s.size(), -1);
    if (!rich) return m;
    std::vector<Tag> tags;
    for (size_t i = 0; i < s.size(); ++i) {
        Tag t;
        if (s[i] == '<' && ReadTag(s, i, t)) {
            tags.push_back(t);
            // Resumes after the tag; the loop's own increment supplies the last step. A '<' that
            // starts no tag advances by one, so "<<b>" still finds the second.
            i = t.end - 1;
        }
    }
    // Pair openings and closings with a stack; unmatched ones are plain text.
    std::vector<size_t> stack;
    std::vector<bool> used(tags.size(), false);
    std::vector<long> partner(tags.size(), -1);
    for (size_t k = 0; k < tags.size(); ++k) {
        const Tag& t = tags[k];
        if (t.name == "quad" && !t.closing) {
            used[k] = true;
            continue;
        }
        if (!t.closing) {
            stack.push_back(k);
            continue;
        }
        // Searches from the innermost opening outwards. In "<b><i>x</b>" the closing tag skips i
        // and matches b.
        for (size_t d = stack.size(); d-- > 0;) {
            if (tags[stack[d]].name == t.name) {
                used[k] = used[stack[d]] = true;
                partner[stack[d]] = static_cast<long>(k);
                // Also drops tags opened inside the matched one; they can no longer be closed and
                // stay visible, like <i> in that example.
                stack.resize(d);
                break;
            }
        }
    }
    for (size_t k = 0; k < tags.size(); ++k) {
        if (!used[k]) continue;
        for (size_t i = tags[k].begin; i < tags[k].end; ++i)
            m.isTag[i] = true;
        if (tags[k].name == "color" && !tags[k].closing && partner[k] >= 0) {
            Color c;
            // An unreadable colour leaves the text with the colour it had, but the pair of tags is
            // still hidden.
            if (!ParseHexColor(tags[k].value, c) && !NamedColor(tags[k].value, c)) continue;
            m.colours.push_back(c);
            int idx = static_cast<int>(m.colours.size()) - 1;
            size_t from = tags[k].end, to = tags[static_cast<size_t>(partner[k])].begin;
            // Tags come in text order, so an inner colour overwrites the outer one over its span.
            for (size_t i = from; i < to; ++i)
                m.colour[i] = idx;
        }
    }
    return m;
}

float AdvanceOf(char32_t c, bool tag, const TextGenerationSettings& st) {
    if (tag || c == '\n' || c == kZeroWidthSpace) return 0;
    return st.Advance(c);
}

struct LineRange {
    size_t begin, end;
    float width;
};

// The ranges are contiguous and together cover the whole text, with a break or space belonging to
// the line it ends. There is at least one line, even for empty text.
std::vector<LineRange> BreakLines(const std::u32string& s, const Markup& m, const TextGenerationSettings& st,
                                  bool wrap, float width) {
    std::vector<LineRange> lines;
    size_t start = 0;
    float x = 0;
    long lastSpace = -1;
    auto widthOf = [&](size_t a, size_t b) {
        float w = 0;
        for (size_t i = a; i < b; ++i)
            w += AdvanceOf(s[i], m.isTag[i], st);
        return w;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // The newline stays in the line it ends, so text ending in a newline gets one more, empty
        // line.
        if (c == '\n' && !m.isTag[i]) {
            lines.push_back({start, i + 1, x});
            start = i + 1;
            x = 0;
            lastSpace = -1;
            continue;
        }
        float adv = AdvanceOf(c, m.isTag[i], st);
        // The x > 0 test lets a line hold at least one character, even when the width is smaller
        // than that character. The small tolerance keeps rounding in the sum from wrapping text
        // that just fits.
        if (wrap && adv > 0 && x > 0 && x + adv > width + 1e-3f) {
            // A space that does not fit hangs at the end of its line and is left out of the width,
            // so the next line does not start with it.
            if (c == ' ') {
                lines.push_back({start, i + 1, x});
                start = i + 1;
                x = 0;
                lastSpace = -1;
                continue;
            }
            // Breaks after the last space and carries the started word over. With width 5 and
            // advance 1, "ab cdef" overflows at e: the first line is "ab " with width 3, and x
            // restarts at 2 for "cd" before e is added.
            if (lastSpace >= static_cast<long>(start)) {
                size_t cut = static_cast<size_t>(lastSpace) + 1;
                lines.push_back({start, cut, widthOf(start, cut)});
                start = cut;
                x = widthOf(start, i);
            } else {
                // No space to break at, so the word itself is split before this character.
                lines.push_back({start, i, x});
                start = i;
                x = 0;
            }
            lastSpace = -1;
        }
        // A space inside a tag is not a place to break.
        if (c == ' ' && !m.isTag[i]) lastSpace = static_cast<long>(i);
        x += adv;
    }
    lines.push_back({start, s.size(), x});
    return lines;
}

}  // namespace

// ---------------------------------------------------------------- settings and generator

float TextGenerationSettings::Advance(char32_t code) const {
    GlyphCache& glyphs = GlyphCache::Instance();
    if (glyphs.Available()) return glyphs.Advance(code) * static_cast<float>(fontSize);
    return (font ? font->advance : 0.5f) * static_cast<float>(fontSize);
}

float TextGenerationSettings::LineHeight() const {
    GlyphCache& glyphs = GlyphCache::Instance();
    const float unit = glyphs.Available() ? glyphs.LineHeight() : font ? font->lineHeight : 1.2f;
    return unit * static_cast<float>(fontSize) * lineSpacing;
}

float TextGenerationSettings::Ascent() const {
    GlyphCache& glyphs = GlyphCache::Instance();
    // Not scaled by lineSpacing, so wider spacing adds room below the baseline. Without the glyph
    // cache it is 0, which puts the pen at the line's top.
    return glyphs.Available() ? glyphs.Ascent() * static_cast<float>(fontSize) : 0;
}

bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& st) {
    m_verts.clear();
    m_chars.clear();
    m_lines.clear();
    m_glyphs.clear();
    m_visible = 0;
    std::u32string s = Decode(text);
    Markup mk = ParseMarkup(s, st.richText);
    const float lh = st.LineHeight(), ascent = st.Ascent();
    Vec2 ext = st.generationExtents;
    // The origin is the pivot: extents 200 by 50 with pivot (0.5, 0.5) give a rectangle from
    // (-100, -25) to (100, 25).
    Rect rect{-st.pivot.x * ext.x, -st.pivot.y * ext.y, ext.x, ext.y};
    m_extents = rect;
    bool wrap = st.horizontalOverflow == HorizontalWrapMode::Wrap;
    std::vector<LineRange> lines = BreakLines(s, mk, st, wrap, ext.x);
    size_t shown = lines.size();
    if (st.verticalOverflow == VerticalWrapMode::Truncate) {
        // Only whole lines count: height 50 with lines of 16.8 fits 2. A line height of zero or
        // less would make the division meaningless, so nothing is cut then.
        size_t fit = lh > 0 ? static_cast<size_t>((ext.y + 1e-3f) / lh) : lines.size();
        shown = std::min(shown, fit);
    }
    float total = static_cast<float>(shown) * lh;
    // The slack is what the shown lines leave over, so truncated text is aligned by what remains
    // visible. A factor of 0 starts at the top edge, 0.5 centres and 1 rests on the bottom.
    float top = rect.yMax() - (ext.y - total) * AnchorFromTop(st.textAnchor);
    Color32 base(st.color);
    // Sized for the whole input and filled for cut lines too, so a character's index here equals
    // its code point index.
    m_chars.resize(s.size());
    for (size_t l = 0; l < lines.size(); ++l) {
        const LineRange& line = lines[l];
        float lineTop = top - static_cast<float>(l) * lh;
        float x = rect.xMin() + (ext.x - line.width) * AnchorAlongX(st.textAnchor);
        m_lines.push_back({static_cast<int>(line.begin), lh, lineTop});
        for (size_t i = line.begin; i < line.end; ++i) {
            float adv = AdvanceOf(s[i], mk.isTag[i], st);
            m_chars[i] = {{x, lineTop}, adv};
            if (l < shown) {
                Color32 c = mk.colour[i] >= 0 ? Color32(mk.colours[static_cast<size_t>(mk.colour[i])]) : base;
                c.a = static_cast<uint8_t>(c.a * base.a / 255);
                float bottom = lineTop - lh;
                // The pen sits on the baseline, while the cell and quad start at the line's top.
                if (adv > 0 && s[i] != ' ') m_glyphs.push_back({s[i], {x, lineTop - ascent}, c});
                if (adv > 0) {
                    m_verts.push_back({{x, lineTop, 0}, c, {0, 1}});
                    m_verts.push_back({{x + adv, lineTop, 0}, c, {1, 1}});
                    m_verts.push_back({{x + adv, bottom, 0}, c, {1, 0}});
                    m_verts.push_back({{x, bottom, 0}, c, {0, 0}});
                } else {
                    // Zero-width characters still get four vertices, collapsed to a point, so
                    // character i keeps its quad at vertex 4 * i.
                    for (int k = 0; k < 4; ++k)
                        m_verts.push_back({{x, bottom, 0}, c, {0, 0}});
                }
                // Counts every code point of the shown lines, tags and breaks included, so it is a
                // quarter of the vertex count.
                ++m_visible;
            }
            x += adv;
        }
    }
    if (shown < lines.size()) m_lines.resize(shown);
    return true;
}

float TextGenerator::GetPreferredWidth(std::string_view text, const TextGenerationSettings& st) {
    std::u32string s = Decode(text);
    Markup mk = ParseMarkup(s, st.richText);
    float best = 0;
    // With wrapping off the width argument is ignored, so only newlines split the text.
    for (const LineRange& l : BreakLines(s, mk, st, false, 0))
        best = std::max(best, l.width);
    return best;
}

float TextGenerator::GetPreferredHeight(std::string_view text, const TextGenerationSettings& st) {
    // BreakLines would report one line for empty text, so this case is handled apart. Text made
    // only of tags is not empty and measures one line high.
    if (text.empty()) return 0;
    std::u32string s = Decode(text);
    Markup mk = ParseMarkup(s, st.richText);
    bool wrap = st.horizontalOverflow == HorizontalWrapMode::Wrap;
    size_t lines = BreakLines(s, mk, st, wrap, st.generationExtents.x).size();
    return static_cast<float>(lines) * st.LineHeight();
}

// ---------------------------------------------------------------- rich text

std::string richtext::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out.push_back(c);
        // ReadTag needs a letter or '/' right after '<' and finds the zero-width space instead.
        // Going byte by byte is fine, since '<' never occurs inside a multi-byte UTF-8 sequence.
        if (c == '<') Encode(kZeroWidthSpace, out);
    }
    return out;
}

// Uses the same parser as the layout, so unmatched tags are kept here just as they are drawn.
// Malformed UTF-8 comes out as U+FFFD.
std::string richtext::Strip(std::string_view text) {
    std::u32string s = Decode(text);
    Markup mk = ParseMarkup(s, true);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
        if (!mk.isTag[i]) Encode(s[i], out);
    return out;
}

// ---------------------------------------------------------------- Text

void Text::SetText(std::string text) {
    if (text == m_text) return;
    m_text = std::move(text);
    SetVerticesDirty();
    SetLayoutDirty();
}

std::string Text::ShownText() const {
    return supportRichText ? richtext::Strip(m_text) : m_text;
}

// The font is passed as a plain pointer, so the settings do not keep it alive. Without a
// RectTransform the pivot keeps its default.
TextGenerationSettings Text::GetGenerationSettings(Vec2 extents) const {
    TextGenerationSettings st;
    st.font = font.get();
    st.color = color;
    st.fontSize = fontSize;
    st.lineSpacing = lineSpacing;
    st.richText = supportRichText;
    st.fontStyle = fontStyle;
    st.textAnchor = alignment;
    st.horizontalOverflow = horizontalOverflow;
    st.verticalOverflow = verticalOverflow;
    st.generationExtents = extents;
    if (RectTransform* rt = GetRectTransform()) st.pivot = rt->Pivot();
    return st;
}

float Text::PreferredWidth() const {
    TextGenerationSettings st = GetGenerationSettings({});
    return TextGenerator::GetPreferredWidth(m_text, st);
}

// Depends on the rectangle's current width, so the width has to be settled before the height is
// asked for.
float Text::PreferredHeight() const {
    RectTransform* rt = GetRectTransform();
    TextGenerationSettings st = GetGenerationSettings({rt ? rt->Size().x : 0, 0});
    return TextGenerator::GetPreferredHeight(m_text, st);
}

bool Text::Layout::operator==(const Layout& o) const {
    // Each array is compared alone because the struct may have padding after its bool, and padding
    // bytes are not reliable. Zero and negative zero differ here, which costs at most one extra
    // rebuild.
    return std::memcmp(values, o.values, sizeof values) == 0 &&
           std::memcmp(modes, o.modes, sizeof modes) == 0 && rich == o.rich;
}

// A new setting that affects the mesh must be added here, or changing it goes unnoticed: the
// public fields have no setters to mark the label dirty. A missing font is recorded as -1.
Text::Layout Text::CurrentLayout() const {
    RectTransform* rt = GetRectTransform();
    const Vec2 size = rt ? rt->Size() : Vec2{};
    const Vec2 pivot = rt ? rt->Pivot() : Vec2{};
    return {{size.x, size.y, pivot.x, pivot.y, static_cast<float>(fontSize), lineSpacing, color.r, color.g,
             color.b, color.a, font ? font->advance : -1.0f, font ? font->lineHeight : -1.0f},
            {static_cast<int>(alignment), static_cast<int>(horizontalOverflow),
             static_cast<int>(verticalOverflow)},
            supportRichText};
}

bool Text::VerticesDirty() const {
    // m_hasBuilt is needed because a label that has never been built could otherwise match the
    // default snapshot.
    return Graphic::VerticesDirty() || !m_hasBuilt || m_builtText != m_text ||
           !(CurrentLayout() == m_builtLayout);
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    PopulateText(m_text, vh);
}

void Text::PopulateText(std::string_view text, VertexHelper& vh) {
    m_hasBuilt = true;
    // Stores the label's own text, not the parameter, because VerticesDirty compares with m_text.
    // Storing a converted form would keep a derived label dirty after every build.
    m_builtText = m_text;
    m_builtLayout = CurrentLayout();
    RectTransform* rt = GetRectTransform();
    TextGenerationSettings st = GetGenerationSettings(rt ? rt->Size() : Vec2{});
    m_generator.Populate(text, st);
    const auto& v = m_generator.Verts();
    for (size_t i = 0; i + 3 < v.size(); i += 4)
        vh.AddUIVertexQuad({v[i], v[i + 1], v[i + 2], v[i + 3]});
}

void Text::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v.Field("text", m_text);
    v.Field("font", font);
    v.Field("fontSize", fontSize);
    v.Field("fontStyle", fontStyle);
    v.Field("lineSpacing", lineSpacing);
    v.Field("supportRichText", supportRichText);
    v.Field("alignment", alignment);
    v.Field("horizontalOverflow", horizontalOverflow);
    v.Field("verticalOverflow", verticalOverflow);
    // Reading writes m_text without SetText, so the rebuild has to be requested here.
    if (v.Reading()) SetAllDirty();
}

}  // namespace engine::ui
