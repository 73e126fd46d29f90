#pragma once
// Particle systems, record-only: whether a system plays or emits. A system with `playOnAwake` starts at its
// first frame, so another component may switch that off in its creation step and keep it still until played.
#include "engine/Component.h"

namespace engine {

class ParticleSystem : public Component {
public:
    bool playOnAwake = true;
    bool loop = true;
    float duration = 5;  // seconds of one emission cycle, recorded

    // Plays this system and, with `withChildren`, every particle system below its object.
    void Play(bool withChildren = true);
    // Stops emitting (live particles would fade out by themselves), with the children likewise.
    void Stop(bool withChildren = true);
    bool IsPlaying() const { return m_playing; }
    bool IsEmitting() const { return m_playing; }
    bool IsStopped() const { return !m_playing; }
    int PlayCount() const { return m_plays; }

    void Reflect(FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;

private:
    void Each(bool withChildren, void (*fn)(ParticleSystem&));
    bool m_playing = false;
    int m_plays = 0;
};

}  // namespace engine
