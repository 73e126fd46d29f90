/*
 * Shows a toast driven by two clocks: the Show routine fades the background while OnFrame counts
 * msgFadeTicker down and hides the object. PopMsg resets both, so a new message replaces the one
 * on screen.
 */
#include "accountui/ui/OLUITips.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

engine::ui::Image* OLUITips::Background() const {
    engine::GameObject* bg = Owner().Find("ImageBg");
    return bg ? bg->GetComponent<engine::ui::Image>() : nullptr;
}

engine::ui::Text* OLUITips::Label() const {
    engine::GameObject* label = Owner().Find("ImageBg/TextTips");
    return label ? label->GetComponent<engine::ui::Text>() : nullptr;
}

void OLUITips::PopMsg(const std::string& msg, float time) {
    if (engine::ui::Text* label = Label()) label->SetText(msg);
    msgFadeTicker = time;
    Owner().SetActive(true);
    if (engine::ui::Image* bg = Background()) bg->CrossFadeAlpha(1, 0, true);
    // A routine left from the previous message would go on setting the background's alpha against
    // the new one.
    if (m_routine) StopRoutine(m_routine);
    m_routine = StartRoutine(Show(time));
}

engine::Routine OLUITips::Show(float time) {
    Owner().SetAsLastSibling();
    // No wait at all for a toast of a second or less: it starts fading at once.
    if (const float wait = std::max(time - 1, 0.f); wait > 0) co_await engine::Seconds{wait};
    const float fade = std::min(time, 1.f);
    for (float elapsed = 0;; elapsed += engine::GetTime().unscaledDeltaTime) {
        // With time 0.5 there is no wait, fade is 0.5 and alpha is 0.5 after 0.25 seconds. With
        // time 0 the test avoids a division by zero and the loop ends on its first pass.
        float alpha = fade > 0 ? std::max(0.f, 1 - elapsed / fade) : 0.f;
        if (engine::ui::Image* bg = Background()) bg->CrossFadeAlpha(alpha, 0, true);
        if (alpha <= 0) break;
        co_await engine::NextFrame{};
    }
}

void OLUITips::OnFrame() {
    msgFadeTicker -= engine::GetTime().deltaTime;
    if (msgFadeTicker <= 0) Owner().SetActive(false);
}

}  // namespace KVPublic::OlSdk::Plinth::UI
