#include "boot/Splash.h"

#include <cmath>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"

namespace {

// A duration a scene set to a negative or non-finite value counts as none, so the splash always moves on.
float Seconds(float value) {
    return std::isfinite(value) && value > 0 ? value : 0;
}

}  // namespace

void Splash::Reflect(engine::FieldVisitor& v) {
    v.Field("duration", duration);
    v.Field("fadeDuration", fadeDuration);
}

void Splash::OnFirstFrame() {
    _canvasGroup = Owner().GetComponent<engine::ui::CanvasGroup>();
    Schedule([this] { FadeOut(); }, Seconds(duration));
}

void Splash::FadeOut() {
    engine::ui::CanvasGroup* group = _canvasGroup.get();
    if (!group) {
        LoadNextScene();
        return;
    }
    // The tween belongs to the group: it ends without completing when the group goes.
    engine::tween::Fade(*group, 0, Seconds(fadeDuration)).OnComplete(&Splash::LoadNextScene);
}

void Splash::LoadNextScene() {
    engine::Player::Get().Scenes().Load(kNextScene, engine::LoadMode::Single);
}

void Splash::OnDestroyed() {
    _canvasGroup = nullptr;
}
