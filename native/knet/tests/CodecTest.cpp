// The knet framing: frames built field by field, frames read back, and the frame splitter over any chunks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "native/knet/FrameReader.h"
#include "native/knet/PacketReader.h"
#include "native/knet/PacketWriter.h"
#include "native/knet/Wire.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Of(std::span<const uint8_t> s) {
    return Bytes(s.begin(), s.end());
}

const uint8_t* Text(const char* s) {
    return reinterpret_cast<const uint8_t*>(s);
}

// The command-1000 fixture of docs/formats.md: every kind of field the scripts write.
Bytes Command1000() {
    knet::PacketWriter w(knet::kDefaultMaxPackSize);
    w.Begin(1000);
    w.AddInt(1, 1);
    w.AddInt(300, 2);
    w.AddInt(-5, 4);
    w.AddLong(-1, 8);
    w.AddBinary(Text("ab"), 2, 4);            // a fixed-width text: padded with zero bytes
    w.AddInt(6, 1);                           // a length-prefixed text: its byte count ...
    w.AddBinary(Text("h\xC3\xA9llo"), 6, 6);  // ... then its bytes
    return Of(w.Finish());
}

TEST(KnetCodec, FramesOfTheFixtures) {
    knet::PacketWriter w(knet::kDefaultMaxPackSize);
    w.Begin(209);
    w.AddInt(0xE0, 1);  // the login hello: sub id, message type, seed
    w.AddInt(1, 1);
    w.AddInt(0x12345678, 4);
    EXPECT_EQ(Of(w.Finish()), (Bytes{0x0A, 0, 0, 0, 0xD1, 0, 0, 0, 0xE0, 0x01, 0x78, 0x56, 0x34, 0x12}));

    EXPECT_EQ(Command1000(), (Bytes{0x1E, 0,    0,    0,    0xE8, 0x03, 0,    0,    0x01, 0x2C, 0x01, 0xFB,
                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x61,
                                    0x62, 0,    0,    0x06, 0x68, 0xC3, 0xA9, 0x6C, 0x6C, 0x6F}));

    // A control frame: a ping with sequence number 1 (its pong differs in the type byte only).
    const uint8_t ping[] = {1, 1, 0, 0, 0};
    EXPECT_EQ(knet::PacketWriter::Encode(0, ping), (Bytes{9, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0}));
}

TEST(KnetCodec, FieldsReadBackAsTheyWereWritten) {
    Bytes frame = Command1000();
    knet::PacketReader r(frame.data() + knet::kHeaderBytes, frame.size() - knet::kHeaderBytes);
    EXPECT_EQ(r.UnpackInt(1), 1);
    EXPECT_EQ(r.UnpackInt(2), 300);
    EXPECT_EQ(r.UnpackInt(4), -5);
    EXPECT_EQ(Of(r.UnpackBinary(8)), Bytes(8, 0xFF));
    EXPECT_EQ(Of(r.UnpackBinary(4)), (Bytes{0x61, 0x62, 0, 0}));  // the padding reaches the reader
    EXPECT_EQ(r.UnpackInt(1), 6);
    EXPECT_EQ(Of(r.UnpackBinary(6)), Bytes(Text("h\xC3\xA9llo"), Text("h\xC3\xA9llo") + 6));
    EXPECT_EQ(r.UnpackInt(4), 0);  // nothing left
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(KnetCodec, IntegerWidths) {
    struct Case {
        Bytes fields;
        int32_t len;
        int32_t want;
        size_t left;  // bytes remaining after the read
    };
    const Case cases[] = {
        {{0xE0}, 1, 224, 0},  // narrow reads are unsigned
        {{0xFF, 0xFF}, 2, 65535, 0},
        {{0xFF, 0xFF, 0xFF}, 3, 16777215, 0},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 4, -1, 0},  // four bytes are signed
        {{1, 0, 0, 0, 9, 9, 9, 9}, 8, 1, 0},   // wider reads give the low 32 bits
        {{1, 2, 3}, 0, 0, 3},                  // a width out of range reads nothing
        {{1, 2, 3}, 9, 0, 3},
        {{1, 2, 3}, -1, 0, 3},
        {{1, 2, 3}, 4, 0, 0},  // too few bytes: 0, and the cursor at the end
    };
    for (const Case& c : cases) {
        knet::PacketReader r(c.fields.data(), c.fields.size());
        EXPECT_EQ(r.UnpackInt(c.len), c.want) << "len " << c.len;
        EXPECT_EQ(r.Remaining(), c.left) << "len " << c.len;
    }
    const Bytes longs = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(knet::PacketReader(longs.data(), 8).UnpackLong(8), -2);
    EXPECT_EQ(knet::PacketReader(longs.data(), 8).UnpackLong(7), 0xFFFFFFFFFFFFFE);
}

TEST(KnetCodec, BinaryReads) {
    const Bytes fields = {0x05, 'o', 'r', 'd', '-', '9'};
    knet::PacketReader r(fields.data(), fields.size());
    EXPECT_EQ(r.UnpackInt(1), 5);
    EXPECT_EQ(Of(r.UnpackBinary(0)), (Bytes{'o', 'r', 'd', '-', '9'}));  // width 0: the rest of the packet
    EXPECT_TRUE(r.UnpackBinary(0).empty());
    EXPECT_TRUE(r.UnpackBinary(3).empty());

    knet::PacketReader s(fields.data(), fields.size());
    EXPECT_TRUE(s.UnpackBinary(-1).empty());
    EXPECT_EQ(s.Remaining(), 6u);
    EXPECT_EQ(Of(s.UnpackBinary(100)), fields);  // more than remains: what remains
}

