#pragma once
// KVPublic::PseudoRandom: the generator behind the login's hello answer, a multiply-with-carry generator with
// four 32-bit lags and a 32-bit carry. The game server seeds its own copy with the seed it sends in its hello
// and expects the client's first draw back; both sides link this one file, so the seeding below is the
// agreement between them, frozen with its table of seeds and answers in docs/formats.md ("Login messages").
//
// Seeding: s = the low 32 bits of the seed; five times s = s * 29943829 - 1 (mod 2^32), filling Buf[0..4] in
// order (Buf[0] the newest lag, Buf[3] the oldest, Buf[4] the carry); then 19 draws are discarded. A draw:
// S = 2111111111 * Buf[3] + 1492 * Buf[2] + 1776 * Buf[1] + 5115 * Buf[0] + Buf[4] in 64 bits; the lags move
// down by one, Buf[4] = S >> 32, Buf[0] = S mod 2^32, which is the draw. Every 64-bit seed is valid.
#include <array>
#include <cstdint>
#include <optional>

namespace KVPublic {

class PseudoRandom {
public:
    static constexpr int kWarmUpDraws = 19;

    // Four lags and the carry, each below 2^32.
    std::array<uint64_t, 5> Buf{};

    PseudoRandom() = default;
    explicit PseudoRandom(std::optional<int64_t> seed);

    void Seed(int64_t seed);
    // One draw, 0 to 4294967295.
    int64_t BRandom();
    // One draw scaled by 2^-32, in [0, 1).
    double Random();
    // v's low 32 bits, as a non-negative value.
    static int64_t int32(int64_t v) { return v & 0xFFFFFFFFLL; }

    // The value the server expects for the seed of its hello: the first draw after seeding with the 4-byte
    // seed widened with its sign, as the int32 it is sent as.
    static int32_t HelloAnswer(int32_t seed);
};

}  // namespace KVPublic
