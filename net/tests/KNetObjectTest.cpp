// The transport binding: the library's entry points bound by name, and KNetObject's fields on the wire as the
// test game server receives them.
#include <gtest/gtest.h>

#include <string>

#include "engine/Bytes.h"
#include "net/kvnet/KNetDll.h"
#include "net/kvnet/KNetObject.h"
#include "net/tests/NetFixture.h"

namespace {

using engine::Bytes;
using KVPublic::KVNet::KNetObject;

// Each test drives a real KNetObject against the fixture's game server and compares what arrives
// there byte by byte. Nothing moves by itself: the waiting conditions call Process on every step,
// and a test that skips it would wait in vain.
class KNetObjectTest : public nettest::NetFixture {
protected:
    // A transport object connected to the test server.
    std::unique_ptr<KNetObject> Connected() {
        auto net = std::make_unique<KNetObject>();
        EXPECT_EQ(net->ConnectTcp("127.0.0.1", static_cast<uint16_t>(port)), 0);
        // Both ends must agree, as the client may count as connected before the server has
        // accepted it. The count is compared with exactly 1, so this works for the first
        // connection of a test only.
        EXPECT_TRUE(StepUntil([&] {
            net->Process();
            return net->IsConnected() == 1 && server.AcceptedCount() == 1;
        }));
        return net;
    }
    // The fields of the packets the server received, once `count` have arrived.
    std::vector<Bytes> Fields(KNetObject& net, size_t count) {
        // A timeout is recorded but does not stop the test, and more than `count` packets may come
        // back, so callers check the size before they index.
        EXPECT_TRUE(StepUntil([&] {
            net.Process();
            return server.Received().size() >= count;
        }));
        std::vector<Bytes> out;
        for (const auto& p : server.Received())
            out.push_back(p.fields);
        return out;
    }
};

TEST_F(KNetObjectTest, EveryEntryPointIsBoundByName) {
    EXPECT_NO_THROW(KVPublic::KVNet::KNetDll::BindAll());
}

TEST_F(KNetObjectTest, LengthPrefixedTexts) {
    auto net = Connected();
    // The lengths sit on both sides of what a prefix can hold: 255 and 256 for one byte, 65535 and
    // 65536 for two.
    const std::string s255(255, 'a'), s256(256, 'b'), s65535(65535, 'c'), s65536(65536, 'd');
    struct Case {
        std::string text;
        int32_t prefix;
        int32_t result;
        Bytes fields;  // what reaches the server; empty: the packet went without the field
    };
    Bytes b255{0xFF};
    b255.insert(b255.end(), s255.begin(), s255.end());
    Bytes b65535{0xFF, 0xFF};
    b65535.insert(b65535.end(), s65535.begin(), s65535.end());
    const Case cases[] = {
        {s255, 1, 255, b255},
        {s256, 1, -1, {}},
        {s65535, 2, 65535, b65535},
        {s65536, 2, -1, {}},
        {"x", 0, -1, {}},
        {"x", 3, -1, {}},
        {"\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97",
         1,
         9,  // three 3-byte characters: the prefix counts bytes
         {0x09, 0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87, 0xE5, 0xAD, 0x97}},
    };
    // A refused text leaves the prepared packet usable, so it is still sent, with no fields. That
    // gives one packet per case and keeps the received index equal to the case index.
    for (const Case& c : cases) {
        net->PacketPrepare(7);
        EXPECT_EQ(net->PacketAddSL(c.text, c.prefix), c.result)
            << c.text.size() << " bytes, prefix " << c.prefix;
        net->PacketSend();
    }
    std::vector<Bytes> got = Fields(*net, std::size(cases));
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], cases[i].fields) << "case " << i;
}

