// The public command's handler table: packets of command 209 from the test game server, dispatched by their
// sub id from the connection's command callback.
#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/sdk/Log.h"
#include "net/VLPublicProtocol.h"
#include "net/tests/NetFixture.h"

namespace {

using Strings = std::vector<std::string>;
using Id = VLPublicMsgType;

// Makes an id from a plain number, including numbers outside one byte such as 65549 or -1, which
// the range test hands to RegisterMsgHandler.
Id Sub(int32_t v) {
    return static_cast<Id>(v);
}

// Each test starts with a connected client whose packets of command 209 go to the handler table.
// The handlers write to heard, while Deliver counts on events growing by one entry per packet,
// whether or not a handler took it.
class PublicProtocol : public nettest::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        RecordCallbacks();
        manager->Init();
        Connection()->Connect("127.0.0.1", port);
        ASSERT_TRUE(StepUntil([&] { return Connection()->IsConnected(); }));
        // The handler runs inside this callback and reads from the same connection, starting at
        // the field after the sub id.
        onPacket = [this](int32_t cmd) {
            if (cmd == 209) Table().GS2CPublic(Connection().get());
        };
    }
    void TearDown() override {
        // The table is a singleton and outlives the test, while the recorders capture this. A
        // handler left behind would point to a destroyed fixture, so the whole range of ids is
        // cleared; ids without a handler are passed over.
        for (int32_t id = 0; id < 256; ++id)
            Table().UnRegisterMsgHandler(Sub(id));
        KVPublic::Log::logLevel = KVPublic::LogLevel::Info;
        NetFixture::TearDown();
    }
    static VLPublicProtocol& Table() { return VLPublicProtocol::GetInstance(); }

    // A handler recording its name and the next field.
    NetMsgDelegate Recorder(std::string name) {
        // Reads two bytes as a number. A packet with no field left gives 0, which is how "zero 0"
        // comes about below.
        return [this, name](KVPublic::VL::NetInterface* net) {
            heard.push_back(name + " " + std::to_string(net->UnpackInt(2)));
        };
    }
    // Sends the packets and steps until the client has handed them all out.
    void Deliver(std::initializer_list<engine::Bytes> frames) {
        // Counted before sending, so earlier deliveries don't end the wait: with 3 entries and 4
        // frames it waits for 7. A failed ASSERT leaves only this helper, not the test that called
        // it.
        const size_t want = events.size() + frames.size();
        for (const auto& f : frames)
            server.SendToAll(f);
        ASSERT_TRUE(StepUntil([&] { return events.size() >= want; }));
    }

    Strings heard;
};

TEST_F(PublicProtocol, PacketsReachTheHandlerOfTheirSubId) {
    Table().RegisterMsgHandler(Id::GS2C_PUBLOGIN, Recorder("login"));
    Table().RegisterMsgHandler(Sub(13), Recorder("payment"));
    Table().RegisterMsgHandler(Sub(0), Recorder("zero"));
    // Sub id 34 has no handler, so it leaves its log line (0x22) and nothing in heard. The bare
    // frame of command 209 has no sub id; it is read as 0 and reaches the handler "zero", whose
    // own field is then 0 too.
    Deliver({testkit::PublicFrame(224, testkit::Fields().I(300, 2)),
             testkit::PublicFrame(13, testkit::Fields().I(5, 2)),
             testkit::PublicFrame(34, testkit::Fields().I(1, 2)), testkit::Frame(209)});
    EXPECT_EQ(heard, (Strings{"login 300", "payment 5", "zero 0"}));
    for (const char* line : {"GS2C：0xe0", "GS2C：0xd", "GS2C：0x22", "GS2C：0x0"})
        EXPECT_TRUE(log.Contains(line)) << line;
}

