#pragma once
// VAvivozozo::AcquireResourceByNet: sits beside a HyperlinkText on a screen; while it is enabled, a tap on
// one of the text's links opens the link's target in the in-app web board (PlatformServices::OpenKVGameBoard,
// marked as a page other than the maker's own board). Link texts may carry content from other players or the
// server, so only targets beginning with "http://" or "https://" (letter case ignored) are opened; any other
// is an engine warning and opens nothing.
//
// It can also show a picture downloaded from an address on a UI image (nothing in the program calls that):
// the request is polled once a frame; a failed request, or a body that is not a PNG or JPEG picture, leaves
// the image unchanged and logs nothing. The sprite and texture such a download made for an image are
// destroyed when a later download replaces them. Not seen by Lua. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"

class HyperlinkText;
class HrefClickEvent;

namespace engine {
class Sprite;
class Texture2D;
namespace ui {
class Image;
}
}  // namespace engine

namespace VAvivozozo {

class AcquireResourceByNet : public engine::Component {
public:
    ~AcquireResourceByNet() override;

    // Whether a link target may be opened in the web board.
    static bool IsOpenable(const std::string& url);
    void OpenURL(const std::string& url);
    // Runs SetSpriteByWWW as a routine of this component.
    void SetSpriteByURL(const std::string& url, engine::ui::Image* image);
    engine::Routine SetSpriteByWWW(std::string url, engine::Ref<engine::ui::Image> image);

    // The hyperlink text taken at the last enable (none when the object has none).
    HyperlinkText* hlText() const { return m_hlText.get(); }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void StopListening();

    engine::Ref<HyperlinkText> m_hlText;
    // The event the listener was added to, and its token (0: not listening).
    std::weak_ptr<HrefClickEvent> m_listened;
    uint64_t m_token = 0;

    struct Shown {
        engine::Ref<engine::ui::Image> image;
        engine::Ref<engine::Sprite> sprite;
        engine::Ref<engine::Texture2D> texture;
    };
    std::vector<Shown> m_shown;
};

}  // namespace VAvivozozo
