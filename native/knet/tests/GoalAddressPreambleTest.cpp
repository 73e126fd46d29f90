// The goal preamble's bytes, both ways.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "native/knet/GoalAddressPreamble.h"

namespace {

using Bytes = std::array<uint8_t, knet::GoalAddressPreamble::kBytes>;

struct PreambleCase {
    knet::GoalAddressPreamble goal;
    Bytes bytes;
};

// The fixtures of docs/formats.md and the ends of the port's range, a negative one included: the port is
// sent as it is given, and the gateway is the one to refuse what is not a port.
const PreambleCase kCases[] = {
    {{{1, 2, 3, 4}, 8000}, {0x01, 0x02, 0x03, 0x04, 0x40, 0x1F, 0x00, 0x00}},
    {{{127, 0, 0, 1}, 7101}, {0x7F, 0x00, 0x00, 0x01, 0xBD, 0x1B, 0x00, 0x00}},
    {{{192, 168, 1, 7}, 65535}, {0xC0, 0xA8, 0x01, 0x07, 0xFF, 0xFF, 0x00, 0x00}},
    {{{10, 0, 0, 255}, 65536}, {0x0A, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x01, 0x00}},
    {{{0, 0, 0, 0}, -1}, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
};

TEST(GoalAddressPreamble, EncodesAndDecodesTheFixtures) {
    for (const PreambleCase& c : kCases) {
        SCOPED_TRACE(c.goal.port);
        EXPECT_EQ(c.goal.Encode(), c.bytes);
        EXPECT_EQ(knet::GoalAddressPreamble::Decode(c.bytes.data()), c.goal);
    }
}

}  // namespace
