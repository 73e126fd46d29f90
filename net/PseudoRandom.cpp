/*
 * Produces a repeatable sequence from Buf: equal seeds followed by equal numbers of draws give
 * equal values, so any extra draw shifts what follows.
 */
#include "net/PseudoRandom.h"

namespace KVPublic {

namespace {
constexpr uint64_t kLow32 = 0xFFFFFFFFu;
}

// Without a seed Buf stays all zero, and draws give 0 until Seed is called.
PseudoRandom::PseudoRandom(std::optional<int64_t> seed) {
    if (seed) Seed(*seed);
}

void PseudoRandom::Seed(int64_t seed) {
    auto s = static_cast<uint32_t>(static_cast<uint64_t>(seed) & kLow32);
    for (uint64_t& cell : Buf) {
        // Unsigned arithmetic wraps by definition: seed 0 makes the first cell 4294967295.
        s = s * 29943829u - 1u;
        cell = s;
    }
    for (int i = 0; i < kWarmUpDraws; ++i)
        BRandom();
}

int64_t PseudoRandom::BRandom() {
    // The 64-bit cells widen each product, and with cells below 2^32 the sum stays under 2^63, so
    // no carry is lost.
    const uint64_t sum = 2111111111u * Buf[3] + 1492u * Buf[2] + 1776u * Buf[1] + 5115u * Buf[0] + Buf[4];
    Buf[3] = Buf[2];
    Buf[2] = Buf[1];
    Buf[1] = Buf[0];
    Buf[4] = sum >> 32;
    Buf[0] = sum & kLow32;
    return static_cast<int64_t>(Buf[0]);
}

double PseudoRandom::Random() {
    return static_cast<double>(BRandom()) / 4294967296.0;
}

int32_t PseudoRandom::HelloAnswer(int32_t seed) {
    PseudoRandom generator(static_cast<int64_t>(seed));
    return static_cast<int32_t>(static_cast<uint32_t>(generator.BRandom()));
}

}  // namespace KVPublic
