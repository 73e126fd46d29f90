// Any bytes a peer sends, through the frame splitter and the field reader: fed whole and in chunks (the first
// input byte gives the chunk size), the same frames must come out, and reading every frame's fields at the
// widths the frame's own bytes suggest stays inside the frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "native/knet/FrameReader.h"
#include "native/knet/PacketReader.h"

namespace {

struct Seen {
    int32_t cmd;
    std::vector<uint8_t> fields;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> Frames(knet::FrameReader& r) {
    std::vector<Seen> out;
    knet::Frame f;
    while (r.Next(f) == knet::Scan::Frame) {
        out.push_back({f.cmd, std::vector<uint8_t>(f.fields, f.fields + f.size)});
        knet::PacketReader p(f.fields, f.size);
        for (size_t i = 0; i < f.size && p.Remaining() > 0; ++i) {
            const int32_t width = static_cast<int8_t>(f.fields[i]) % 10;
            if (i % 3 == 0)
                p.UnpackInt(width);
            else if (i % 3 == 1)
                p.UnpackLong(width);
            else
                p.UnpackBinary(width);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t chunk = data[0] % 17 + 1;
    ++data;
    --size;
    constexpr uint32_t kCap = 4096;

    knet::FrameReader whole(kCap);
    whole.Feed(data, size);
    const std::vector<Seen> want = Frames(whole);

    knet::FrameReader pieces(kCap);
    std::vector<Seen> got;
    for (size_t at = 0; at < size; at += chunk) {
        pieces.Feed(data + at, size - at < chunk ? size - at : chunk);
        std::vector<Seen> part = Frames(pieces);
        got.insert(got.end(), part.begin(), part.end());
    }
    if (got != want || pieces.Failed() != whole.Failed()) std::abort();
    return 0;
}
