#pragma once
// HyperlinkText: a UI text whose text may hold links in the link markup,
//   "<url>" TARGET "</url>"                          shown TARGET, link colour and italic, target TARGET
//   "<textLink text=" TARGET ">" LABEL "</textLink>"  shown LABEL, link colour, target TARGET (no ">" or
//   space)
// Both forms end at the first closing tag (line breaks included); other text is copied as it is. The
// component keeps the markup as its text and draws the converted text (rich text), with each link's first
// line underlined in the link colour; a tap on a link raises `onHrefClick` with its target. The targets are
// handed on unchecked: a listener that opens them limits what it opens.
//
// Link vertex ranges follow the text layer's rule of four vertices per character (code point) of the shown
// text, rich-text tags included. Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"
#include "lua/Reference.h"

// The click event of a HyperlinkText: listeners get the link's target. Listeners added from Lua are kept with
// their function, so that the same function removes them (the most recently added first).
class HrefClickEvent : public engine::ui::UiEvent<std::string> {
public:
    void AddLuaListener(lua::Function fn);
    bool RemoveLuaListener(const lua::Function& fn);

private:
    std::vector<std::pair<lua::Function, Token>> m_lua;
};

class HyperlinkText : public engine::ui::Text, public engine::ui::IPointerClickHandler {
public:
    struct HrefInfo {
        int startIndex = 0;               // first mesh vertex of the link's shown text
        int endIndex = 0;                 // last mesh vertex of the link's shown text
        std::string value;                // the target
        std::vector<engine::Rect> boxes;  // one per line of the link, in local coordinates (last mesh build)
    };

    // The link colour of the markup's replacement and of the underline.
    static constexpr const char* kLinkColor = "<color=#c46cdf>";

    std::vector<HrefInfo> hrefInfos;
    // Null when a script cleared it: clicks then raise nothing.
    std::shared_ptr<HrefClickEvent> onHrefClick = std::make_shared<HrefClickEvent>();
    // The settings of the underline glyph, as of the last mesh build.
    engine::ui::TextGenerationSettings settings;

    // The shown form of the current text; rebuilds `hrefInfos` (without boxes).
    std::string GetOutputText();
    // The conversion of `markup` alone: the shown text and the links.
    static std::string Convert(std::string_view markup, std::vector<HrefInfo>& links);

    // Marks the mesh as the text does, then converts so that `hrefInfos` follows the current text.
    void SetVerticesDirty() override;
    void OnPointerClick(engine::ui::PointerEventData& e) override;
    // Raises `onHrefClick` for the first link with a box containing the local point; false when none does.
    bool ClickAt(engine::Vec2 local);

protected:
    void OnPopulateMesh(engine::ui::VertexHelper& vh) override;

private:
    void AddUnderlineQuad(engine::ui::VertexHelper& vh, const std::vector<engine::ui::UIVertex>& glyph,
                          engine::Vec3 startPos, engine::Vec3 endPos) const;
};