TEST(KnetCodec, WriterWidthsAndRefusals) {
    knet::PacketWriter w(64);
    EXPECT_EQ(w.AddInt(1, 1), -1);  // no open packet
    w.Begin(7);
    EXPECT_EQ(w.AddInt(1, 0), -1);
    EXPECT_EQ(w.AddInt(1, 9), -1);
    EXPECT_EQ(w.AddLong(1, 0), -1);
    EXPECT_EQ(w.AddLong(1, 9), -1);
    EXPECT_EQ(w.AddBinary(Text("x"), 1, -1), -1);
    EXPECT_EQ(w.AddInt(-2, 6), 6);                    // widened with its sign
    EXPECT_EQ(w.AddInt(0x1234, 1), 1);                // the low byte
    EXPECT_EQ(w.AddBinary(Text("abcdef"), 6, 3), 3);  // cut at the width
    EXPECT_EQ(w.AddBinary(nullptr, 5, 2), 2);         // no data: zero bytes
    EXPECT_EQ(w.AddBinary(Text("ab"), -4, 2), 2);
    EXPECT_EQ(w.AddBinary(Text("ab"), 2, 0), 0);  // width 0 adds nothing
    EXPECT_EQ(Of(w.Finish()), (Bytes{18,   0,    0,    0,    7,   0,   0,   0, 0xFE, 0xFF, 0xFF,
                                     0xFF, 0xFF, 0xFF, 0x34, 'a', 'b', 'c', 0, 0,    0,    0}));
    EXPECT_TRUE(w.Finish().empty());  // nothing open any more

    // Past the limit the packet stops growing (no width allocates more) and is refused at the end.
    w.Begin(8);
    EXPECT_EQ(w.AddBinary(Text("a"), 1, 60), 60);
    EXPECT_EQ(w.AddBinary(Text("a"), 1, 0x7FFFFFFF), -1);
    EXPECT_TRUE(w.Overflowed());
    EXPECT_LE(w.Size(), 72u);
    EXPECT_EQ(w.AddInt(1, 1), -1);
    EXPECT_TRUE(w.Finish().empty());
    // A new packet starts clean.
    w.Begin(9);
    EXPECT_EQ(w.AddBinary(nullptr, 0, 60), 60);
    EXPECT_EQ(w.Finish().size(), 68u);
}

std::vector<std::pair<int32_t, Bytes>> ReadAll(knet::FrameReader& r) {
    std::vector<std::pair<int32_t, Bytes>> out;
    knet::Frame f;
    while (r.Next(f) == knet::Scan::Frame)
        out.emplace_back(f.cmd, Bytes(f.fields, f.fields + f.size));
    return out;
}

TEST(KnetCodec, TheSplitterGivesTheSameFramesWhateverTheChunks) {
    Bytes stream = Command1000();
    const uint8_t ping[] = {1, 1, 0, 0, 0};
    for (const Bytes& more : {knet::PacketWriter::Encode(0, ping), knet::PacketWriter::Encode(-1, {}),
                              knet::PacketWriter::Encode(42, {}), Command1000()})
        stream.insert(stream.end(), more.begin(), more.end());

    knet::FrameReader whole(knet::kDefaultMaxPackSize);
    whole.Feed(stream.data(), stream.size());
    const auto want = ReadAll(whole);
    ASSERT_EQ(want.size(), 5u);
    EXPECT_EQ(want[1].first, 0);
    EXPECT_EQ(want[2].first, -1);
    EXPECT_TRUE(want[3].second.empty());

    for (size_t chunk : {size_t{1}, size_t{3}, size_t{7}, size_t{8}, size_t{13}}) {
        knet::FrameReader r(knet::kDefaultMaxPackSize);
        std::vector<std::pair<int32_t, Bytes>> got;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            r.Feed(stream.data() + at, std::min(chunk, stream.size() - at));
            auto part = ReadAll(r);
            got.insert(got.end(), part.begin(), part.end());
        }
        EXPECT_EQ(got, want) << "chunks of " << chunk;
        EXPECT_EQ(r.Buffered(), 0u);
    }
}

TEST(KnetCodec, AHeaderOutsideTheLimitsEndsTheStreamAfterTheFramesBeforeIt) {
    for (uint32_t bad : {0u, 3u, 65u, 0xFFFFFFFFu}) {
        Bytes stream = knet::PacketWriter::Encode(5, Bytes{1, 2});
        uint8_t header[8] = {};
        knet::PutU32(header, bad);
        stream.insert(stream.end(), header, header + 8);
        Bytes after = knet::PacketWriter::Encode(6, {});
        stream.insert(stream.end(), after.begin(), after.end());

        knet::FrameReader r(64);
        r.Feed(stream.data(), stream.size());
        knet::Frame f;
        ASSERT_EQ(r.Next(f), knet::Scan::Frame);
        EXPECT_EQ(f.cmd, 5);
        EXPECT_EQ(r.Next(f), knet::Scan::BadLength) << bad;
        EXPECT_TRUE(r.Failed());
        EXPECT_EQ(r.BadLength(), bad);
        EXPECT_EQ(r.Next(f), knet::Scan::BadLength);  // nothing after it
    }
    // The limit itself is allowed.
    knet::FrameReader r(64);
    Bytes edge = knet::PacketWriter::Encode(5, Bytes(60, 0));
    r.Feed(edge.data(), edge.size());
    knet::Frame f;
    EXPECT_EQ(r.Next(f), knet::Scan::Frame);
}

}  // namespace
