// The access-gateway library bound by name: its entry points through the registered library, and the
// hand-over of its answers from its own thread to the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "net/kgw/KGWLib.h"
#include "net/kgw/KgwHandOver.h"
#include "net/kgw/KgwJson.h"
#include "testkit/HttpServer.h"
#include "testkit/TempFolder.h"

namespace {

using KVPublic::KGW::KgwHandOver;
using KVPublic::KGW::KGWLib;
using Slot = KgwHandOver::Slot;
using namespace std::chrono_literals;

// The tests drive the library through KGWLib and read its answers from KgwHandOver's slots, which
// are static and so outlive a test. SetUp therefore marks the manager alive and empties both
// slots, since a text left by an earlier test would be taken as this one's answer. TearDown
// destroys the library's access first and only then marks the manager gone.
class KGWLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        KgwHandOver::SetManagerAlive(true);
        KgwHandOver::Take(Slot::Token);
        KgwHandOver::Take(Slot::Delay);
    }
    void TearDown() override {
        KGWLib::AccessDestroy();
        KgwHandOver::SetManagerAlive(false);
    }
    // Polls every 10 ms, up to 500 times, so a missing answer costs about five seconds and gives
    // nullopt. Take empties the slot, so a second Await waits for a new answer.
    static std::optional<std::string> Await(Slot slot) {
        for (int i = 0; i < 500; ++i) {
            if (auto t = KgwHandOver::Take(slot)) return t;
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }
};

TEST_F(KGWLibTest, EntryPointsAnswerThroughTheHandOver) {
    KGWLib::BindAll();
    EXPECT_EQ(KGWLib::GetKGWVersion(), "kgw 1.0");

    testkit::HttpServer server;
    server.Start();
    testkit::Reply answer;
    answer.body = R"({"bsid":"8","result":"0","token":"tok","servers":[{"s":[{"normal":["127.0.0.1",")" +
                  std::to_string(testkit::HttpServer::RefusedPort()) + R"(","0","1"]}]}]})";
    server.Answer("/kgw/token", answer);
    testkit::TempFolder folder;
    // The temporary stream closes at the end of this statement, so the settings are on disk before
    // the request names them through param.conf.
    std::ofstream(folder / "kgw.ini")
        << "[token]\nurl=" << server.Url("/kgw/token") << "\n[delay]\nround_timeout_ms=200\n";

    KVPublic::KGW::KgwParam param;
    param.proid = 7;
    param.bsid = 8;
    param.port = 9;
    param.conf = folder / "kgw.ini";
    std::string json = KVPublic::KGW::KgwJson::Write(param);
    ASSERT_EQ(KGWLib::KGWAccessRequest(json), 1);
    // A token text is type, code and body joined by bars: type 2 with code 0 carries the server's
    // body unchanged.
    EXPECT_EQ(Await(Slot::Token).value_or("(none)"), "2|0|" + answer.body);
    ASSERT_EQ(server.Requests("/kgw/token").size(), 1u);
    EXPECT_EQ(server.Requests("/kgw/token")[0].body, json);

    // Every entry answers with a refused connection: no server is fastest.
    ASSERT_EQ(KGWLib::KGWAccessDelay(json, 2), 1);
    EXPECT_EQ(Await(Slot::Delay).value_or("(none)"), "{}");

    server.Stop();
    // With the server stopped the request is still accepted with 1, and the failure comes later
    // through the slot. The unusable "{}" below is refused at once with 0.
    ASSERT_EQ(KGWLib::KGWAccessRequest(json), 1);
    EXPECT_EQ(Await(Slot::Token).value_or("(none)"), "3|-1|");
    EXPECT_EQ(KGWLib::KGWAccessRequest("{}"), 0);
    EXPECT_EQ(KGWLib::HttpSend("{}", 2, 1), 0);  // the settings name no result address
}

TEST_F(KGWLibTest, SlotsKeepTheNewestTextUntilTakenAndDropWithoutManager) {
    KGWLib::OnGetAccessTokenCB(2, 0, "first", 0);
    // Replaces "first" before anyone took it; the null text becomes an empty body, giving "1|-5|".
    KGWLib::OnGetAccessTokenCB(1, -5, nullptr, 0);
    KGWLib::OnGetAccessDelayCB("{}", 0);
    EXPECT_EQ(KgwHandOver::Take(Slot::Token).value_or("(none)"), "1|-5|");
    EXPECT_FALSE(KgwHandOver::Take(Slot::Token));
    EXPECT_EQ(KgwHandOver::Take(Slot::Delay).value_or("(none)"), "{}");

    // Texts arriving now are dropped, not held back: marking the manager alive again brings none
    // of them out.
    KgwHandOver::SetManagerAlive(false);
    KGWLib::OnGetAccessTokenCB(2, 0, "x", 0);
    KGWLib::OnGetAccessDelayCB("{}", 0);
    KgwHandOver::SetManagerAlive(true);
    EXPECT_FALSE(KgwHandOver::Take(Slot::Token));
    EXPECT_FALSE(KgwHandOver::Take(Slot::Delay));
}

TEST_F(KGWLibTest, HandOverFromAnotherThreadLosesNoNewestText) {
    std::atomic<bool> done{false};
    std::thread library([&] {
        for (int i = 0; i < 20000; ++i)
            KGWLib::OnGetAccessTokenCB(2, i, "d", 0);
        done = true;
    });
    int last = -1;
    while (!done.load()) {
        if (auto t = KgwHandOver::Take(Slot::Token)) {
            // For "2|41|d", substr(2) leaves "41|d" and stoi stops at the bar, giving 41. Numbers
            // may be skipped, but may not repeat or go back.
            int n = std::stoi(t->substr(2));
            EXPECT_GT(n, last);  // each text handled once, in order
            last = n;
        }
    }
    library.join();
    // The last text can arrive after the loop's final Take but before done is seen, so the slot is
    // read once more after the join.
    if (auto t = KgwHandOver::Take(Slot::Token)) last = std::stoi(t->substr(2));
    EXPECT_EQ(last, 19999);
}

}  // namespace