TEST_F(PublicProtocol, ASecondRegistrationKeepsTheFirst) {
    Table().RegisterMsgHandler(Id::GS2C_PUBLOGIN, Recorder("first"));
    Table().RegisterMsgHandler(Id::GS2C_PUBLOGIN, Recorder("second"));
    Table().RegisterMsgHandler(Sub(13), Recorder("first 13"));
    Table().RegisterMsgHandler(Sub(13), Recorder("second 13"));
    // The warning names the id by its enumerator where it has one, and otherwise by its number.
    EXPECT_TRUE(log.Contains("重复的网络事件监听, id=GS2C_PUBLOGIN"));
    EXPECT_TRUE(log.Contains("重复的网络事件监听, id=13"));
    Deliver({testkit::PublicFrame(224, testkit::Fields().I(1, 2)),
             testkit::PublicFrame(13, testkit::Fields().I(2, 2))});
    EXPECT_EQ(heard, (Strings{"first 1", "first 13 2"}));
}

TEST_F(PublicProtocol, AnUnregisteredIdIsIgnoredAndFreeAgain) {
    Table().RegisterMsgHandler(Id::GS2C_SUB_MACCOUNT, Recorder("account"));
    Table().UnRegisterMsgHandler(Id::GS2C_SUB_MACCOUNT);
    Table().UnRegisterMsgHandler(Id::GS2C_SUB_MACCOUNT);  // not there: nothing
    Deliver({testkit::PublicFrame(7, testkit::Fields().I(1, 2))});
    EXPECT_TRUE(heard.empty());
    log.Clear();
    Table().RegisterMsgHandler(Id::GS2C_SUB_MACCOUNT, Recorder("account again"));
    EXPECT_FALSE(log.Contains("重复的网络事件监听"));
    Deliver({testkit::PublicFrame(7, testkit::Fields().I(2, 2))});
    EXPECT_EQ(heard, Strings{"account again 2"});
}

TEST_F(PublicProtocol, IdsOutsideOneByteAreRefused) {
    // Cut to one byte, these ids would be 13, 0 and 255, all valid. Refusing them before any
    // narrowing keeps 65549 from taking the place of the handler for 13.
    for (int32_t id : {65536 + 13, 256, -1}) {
        Table().RegisterMsgHandler(Sub(id), Recorder("wide"));
        EXPECT_TRUE(log.Contains("VLPublicProtocol.RegisterMsgHandler: id " + std::to_string(id) +
                                 " is not a sub id (0 to 255); not registered"));
    }
    EXPECT_FALSE(Table().IsRegistered(Sub(13)));
    Table().RegisterMsgHandler(Sub(13), Recorder("payment"));  // the payment handler is not blocked
    Deliver({testkit::PublicFrame(13, testkit::Fields().I(3, 2))});
    EXPECT_EQ(heard, Strings{"payment 3"});
}

TEST_F(PublicProtocol, HandlersMayChangeTheTableAndFailWithoutHarm) {
    // The handler goes on using its captures after it has unregistered itself, so the dispatch
    // must keep the running callable alive until it returns.
    Table().RegisterMsgHandler(Sub(40), [&](KVPublic::VL::NetInterface* net) {
        Table().UnRegisterMsgHandler(Sub(40));  // itself, during its own call
        Table().RegisterMsgHandler(Sub(41), Recorder("registered by 40"));
        heard.push_back("40 " + std::to_string(net->UnpackInt(2)));
    });
    Table().RegisterMsgHandler(Sub(42),
                               [](KVPublic::VL::NetInterface*) { throw std::runtime_error("boom"); });
    // The first 40 removes itself and adds 41, 42 throws and becomes a log line, and 41 still
    // arrives. The last 40 finds no handler, so its 7 is missing from heard.
    Deliver({testkit::PublicFrame(40, testkit::Fields().I(9, 2)), testkit::PublicFrame(42),
             testkit::PublicFrame(41, testkit::Fields().I(8, 2)),
             testkit::PublicFrame(40, testkit::Fields().I(7, 2))});
    EXPECT_EQ(heard, (Strings{"40 9", "registered by 40 8"}));
    EXPECT_TRUE(log.Contains("VLPublicProtocol.GS2CPublic: the handler of sub id 42: boom"));
}

TEST_F(PublicProtocol, TheDispatchLineFollowsTheLogLevel) {
    // The level is a static and would carry over to later tests; TearDown sets it back to Info.
    KVPublic::Log::logLevel = KVPublic::LogLevel::Warning;
    Deliver({testkit::PublicFrame(34)});
    EXPECT_FALSE(log.Contains("GS2C："));
}

}  // namespace
