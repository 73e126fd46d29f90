#include "presentation/components/HyperlinkText.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/text/Regex.h"
#include "engine/ui/RectTransform.h"

namespace {

using engine::text::Regex;
using engine::text::RegexFlags;

// The patterns, compiled once per thread (the conversion keeps no state between calls otherwise).
const Regex& UrlPattern() {
    thread_local const Regex r("<url>(.*?)(</url>)", RegexFlags::DotAll);
    return r;
}
const Regex& TextLinkPattern() {
    thread_local const Regex r("<textLink text=([^>\\n\\s]+)>(.*?)</textLink>", RegexFlags::DotAll);
    return r;
}

// Characters as the text layer counts them (code points: every byte that does not continue a sequence).
int CodePoints(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The byte offset of a position given in UTF-16 code units, walking from (byte, unit) onwards.
size_t ByteAt(std::string_view s, size_t unit, size_t& fromByte, size_t& fromUnit) {
    while (fromUnit < unit && fromByte < s.size()) {
        auto c = static_cast<unsigned char>(s[fromByte]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        len = std::min(len, s.size() - fromByte);
        fromByte += len;
        fromUnit += len == 4 ? 2 : 1;
    }
    return fromByte;
}

// One pass: every match replaced by open + shown + close, a link per match. `onMatch` gets the match's place
// in the input (characters) and returns nothing; the links' indices refer to this pass's output.
struct Replacement {
    int start = 0, end = 0;            // the match in the pass's input, characters
    int labelStart = 0, labelEnd = 0;  // the shown part in the input
    int openChange = 0;                // the opening tag's change of length
    int wholeChange = 0;               // the whole match's change of length
};

template <class Shown>
std::string Pass(std::string_view in, const Regex& pattern, const char* open, const char* close,
                 std::vector<HyperlinkText::HrefInfo>& links, std::vector<Replacement>* replacements,
                 Shown shown) {
    std::string out;
    out.reserve(in.size() + 64);
    int outChars = 0;
    int inChars = 0;  // characters of `in` before `p`
    size_t p = 0, walkByte = 0, walkUnit = 0;
    const int openChars = CodePoints(open), closeChars = CodePoints(close);
    for (const engine::text::RegexMatch& m : pattern.FindAll(in)) {
        size_t mb = ByteAt(in, m.index, walkByte, walkUnit);
        std::string_view before = in.substr(p, mb - p);
        out += before;
        int beforeChars = CodePoints(before);
        outChars += beforeChars;
        inChars += beforeChars;
        const auto& [target, label] = shown(m);
        int labelChars = CodePoints(label);
        out += open;
        outChars += openChars;
        links.push_back({4 * outChars, 4 * (outChars + labelChars) - 1, target, {}});
        out += label;
        out += close;
        outChars += labelChars + closeChars;
        int matchChars = CodePoints(m.value);
        if (replacements) {
            Replacement r;
            r.start = inChars;
            r.end = inChars + matchChars;
            int openInChars = matchChars - labelChars - CodePoints("</textLink>");
            r.labelStart = inChars + openInChars;
            r.labelEnd = r.labelStart + labelChars;
            r.openChange = openChars - openInChars;
            r.wholeChange = openChars + labelChars + closeChars - matchChars;
            replacements->push_back(r);
        }
        inChars += matchChars;
        p = ByteAt(in, m.index + m.length, walkByte, walkUnit);
    }
    out += in.substr(p);
    return out;
}

// A character position of the intermediate text moved through the second pass's replacements.
int MapThrough(const std::vector<Replacement>& rs, int c) {
    int shift = 0;
    for (const Replacement& r : rs) {
        if (c >= r.end)
            shift += r.wholeChange;
        else if (c >= r.labelStart && c < r.labelEnd)
            shift += r.openChange;
    }
    return c + shift;
}

}  // namespace

void HrefClickEvent::AddLuaListener(lua::Function fn) {
    if (fn.Empty()) return;
    lua::Function call = fn;
    Token t = AddListener([call](std::string target) mutable { call.Call(target); });
    m_lua.emplace_back(std::move(fn), t);
}

bool HrefClickEvent::RemoveLuaListener(const lua::Function& fn) {
    for (auto it = m_lua.rbegin(); it != m_lua.rend(); ++it)
        if (it->first == fn) {
            RemoveListener(it->second);
            m_lua.erase(std::next(it).base());
            return true;
        }
    return false;
}

std::string HyperlinkText::Convert(std::string_view markup, std::vector<HrefInfo>& links) {
    links.clear();
    // Pass 1: url links.
    std::string intermediate = Pass(markup, UrlPattern(), "<color=#c46cdf><i>", "</i></color>", links,
                                    nullptr, [](const engine::text::RegexMatch& m) {
                                        return std::pair{m.groups[0].value, m.groups[0].value};
                                    });
    // Pass 2: textLink links, over the intermediate text.
    std::vector<HrefInfo> textLinks;
    std::vector<Replacement> replacements;
    std::string output = Pass(intermediate, TextLinkPattern(), kLinkColor, "</color>", textLinks,
                              &replacements, [](const engine::text::RegexMatch& m) {
                                  return std::pair{m.groups[0].value, m.groups[1].value};
                              });
    // The url links' ranges were taken on the intermediate text; move them onto the output text, where every
    // range of the list points.
    if (!replacements.empty()) {
        for (HrefInfo& link : links) {
            int first = link.startIndex / 4;
            int count = (link.endIndex + 1) / 4 - first;
            int mappedFirst = MapThrough(replacements, first);
            int mappedLast = count > 0 ? MapThrough(replacements, first + count - 1) : mappedFirst - 1;
            link.startIndex = 4 * mappedFirst;
            link.endIndex = 4 * mappedLast + 3;
        }
    }
    links.insert(links.end(), std::make_move_iterator(textLinks.begin()),
                 std::make_move_iterator(textLinks.end()));
    return output;
}

std::string HyperlinkText::GetOutputText() {
    return Convert(GetText(), hrefInfos);
}

void HyperlinkText::SetVerticesDirty() {
    Text::SetVerticesDirty();
    GetOutputText();
}

void HyperlinkText::OnPopulateMesh(engine::ui::VertexHelper& vh) {
    // The mesh shows the converted text; the component's text stays the markup.
    PopulateText(GetOutputText(), vh);
    const int textVerts = vh.CurrentVertCount();

    settings = engine::ui::TextGenerationSettings{};
    settings.font = font.get();
    settings.textAnchor = engine::ui::TextAnchor::MiddleCenter;
    settings.pivot = {0, 0};
    settings.verticalOverflow = engine::ui::VerticalWrapMode::Overflow;
    engine::ui::TextGenerator underscore;
    underscore.Populate("_", settings);
    std::vector<engine::ui::UIVertex> glyph = underscore.Verts();
    glyph.resize(4);

    for (HrefInfo& link : hrefInfos) {
        link.boxes.clear();
        if (link.startIndex < 0 || link.startIndex >= textVerts) continue;
        engine::Vec3 p = vh.GetUIVertex(link.startIndex).position;
        float minX = p.x, minY = p.y, maxX = p.x, maxY = p.y;
        for (int i = link.startIndex; i < link.endIndex && i < textVerts; ++i) {
            engine::Vec3 v = vh.GetUIVertex(i).position;
            if (v.x < minX) {  // wrapped to a new line
                link.boxes.emplace_back(minX, minY, maxX - minX, maxY - minY);
                minX = maxX = v.x;
                minY = maxY = v.y;
            } else {
                maxX = std::max(maxX, v.x);
                minY = std::min(minY, v.y);
                maxY = std::max(maxY, v.y);
            }
        }
        link.boxes.emplace_back(minX, minY, maxX - minX, maxY - minY);
        const engine::Rect& first = link.boxes.front();
        engine::Vec3 startPos{first.x, first.y, 0};
        AddUnderlineQuad(vh, glyph, startPos, startPos + engine::Vec3{first.width, 0, 0});
    }
}

void HyperlinkText::AddUnderlineQuad(engine::ui::VertexHelper& vh,
                                     const std::vector<engine::ui::UIVertex>& glyph, engine::Vec3 startPos,
                                     engine::Vec3 endPos) const {
    const float h = 0.2f * static_cast<float>(fontSize);
    const engine::Vec3 corners[4] = {startPos, endPos, endPos + engine::Vec3{0, h, 0},
                                     startPos + engine::Vec3{0, h, 0}};
    std::array<engine::ui::UIVertex, 4> quad;
    for (int k = 0; k < 4; ++k) {
        quad[k] = glyph[k];
        quad[k].color = {196, 108, 223, 255};
        quad[k].position = corners[k];
    }
    vh.AddUIVertexQuad(quad);
}

bool HyperlinkText::ClickAt(engine::Vec2 local) {
    for (const HrefInfo& link : hrefInfos)
        for (const engine::Rect& box : link.boxes)
            if (local.x >= box.x && local.x < box.x + box.width && local.y >= box.y &&
                local.y < box.y + box.height) {
                // A copy of the event and the target: a listener may change the text or clear the event.
                std::shared_ptr<HrefClickEvent> event = onHrefClick;
                std::string value = link.value;
                if (event) event->Invoke(value);
                return true;
            }
    return false;
}

void HyperlinkText::OnPointerClick(engine::ui::PointerEventData& e) {
    engine::ui::RectTransform* rect = GetRectTransform();
    engine::Vec2 local;
    if (!rect ||
        !engine::ui::ScreenPointToLocalPointInRectangle(*rect, e.position, e.PressEventCamera(), local))
        return;
    ClickAt(local);
}
