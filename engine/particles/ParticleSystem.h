#pragma once
// Particle systems: whether a system plays or emits, and the particles it keeps. A system with `playOnAwake`
// starts at its first frame, so another component may switch that off in its creation step and keep it still
// until played.
//
// While playing, a system emits `emissionRate` particles a second at its object's position, each flying off
// in a direction of the x/y plane at `startSpeed` world units a second, pulled by `gravity` (units a second
// squared along -y), living `startLifetime` seconds, `startSize` units across in `startColor`. Particles live
// in world space and age by the frame's scaled time (at every frame's update, or by Simulate). Directions
// come from a generator of the system's own, restarted from `randomSeed` at every Play, so the same seed and
// steps give the same particles and the engine's shared random sequence is left alone. The particles'
// drawing is a ParticleSystemRenderer's on the same object (engine/gfx/Renderer.h).
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;  // seconds since emission
    float lifetime = 0;
    float size = 0;
    Color color;
};

class ParticleSystem : public Component {
public:
    bool playOnAwake = true;
    bool loop = true;
    float duration = 5;  // seconds of one emission cycle, recorded
    float emissionRate = 10;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::White();
    float gravity = 0;
    int maxParticles = 1000;
    uint32_t randomSeed = 0;

    // Plays this system and, with `withChildren`, every particle system below its object.
    void Play(bool withChildren = true);
    // Stops emitting (live particles fade out by themselves), with the children likewise.
    void Stop(bool withChildren = true);
    bool IsPlaying() const { return m_playing; }
    bool IsEmitting() const { return m_playing; }
    bool IsStopped() const { return !m_playing; }
    int PlayCount() const { return m_plays; }

    // Advances the particles by `seconds`: they age, move and die at the end of their lifetime, and a playing
    // system emits (never past maxParticles alive). A step that is not positive and finite does nothing.
    void Simulate(float seconds);
    // The live particles, oldest first.
    const std::vector<Particle>& Particles() const { return m_particles; }
    // Drops every live particle.
    void Clear() { m_particles.clear(); }

    void Reflect(FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void Each(bool withChildren, void (*fn)(ParticleSystem&));
    float NextUnit();  // uniform in [0, 1) from the system's own generator
    bool m_playing = false;
    int m_plays = 0;
    uint64_t m_random = 0;
    float m_owed = 0;  // fraction of a particle due to emission
    std::vector<Particle> m_particles;
};

}  // namespace engine
