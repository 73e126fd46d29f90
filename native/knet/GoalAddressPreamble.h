#pragma once
// The goal preamble: the 8 raw bytes a client sends first on a connection to the access gateway, outside any
// frame, naming the game server the gateway is to relay it to. Bytes 0-3 are the goal's IPv4 address in
// network order (a.b.c.d gives a, b, c, d), bytes 4-7 its port as a signed 32-bit little-endian integer
// (docs/formats.md, "Goal preamble"). One source for the host's side of the hop and the test gateway that
// reads it. The form carries no address family, so it exists for IPv4 only.
#include <array>
#include <cstdint>

#include "native/knet/Wire.h"

namespace knet {

struct GoalAddressPreamble {
    static constexpr uint32_t kBytes = 8;

    std::array<uint8_t, 4> address{};  // network order
    int32_t port = 0;                  // as sent; a gateway takes only 1 to 65535

    std::array<uint8_t, kBytes> Encode() const {
        std::array<uint8_t, kBytes> out{address[0], address[1], address[2], address[3]};
        PutU32(out.data() + 4, static_cast<uint32_t>(port));
        return out;
    }

    // The goal named by the first kBytes bytes at `p`.
    static GoalAddressPreamble Decode(const uint8_t* p) {
        return {{p[0], p[1], p[2], p[3]}, static_cast<int32_t>(GetU32(p + 4))};
    }

    bool operator==(const GoalAddressPreamble&) const = default;
};

}  // namespace knet
