/*
 * Produces the engine's random numbers from two separate sources. Game-play draws lock a mutex and
 * take values from one lazily created generator, so each draw advances a sequence shared by the
 * callers, and repeating a run needs the same seed and the same order of calls. The secure
 * functions read the system source directly and touch neither the mutex nor the generator.
 */
#include "engine/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/Errors.h"

namespace engine::rnd {
namespace {

// getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop continues
// until the buffer is full. Other errors throw, so a caller never goes on with a partly filled
// buffer.
void FillSecure(void* out, size_t size) {
    auto* p = static_cast<uint8_t*>(out);
    while (size > 0) {
        ssize_t n = ::getrandom(p, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoError(std::string("The system random source failed: ") + std::strerror(errno));
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
}

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

class Generator {
public:
    Generator() {
        uint64_t seed;
        FillSecure(&seed, sizeof seed);
        SeedWith(seed);
    }

    // Expands one 64-bit seed into the 128-bit state. The two SplitMix64 calls advance x in turn,
    // so their order is part of what a seed reproduces.
    void SeedWith(uint64_t seed) {
        uint64_t x = seed;
        uint64_t a = SplitMix64(x), b = SplitMix64(x);
        m_s[0] = static_cast<uint32_t>(a);
        m_s[1] = static_cast<uint32_t>(a >> 32);
        m_s[2] = static_cast<uint32_t>(b);
        m_s[3] = static_cast<uint32_t>(b >> 32);
        if ((m_s[0] | m_s[1] | m_s[2] | m_s[3]) == 0) m_s[0] = 1;  // the all-zero state never moves
    }

    // xoshiro128**
    uint32_t Next() {
        uint32_t result = Rotl(m_s[1] * 5, 7) * 9;
        uint32_t t = m_s[1] << 9;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = Rotl(m_s[3], 11);
        return result;
    }

    // Uniform in [0, span) by multiply-and-reject: no modulo bias, one draw almost always.
    uint32_t Below(uint32_t span) {
        uint64_t m = static_cast<uint64_t>(Next()) * span;
        auto low = static_cast<uint32_t>(m);
        // Only a low half below span can need rejecting, so the division is usually skipped. For
        // span 6 the threshold is 2^32 mod 6 = 4, and low halves 0 to 3 are drawn again.
        if (low < span) {
            uint32_t threshold = static_cast<uint32_t>(-span) % span;
            while (low < threshold) {
                m = static_cast<uint64_t>(Next()) * span;
                low = static_cast<uint32_t>(m);
            }
        }
        return static_cast<uint32_t>(m >> 32);
    }

    // Uniform in [0, 1] on a grid of 2^24 steps, both ends reachable.
    float Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777215.0f); }

private:
    uint32_t m_s[4];
};

std::mutex g_mutex;

// Call with g_mutex held; the lock covers use of the generator, not just its creation.
Generator& Gen() {
    static Generator g;
    return g;
}

}  // namespace

void Seed(int seed) {
    std::lock_guard lock(g_mutex);
    // Sign extension gives each int its own 64-bit seed; -1 becomes all ones.
    Gen().SeedWith(static_cast<uint64_t>(static_cast<int64_t>(seed)));
}

int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first because the difference can exceed int: the full int range gives 4294967295,
    // which still fits uint32_t.
    auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    std::lock_guard lock(g_mutex);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + Gen().Below(span));
}

float Range(float min, float max) {
    float t;
    {
        std::lock_guard lock(g_mutex);
        t = Gen().Unit();
    }
    // lerp is exact at both ends and monotonic, so the result never leaves [min, max].
    return std::lerp(min, max, t);
}

float Value() {
    std::lock_guard lock(g_mutex);
    return Gen().Unit();
}

Vec2 InsideUnitCircle() {
    std::lock_guard lock(g_mutex);
    // Points of the square outside the circle are rejected, so the number of draws per point
    // varies. The lock spans the loop to keep them consecutive.
    for (;;) {
        float x = Gen().Unit() * 2 - 1, y = Gen().Unit() * 2 - 1;
        if (x * x + y * y <= 1) return {x, y};
    }
}

Vec3 InsideUnitSphere() {
    std::lock_guard lock(g_mutex);
    for (;;) {
        float x = Gen().Unit() * 2 - 1, y = Gen().Unit() * 2 - 1, z = Gen().Unit() * 2 - 1;
        if (x * x + y * y + z * z <= 1) return {x, y, z};
    }
}

uint32_t SecureBelow(uint32_t n) {
    if (n == 0) throw ArgumentError("SecureBelow needs a bound above 0");
    // Values below 2^32 mod n would make the low residues more likely; they are drawn again.
    uint32_t threshold = static_cast<uint32_t>(-n) % n;
    // For n = 10 the threshold is 6, leaving 4294967290 values, an exact multiple of 10.
    for (;;) {
        uint32_t r;
        FillSecure(&r, sizeof r);
        if (r >= threshold) return r % n;
    }
}

std::vector<uint8_t> SecureBytes(size_t count) {
    std::vector<uint8_t> out(count);
    if (count) FillSecure(out.data(), count);
    return out;
}

}  // namespace engine::rnd
