/*
 * Collects the animators and particle systems once at creation, then starts and stops them as a
 * group. PlayEffect reaches Start either at once or through a routine that waits first; delayCo
 * holds the pending routine, and isWaiting is cleared by Start. IsFinished looks at the animators
 * alone, so particles still running do not hold it back.
 */
#include "presentation/components/EffectDelay.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/particles/ParticleSystem.h"

namespace MyMatch {

void EffectDelay::OnCreate() {
    for (engine::Animator* a : Owner().GetComponentsInChildren<engine::Animator>(true))
        animators.emplace_back(a);
    for (engine::ParticleSystem* p : Owner().GetComponentsInChildren<engine::ParticleSystem>(true)) {
        p->playOnAwake = false;
        particleSystems.emplace_back(p);
    }
}

void EffectDelay::PlayEffect() {
    // A second call during the wait drops the first routine, so the delay begins again and Start
    // runs once.
    Check2StopCoroutine();
    isWaiting = true;
    if (delay > 0)
        delayCo = StartRoutine(StartAfterDelay());
    else
        Start();
}

engine::Routine EffectDelay::StartAfterDelay() {
    co_await engine::Seconds{delay};
    // Cleared before Start because the wait is over and there is no pending routine left to stop.
    delayCo = {};
    Start();
}

void EffectDelay::Start() {
    for (auto& p : particleSystems)
        if (p) p->Play(true);
    for (auto& a : animators)
        if (a) a->SetBool(kPlayParameter, true);
    isWaiting = false;
}

void EffectDelay::Check2StopCoroutine() {
    if (delayCo) StopRoutine(delayCo);
    delayCo = {};
}

void EffectDelay::StopEffect() {
    Check2StopCoroutine();
    for (auto& p : particleSystems)
        if (p) p->Stop(true);
    for (auto& a : animators)
        if (a) a->SetBool(kPlayParameter, false);
}

bool EffectDelay::IsFinished() const {
    if (isWaiting) return false;
    for (const auto& a : animators) {
        if (!a) continue;
        engine::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
        bool finishState = false;
        for (const char* name : kFinishStates)
            finishState = finishState || info.IsName(name);
        // One animator in another state, or in a finish state at 0.5 (halfway through), makes the
        // answer false. With no live animators the loop falls through to true.
        if (!finishState || info.normalizedTime < 1.0f) return false;
    }
    return true;
}

void EffectDelay::Reflect(engine::FieldVisitor& v) {
    v.Field("delay", delay);
}

}  // namespace MyMatch
