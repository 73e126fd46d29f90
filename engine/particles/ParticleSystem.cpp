/*
 * Moves, retires and emits particles once a frame. OnFrame hands the frame's delta time to
 * Simulate, which ages the live particles, drops the expired ones and then emits if the system is
 * playing. Play rewinds the generator and the emission debt, while Stop only clears the playing
 * flag, so live particles go on moving after it.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Player.h"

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
        // A system already playing is left alone: its play count, generator and debt do not
        // restart midway.
        if (p.m_playing) return;
        ++p.m_plays;
        p.m_playing = true;
        p.m_random = p.randomSeed;
        p.m_owed = 0;
    });
}

void ParticleSystem::Stop(bool withChildren) {
    Each(withChildren, [](ParticleSystem& p) { p.m_playing = false; });
}

float ParticleSystem::NextUnit() {
    // splitmix64: small, fast and the same everywhere for the same seed.
    uint64_t z = (m_random += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the largest result is 1 - 2^-24 and rounding never
    // gives 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::Simulate(float seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    for (Particle& p : m_particles) {
        p.age += seconds;
        p.velocity.y -= gravity * seconds;
        p.position = p.position + p.velocity * seconds;
    }
    std::erase_if(m_particles, [](const Particle& p) { return !(p.age < p.lifetime); });
    if (!m_playing || !(emissionRate > 0) || !std::isfinite(emissionRate)) return;
    // Fractions carry over to the next step: a rate of 10 over 0.25 seconds owes 2.5, so two
    // particles come out and 0.5 stays.
    m_owed += emissionRate * seconds;
    const Vec3 origin = Owner().GetTransform().Position();
    while (m_owed >= 1) {
        // Paid even when the system is full, so no burst follows once there is room again.
        m_owed -= 1;
        if (static_cast<int>(m_particles.size()) >= maxParticles) continue;
        const float angle = NextUnit() * 2 * std::numbers::pi_v<float>;
        Particle p;
        p.position = origin;
        p.velocity = Vec3(std::cos(angle), std::sin(angle), 0) * startSpeed;
        p.lifetime = startLifetime;
        p.size = startSize;
        p.color = startColor;
        m_particles.push_back(p);
    }
}

void ParticleSystem::OnFirstFrame() {
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnFrame() {
    Simulate(GetTime().deltaTime);
}

void ParticleSystem::Reflect(FieldVisitor& v) {
    v.Field("playOnAwake", playOnAwake);
    v.Field("loop", loop);
    v.Field("duration", duration);
    v.Field("emissionRate", emissionRate);
    v.Field("startLifetime", startLifetime);
    v.Field("startSpeed", startSpeed);
    v.Field("startSize", startSize);
    v.Field("startColor", startColor);
    v.Field("gravity", gravity);
    v.Field("maxParticles", maxParticles);
}

}  // namespace engine
