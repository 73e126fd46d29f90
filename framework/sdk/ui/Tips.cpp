/*
 * Drives one toast from its text to its removal by chaining two routines and a clip event.
 * ShowPrompt starts ShowTips, which hands the toast to the TipsManager, and the manager comes back
 * through MoveTo on the stacked toasts; FadeOut then runs as a routine of its own. The end comes
 * from the fade-out clip, whose event sends the "DestroyTips" message that OnCreate listens for,
 * so the name must match in both places.
 */
#include "framework/sdk/ui/Tips.h"

#include <memory>
#include <string>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/anim/Animation.h"
#include "engine/assets/AnimationClip.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/sdk/ui/TipsManager.h"

namespace KVPublic::UI {
namespace {

constexpr const char* kText = "TextTips";

// Plays a clip built here at full weight at once, beside the clips already playing.
void PlayNow(engine::GameObject& object, std::unique_ptr<engine::AnimationClip> clip) {
    auto* player = object.GetComponent<engine::Animation>();
    if (!player) player = object.AddComponent<engine::Animation>();
    // The name is copied first, because the clip pointer is empty once it has been moved into the
    // player.
    std::string name = clip->Name();
    player->AddClip(std::move(clip), name);
    player->Blend(name, 1, 0);
}

std::unique_ptr<engine::AnimationClip> NewClip(const char* name, float length) {
    auto clip = std::make_unique<engine::AnimationClip>(name);
    clip->legacy = true;
    clip->length = length;
    return clip;
}

}  // namespace

void Tips::Reflect(engine::FieldVisitor& v) {
    v.Field("tipsMaxWidth", tipsMaxWidth);
    v.Field("showTime", showTime);
    v.Field("fadeTime", fadeTime);
    v.Field("finalPos", finalPos);
    v.Field("interval", interval);
}

void Tips::OnCreate() {
    // The fade-out clip's event at its end.
    OnMessage("DestroyTips", [this](const std::string&) { DestroyTips(); });
}

void Tips::ShowPrompt(std::string_view message) {
    if (engine::GameObject* child = Owner().Find(kText))
        if (auto* text = child->GetComponent<engine::ui::Text>()) {
            text->SetText(std::string(message));
            // The text must be set before it is measured. The comparison is strict: at the default
            // limit a width of 499 switches the fitter, 500 does not.
            if (text->PreferredWidth() < static_cast<float>(tipsMaxWidth))
                if (auto* fitter = Owner().GetComponent<engine::ui::ContentSizeFitter>())
                    fitter->horizontalFit = engine::ui::ContentSizeFitter::FitMode::PreferredSize;
        }
    StartRoutine(ShowTips());
}

engine::Routine Tips::ShowTips() {
    co_await engine::NextFrame{};
    TipsManager::GetInstance().ShowTips(&Owner());
    FadeIn();
    // The wait in FadeOut runs alongside the fade-in, not after it: with the defaults the toast is
    // opaque from about 0.5 s, starts to fade at 3 s and is gone at 3.5 s.
    StartRoutine(FadeOut());
}

void Tips::MoveTo(float x, float y) {
    auto* rect = Owner().GetComponent<engine::ui::RectTransform>();
    if (!rect) return;
    // Starting from the current position lets a toast that is pushed up again in mid-slide carry
    // on without a jump.
    engine::Vec2 from = rect->AnchoredPosition();
    auto clip = NewClip("moveClip", fadeTime);
    clip->SetCurve("", "anchoredPosition.x", engine::FloatCurve::Linear(0, from.x, fadeTime, x));
    clip->SetCurve("", "anchoredPosition.y", engine::FloatCurve::Linear(0, from.y, fadeTime, y));
    PlayNow(Owner(), std::move(clip));
}

void Tips::FadeIn() {
    auto clip = NewClip("fadeInClip", fadeTime);
    clip->SetCurve(kText, "color.a", engine::FloatCurve::Linear(0, 0, fadeTime, 1));
    clip->SetCurve("", "color.a", engine::FloatCurve::Linear(0, 0, fadeTime, 1));
    PlayNow(Owner(), std::move(clip));
}

engine::Routine Tips::FadeOut() {
    co_await engine::Seconds{showTime};
    auto clip = NewClip("fadeOutClip", fadeTime);
    clip->SetCurve(kText, "color.a", engine::FloatCurve::Linear(0, 1, fadeTime, 0));
    clip->SetCurve("", "color.a", engine::FloatCurve::Linear(0, 1, fadeTime, 0));
    clip->AddEvent({fadeTime, "DestroyTips", ""});
    PlayNow(Owner(), std::move(clip));
}

// The manager also calls this to make room in a full stack, so it can run before the fade-out has
// started.
void Tips::DestroyTips() {
    TipsManager::GetInstance().DestroyTips(&Owner());
    engine::Destroy(&Owner());
}

}  // namespace KVPublic::UI
