#pragma once
// KVPublic::UI::Tips: the component on each toast. A toast shows its text, waits one frame, joins the
// manager's stack (which slides the older toasts up), fades in, stays showTime seconds, fades out and
// destroys itself at the end of the fade: about one frame + showTime + fadeTime in all. The slides and fades
// are legacy animation clips built at run time ("moveClip", "fadeInClip", "fadeOutClip") on the toast's own
// animation player.
//
// The toast template carries on its root an image (the background), a layout rectangle, a content-size
// fitter and a legacy animation player, and a child "TextTips" with a text widget.
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace KVPublic::UI {

class Tips : public engine::Component {
public:
    int tipsMaxWidth = 500;  // UI units: a text narrower than this shrinks the toast to the text's width
    float showTime = 3;      // seconds on screen before the fade-out
    float fadeTime = 0.5f;   // seconds of each slide and fade
    engine::Vec2 finalPos{0, -90};  // anchored position of the newest toast
    float interval = 5;             // UI units between stacked toasts

    // Sets the text of "TextTips"; when the text's preferred width is below tipsMaxWidth the fitter's
    // horizontal mode becomes the preferred size (otherwise it keeps the template's); starts ShowTips.
    void ShowPrompt(std::string_view message);
    // Waits one frame, joins the manager's stack, fades in, then starts FadeOut.
    engine::Routine ShowTips();
    // Waits showTime seconds, then fades out over fadeTime and destroys the toast at the fade's end.
    engine::Routine FadeOut();
    // The alpha of the text and of the root image from 0 to 1 over fadeTime.
    void FadeIn();
    // Slides the root's anchored position from where it is to (x, y) over fadeTime.
    void MoveTo(float x, float y);
    // Leaves the manager's stack and destroys the toast's object.
    void DestroyTips();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
};

}  // namespace KVPublic::UI