TEST_F(KNetObjectTest, FieldsOfEveryKind) {
    auto net = Connected();
    net->PacketPrepare(1000);
    net->PacketAddI(1, 1);
    net->PacketAddI(300, 2);
    net->PacketAddI(-5, 4);
    net->PacketAddLong(-1, 8);
    net->PacketAddS("ab", 4);
    net->PacketAddSL("h\xC3\xA9llo", 1);
    const Bytes array{9, 8, 7};
    net->PacketAddBinaryS(array, 0);  // width 0: the whole array
    net->PacketAddBinaryS(array, 2);
    net->PacketAddS("abc", 0);  // width 0 adds nothing
    net->PacketSend();
    std::vector<Bytes> got = Fields(*net, 1);
    ASSERT_EQ(got.size(), 1u);
    // Numbers go low byte first: 300 in two bytes is 2C 01, and -5 in four is FB FF FF FF. "ab" in
    // width 4 is padded with two zeros. The prefix 06 counts bytes, since é takes two. The array
    // follows whole, then cut to 9, 8: 31 bytes in all.
    EXPECT_EQ(got[0], (Bytes{0x01, 0x2C, 0x01, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                             0xFF, 0xFF, 0xFF, 0xFF, 0x61, 0x62, 0,    0,    0x06, 0x68, 0xC3,
                             0xA9, 0x6C, 0x6C, 0x6F, 9,    8,    7,    9,    8}));

    // The server's answer read back through the same object.
    server.SendToAll(testkit::Frame(5, testkit::Fields().I(224, 1).I(-1, 2).S("id", 4).I(6, 1)));
    // RecvPacket returns the command of the packet that the Unpack calls then read, front to back,
    // so their order must match the order in which the fields were added.
    ASSERT_TRUE(StepUntil([&] {
        net->Process();
        return net->RecvPacket() == 5;
    }));
    EXPECT_EQ(net->UnpackInt(1), 224);
    // Two-byte values are read without a sign: the -1 that was sent comes back as 65535.
    EXPECT_EQ(net->UnpackInt(2), 65535);
    EXPECT_EQ(net->UnpackString(4), std::string("id\0\0", 4));  // the padding reaches the host
    // A negative count consumes nothing, so the last byte, 6, is still there for the next read.
    EXPECT_EQ(net->UnpackBinaryS(-1), Bytes{});
    EXPECT_EQ(net->UnpackBinaryS(5), Bytes{6});  // fewer bytes than asked: the shorter copy
    EXPECT_EQ(net->UnpackString(1), "");
    // 0 means no packet is waiting, unlike the -1 a destroyed object gives.
    EXPECT_EQ(net->RecvPacket(), 0);
}

TEST_F(KNetObjectTest, ADestroyedObjectIsInert) {
    KNetObject net;
    ASSERT_NE(net.Handle(), nullptr);
    net.Destroy();
    // A second Destroy must do no harm, as the handle is already null.
    net.Destroy();
    EXPECT_EQ(net.Handle(), nullptr);
    EXPECT_EQ(net.IsConnected(), -1);
    EXPECT_EQ(net.ConnectTcp("127.0.0.1", 1), -1);
    EXPECT_EQ(net.PacketPrepare(1), -1);
    EXPECT_EQ(net.PacketSend(), -1);
    EXPECT_EQ(net.RecvPacket(), -1);
    EXPECT_EQ(net.PacketAddSL("x", 1), -1);
    EXPECT_EQ(net.UnpackInt(4), 0);
    EXPECT_EQ(net.UnpackString(4), "");
    EXPECT_TRUE(net.UnpackBinaryS(4).empty());
    // These calls return nothing to compare; the test only requires that they come back without a
    // crash on the null handle.
    net.PacketAddI(1, 1);
    net.PacketAddS("x", 1);
    net.PacketAddBinaryS(Bytes{1}, 1);
    net.NakeSend(Bytes{1}, 1);
    net.SetSeed(3);
    net.Process();
}

TEST_F(KNetObjectTest, AHostTextWithANulByteIsRefused) {
    KNetObject net;
    // The explicit length 12 keeps the NUL and the ".9" after it. Cut at the NUL, the text would
    // be the test server's own address and the connection could succeed, hiding the difference.
    EXPECT_EQ(net.ConnectTcp(std::string("127.0.0.1\0.9", 12), static_cast<uint16_t>(port)), -1);
    EXPECT_EQ(net.IsConnected(), -1);
}

TEST_F(KNetObjectTest, RawBytesNeverReadPastTheArray) {
    server.SetBehaviour({testkit::GameServer::Echo::Raw});
    auto net = Connected();
    const Bytes data{'G', 'O', '!'};
    // Two bytes, then three after clamping, then none: five in total.
    net->NakeSend(data, 2);
    net->NakeSend(data, 1000);  // clamped to the array
    net->NakeSend(data, -4);    // nothing
    ASSERT_TRUE(StepUntil([&] {
        net->Process();
        return server.BytesReceived() >= 5;
    }));
    // The wait ends at five or more, so further frames give any surplus bytes time to arrive
    // before the exact count is checked.
    Frames(2);
    EXPECT_EQ(server.BytesReceived(), 5u);
}

TEST_F(KNetObjectTest, ARefusedSendIsOneWarning) {
    KNetObject fresh;  // never connected: the library refuses the packet
    fresh.PacketPrepare(321);
    fresh.PacketAddI(1, 4);
    EXPECT_EQ(fresh.PacketSend(), -1);
    // The 12 bytes are the whole packet, of which the one field takes 4.
    EXPECT_TRUE(log.Contains("KNetObject.PacketSend: the packet of command 321 (12 bytes) was not sent"));
}

}  // namespace
