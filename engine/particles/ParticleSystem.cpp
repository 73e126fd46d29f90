#include "engine/particles/ParticleSystem.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"

namespace engine {

void ParticleSystem::Each(bool withChildren, void (*fn)(ParticleSystem&)) {
    if (!withChildren) {
        fn(*this);
        return;
    }
    for (ParticleSystem* p : Owner().GetComponentsInChildren<ParticleSystem>(true))
        fn(*p);
}

void ParticleSystem::Play(bool withChildren) {
    Each(withChildren, [](ParticleSystem& p) {
        if (!p.m_playing) ++p.m_plays;
        p.m_playing = true;
    });
}

void ParticleSystem::Stop(bool withChildren) {
    Each(withChildren, [](ParticleSystem& p) { p.m_playing = false; });
}

void ParticleSystem::OnFirstFrame() {
    if (playOnAwake) Play(false);
}

void ParticleSystem::Reflect(FieldVisitor& v) {
    v.Field("playOnAwake", playOnAwake);
    v.Field("loop", loop);
    v.Field("duration", duration);
}

}  // namespace engine
