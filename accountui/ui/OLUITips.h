#pragma once
// KVPublic::OlSdk::Plinth::UI::OLUITips: the account UI's toast, on the root's "tips_item" (its background
// "ImageBg", its label "ImageBg/TextTips"). PopMsg(msg, time) shows msg: the label takes it, the countdown
// becomes `time`, the object shows with its background opaque; a routine (restarted by every PopMsg) moves
// the toast to the last place among its siblings, over every dialog and the mask, waits max(time - 1, 0)
// seconds and fades the background (the label keeps its alpha) to 0 over min(time, 1) seconds of unscaled
// time. Every frame while shown the countdown falls by the scaled frame time; the toast hides when it is
// spent. With 3 seconds: opaque for 2, fading in the third, hidden when it ends. The toast's graphics take no
// pointer, so it never covers a control.
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace KVPublic::OlSdk::Plinth::UI {

class OLUITips : public engine::Component {
public:
    // Seconds the toast stays visible from now.
    static inline float msgFadeTicker = 0;

    void PopMsg(const std::string& msg, float time);

protected:
    void OnFrame() override;

private:
    engine::Routine Show(float time);
    engine::ui::Image* Background() const;
    engine::ui::Text* Label() const;

    engine::RoutineHandle m_routine;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
