#pragma once
// Splash: the splash component of the first scene. On its first frame it finds the canvas group of its own
// object and schedules the fade-out after `duration` seconds of game time; the fade animates the group's
// alpha from its value to 0 over `fadeDuration` seconds and then loads the scene "Login" (a single load: the
// splash scene goes). Without a canvas group "Login" loads right after the wait. Both durations are fields a
// scene may set; a negative or non-finite one counts as 0. Main thread only.
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine::ui {
class CanvasGroup;
}

class Splash : public engine::Component {
public:
    float duration = 1.5f;
    float fadeDuration = 0.5f;

    static constexpr const char* kNextScene = "Login";

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    void FadeOut();
    static void LoadNextScene();

    engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
};
