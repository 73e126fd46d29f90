#pragma once
// MyMatch.EffectDelay: an effect of the match board made of particle systems and animated parts, started by
// Lua after an optional delay, stopped, and polled for whether its animations have played through. When it
// wakes it takes the animators and particle systems of its object and all children and keeps the particle
// systems from starting by themselves. Animators are driven through their bool parameter "play"; the effect
// has finished when every animator's current state on its first layer is "MouseDoube_1" or "mouse_1" and has
// played through at least once.
//
// Stopping during the wait cancels the start but leaves the waiting flag set, so IsFinished answers false
// until a later PlayEffect has finished its wait. A negative delay counts as none. Main thread only.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine

namespace MyMatch {

class EffectDelay : public engine::Component {
public:
    static constexpr const char* kPlayParameter = "play";
    static constexpr const char* kFinishStates[] = {"MouseDoube_1", "mouse_1"};

    float delay = 0;

    void PlayEffect();
    void StopEffect();
    bool IsFinished() const;
    // Cancels a pending start; nothing in the system calls it.
    void Check2StopCoroutine();

    bool IsWaiting() const { return isWaiting; }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;

private:
    engine::Routine StartAfterDelay();
    void Start();

    std::vector<engine::Ref<engine::Animator>> animators;
    std::vector<engine::Ref<engine::ParticleSystem>> particleSystems;
    engine::RoutineHandle delayCo;
    bool isWaiting = false;
};

}  // namespace MyMatch
