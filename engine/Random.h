#pragma once
// Random numbers. The engine generator is one shared, seedable sequence (xoshiro128** seeded through
// splitmix64), the same on every machine for the same seed and draws; it is for game play only, since anyone
// who learns the seed knows every later draw. Secrets (passwords, keys, nonces) come from the
// cryptographic source below, never from it. All functions may be called from any thread.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace engine::rnd {

// Restarts the engine sequence. Before the first call the sequence starts from a seed drawn from the
// system's random source.
void Seed(int seed);

// Uniform integer in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
int Range(int minInclusive, int maxExclusive);
// Uniform float in [min, max], both ends included (the bounds may come in either order).
float Range(float min, float max);
// Uniform float in [0, 1], both ends included.
float Value();
// Uniform point inside or on the unit circle / sphere.
Vec2 InsideUnitCircle();
Vec3 InsideUnitSphere();

// Cryptographic source (getrandom(2)): uniform in [0, n) without modulo bias; n == 0 is an ArgumentError.
uint32_t SecureBelow(uint32_t n);
std::vector<uint8_t> SecureBytes(size_t count);

}  // namespace engine::rnd
