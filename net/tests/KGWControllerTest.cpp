// The access-gateway client: the library's answers handed over to the main thread and parsed there, the
// scripts' controller with its log lines and kept state, and the whole road through our library against the
// testkit HTTP server as the token service.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "net/kgw/KGWController.h"
#include "net/kgw/KGWLib.h"
#include "net/kgw/KGWProxy.h"
#include "net/kgw/KgwHandOver.h"
#include "net/tests/KgwService.h"
#include "net/tests/NetFixture.h"
#include "testkit/HttpServer.h"

namespace {

using KVPublic::KGW::KgwHandOver;
using KVPublic::KGW::KgwInfo;
using KVPublic::KGW::KGWLib;
using KVPublic::KGW::KGWProxy;
using KVPublic::KGW::KgwServerInfo;

// The numbers are texts, as the token answer carries them. Each "normal" list holds an address,
// two ports and one more number, in that order.
const std::string kTwoServers =
    R"({"bsid":"8","port":"9","token":"tok","servers":[{"s":[{"normal":["10.1.1.1","7001","7002","1"]},)"
    R"({"normal":["10.1.1.2","7003","7004","0"]}]}]})";

class KGWClient : public nettest::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        // Opened after the base SetUp, so that the speed test's FAST_IP and FAST_PORT go to the
        // data path in force for this test.
        engine::settings::Open(engine::Device().persistentDataPath);
        // The controller's state is static and would carry over from the test before. The
        // callbacks are set after the reset.
        nettest::ResetKgwController();
        KGWController::OnToKenSucceedCallback = [this] { outcomes.push_back("succeeded"); };
        KGWController::OnToKenFailedCallback = [this] { outcomes.push_back("failed"); };
        // Destroyed first so that the next call builds a new receiver and not one left from an
        // earlier test.
        KGWProxy::DestroyInstance();
        KGWProxy::Instance();  // the receiver object
        // Taking a string empties its slot. An answer left over from an earlier test would
        // otherwise be handled in this one's first frame.
        KgwHandOver::Take(KgwHandOver::Slot::Token);
        KgwHandOver::Take(KgwHandOver::Slot::Delay);
    }
    void TearDown() override {
        // The library is shut down first, while the controller and the receiver it may still call
        // are in place. The reset then follows before `this`, which the callbacks capture, goes
        // away.
        KGWLib::AccessDestroy();
        nettest::ResetKgwController();
        NetFixture::TearDown();
    }
    // A token answer as the library delivers it, handled at the next frame by the controller's handler.
    void Answer(int32_t type, int32_t result, const std::string& data) {
        // The handler is set anew for each answer. The library callback on the next line only
        // stores the string, and nothing is parsed until the test steps a frame.
        KGWProxy::Instance().KgwManager()->AccessTokenCB = &KGWController::AccessTokenCB;
        KGWLib::OnGetAccessTokenCB(type, result, data.c_str(), 0);
    }
    void Delay(const std::string& info) {
        KGWProxy::Instance().KgwManager()->AccessDelayCB = &KGWController::AccessDelayCB;
        KGWLib::OnGetAccessDelayCB(info.c_str(), 0);
    }
    std::vector<std::string> outcomes;
};

TEST_F(KGWClient, TokenAnswerGivesTheServersInOrderOnceEach) {
    Answer(2, 0, kTwoServers);
    Frames(1);
    // An ASSERT, because the pointer is dereferenced on the next line.
    ASSERT_TRUE(KGWController::oKgwInfo);
    const KgwInfo& info = *KGWController::oKgwInfo;
    EXPECT_TRUE(info.Success);
    EXPECT_EQ(info.Token, "tok");
    EXPECT_EQ(info.BsID, 8);
    EXPECT_EQ(info.Port, 9);
    // The first four values come from the "normal" list, turned from text into numbers. The last 0
    // is not in the answer.
    EXPECT_EQ(info.ServerInfo,
              (std::vector<KgwServerInfo>{{"10.1.1.1", 7001, 7002, 1, 0}, {"10.1.1.2", 7003, 7004, 0, 0}}));
    EXPECT_EQ(KGWController::sToken, "tok");
    EXPECT_EQ(outcomes, std::vector<std::string>{"succeeded"});
    EXPECT_TRUE(log.Contains("K27：KGW请求是否成功：True"));
    EXPECT_TRUE(log.Contains("K27：获得IP和Port分别为：10.1.1.1 7001"));
    EXPECT_TRUE(log.Contains("K27：获得IP和Port分别为：10.1.1.2 7003"));

    using IpPort = std::pair<std::string, int32_t>;
    // Each call moves a cursor on by one server. Past the last it gives an empty address and port
    // 0 instead of starting over, so a caller can try each server once.
    EXPECT_EQ(KGWController::GetIpAndPort(), (IpPort{"10.1.1.1", 7001}));
    EXPECT_EQ(KGWController::GetIpAndPort(), (IpPort{"10.1.1.2", 7003}));
    EXPECT_EQ(KGWController::GetIpAndPort(), (IpPort{"", 0}));
    // A new token result does not set the cursor back.
    Answer(2, 0, kTwoServers);
    Frames(1);
    EXPECT_EQ(KGWController::GetIpAndPort(), (IpPort{"", 0}));
}

TEST_F(KGWClient, TokenStringsThatFailOrCannotBeRead) {
    // Success needs type 2 and result 0. Only the first two bars divide the string, so the one in
    // "a|b" stays in the payload, while "2|0" lacks its second bar and is unreadable. An entry
    // with fewer than four values is skipped and a fifth value ignored, which leaves one server in
    // the second case. A port that is not a number, as "b" in the last case, fails the whole
    // answer.
    struct Case {
        std::string text;  // "type|result|payload" as the hand-over holds it
        bool success;
        size_t servers;
        std::string line;  // "" for none expected
    } cases[] = {
        {"2|0|" + kTwoServers, true, 2, ""},
        // Short lists and entries without a list are skipped.
        {R"(2|0|{"bsid":"8","port":"9","servers":[{"s":[{"normal":["10.1.1.1","7001","7002"]},{"echo":["a","1"]},)"
         R"({"normal":["10.1.1.3","7005","7006","0","more"]}]}]})",
         true, 1, ""},
        // "|" inside a text of the answer.
        {R"(2|0|{"bsid":12,"port":"9","desc":"a|b","servers":[]})", true, 0, ""},
        {"1|0|x", false, 0, "请求kgw失败，得到返回值：type=1，result=0"},
        {"3|-1|", false, 0, "请求kgw失败，得到返回值：type=3，result=-1"},
        {"2|7|{}", false, 0, "请求kgw失败，得到返回值：type=2，result=7"},
        {"2|0", false, 0, "unreadable token answer"},
        {"x|0|{}", false, 0, "unreadable token answer"},
        {"2|0|not json", false, 0, "unreadable token answer"},
        {R"(2|0|{"bsid":"x","port":"9","token":"secret-token"})", false, 0, "unreadable token answer"},
        {R"(2|0|{"bsid":"8","port":"9","servers":[{"s":[{"normal":["a","b","1","0"]}]}]})", false, 0,
         "unreadable token answer"},
    };
    for (const auto& c : cases) {
        outcomes.clear();
        log.Clear();
        // Written straight into the slot, which lets the test use strings the library callback
        // would not form, such as "2|0" or "x|0|{}".
        KVPublic::KGW::KgwHandOver::Put(KgwHandOver::Slot::Token, c.text);
        KGWProxy::Instance().KgwManager()->AccessTokenCB = &KGWController::AccessTokenCB;
        Frames(1);
        // Taken from the manager, whose Info is replaced by a failed answer too: Success is false
        // and the server list is empty.
        const KgwInfo& info = KGWProxy::Instance().KgwManager()->Info;
        EXPECT_EQ(info.Success, c.success) << c.text;
        EXPECT_EQ(info.ServerInfo.size(), c.servers) << c.text;
        EXPECT_EQ(outcomes, std::vector<std::string>{c.success ? "succeeded" : "failed"}) << c.text;
        if (!c.line.empty()) {
            EXPECT_TRUE(log.Contains(c.line)) << c.text;
        }
        // Checked for every case, but aimed at the answer that holds a token and a bad "bsid": the
        // log line for an unreadable answer must not quote it.
        EXPECT_FALSE(log.Contains("secret-token")) << c.text;
        if (!c.success) {
            EXPECT_TRUE(log.Contains("K27：KGW请求是否成功：False")) << c.text;
        }
    }
    // A failure keeps the last successful token.
    EXPECT_EQ(KGWController::sToken, "");
}

TEST_F(KGWClient, OnlyTheNewestStringOfAFrameIsHandled) {
    // Both answers come before a frame is stepped. The slot holds one string, so the second
    // replaces the first, which would have added "failed".
    Answer(1, 0, "x");
    Answer(2, 0, kTwoServers);
    Frames(1);
    EXPECT_EQ(outcomes, std::vector<std::string>{"succeeded"});
    Frames(2);
    EXPECT_EQ(outcomes, std::vector<std::string>{"succeeded"});  // each string handled once
}

TEST_F(KGWClient, SpeedTestAnswersKeepTheFastestServer) {
    // Old values to start from, so that the first case shows them replaced.
    engine::settings::SetString("FAST_IP", "old");
    engine::settings::SetInt("FAST_PORT", 1);
    struct Case {
        std::string info;
        std::string ip;  // what FAST_IP holds afterwards
        int port;
        bool failed;
    } cases[] = {
        {R"({"s":["10.1.1.2,7003,7004","35"],"s_type":1})", "10.1.1.2", 7003, false},
        {R"({"bsid":8,"s":["10.1.1.3,7005,7006","3"],"s_type":0,"token":""})", "10.1.1.3", 7005, false},
        {"{}", "10.1.1.3", 7005, true},
        {R"({"s":["10.1.1.4,7007","3"]})", "10.1.1.3", 7005, true},
        {R"({"s":["10.1.1.4,x,7008","3"]})", "10.1.1.3", 7005, true},
        {R"({"s":["10.1.1.4,7007,7008"]})", "10.1.1.3", 7005, true},
        {R"({"s":["10.1.1.4,7007,7008","3"],"bsid":"8"})", "10.1.1.3", 7005, true},
        {"not json", "10.1.1.3", 7005, true},
    };
    for (const auto& c : cases) {
        log.Clear();
        Delay(c.info);
        Frames(1);
        EXPECT_EQ(engine::settings::GetString("FAST_IP"), c.ip) << c.info;
        EXPECT_EQ(engine::settings::GetInt("FAST_PORT"), c.port) << c.info;
        // Compared in both directions: the failure line must appear for a bad answer and stay away
        // for a good one.
        EXPECT_EQ(log.Contains("kgw请求测速失败"), c.failed) << c.info;
        if (!c.failed) {
            EXPECT_TRUE(log.Contains("K27：测速最快业务服结果：" + c.ip + " " + std::to_string(c.port)));
        }
    }
    // The failure line masks the answer's token.
    log.Clear();
    // Fails because "s" is empty. The rest of the answer is logged as it came, with only the
    // token's value replaced.
    Delay(R"({"token":"credential","s":[]})");
    Frames(1);
    EXPECT_TRUE(log.Contains(R"(kgw请求测速失败{"token":"****","s":[]})"));
    EXPECT_FALSE(log.Contains("credential"));
}

TEST_F(KGWClient, WithoutATokenResultNothingStartsAndNoReportIsSent) {
    log.Clear();
    // Without servers from a token answer there is nothing to measure, so not even the line
    // announcing the speed test is logged. GameTerminate still logs its cleaning up.
    KGWController::AccessDelay();
    KGWController::GameTerminate();
    EXPECT_FALSE(log.Contains("测速"));
    EXPECT_TRUE(log.Contains("K27：结束游戏清理KGW"));
    // The report repeats values of the token request. With no request made it is refused before
    // the library is called, so no return value is logged.
    KGWController::SendKgwResult(0, "tok", {"10.1.1.1"}, 12);
    EXPECT_TRUE(log.Contains("no token request yet"));
    EXPECT_FALSE(log.Contains("KGW连接结果反馈返回值"));
    EXPECT_EQ(KGWController::GetIpAndPort(), (std::pair<std::string, int32_t>{"", 0}));
}

TEST_F(KGWClient, ReceiverSurvivesASceneLoadInItsFirstFrameAndItsLossDropsAnswers) {
    // The receiver was made in SetUp, and the scene is changed before this test steps a frame. The
    // new scene is empty, so the receiver is there afterwards only if it outlives the load.
    player->Scenes().Register("Other", [](engine::Scene&) {});
    player->Scenes().Load("Other");
    Frames(2);
    ASSERT_NE(KGWProxy::Instance().KgwManager(), nullptr);
    EXPECT_EQ(KGWProxy::Instance().GetKGWSDKVersion(), "kgw 1.0");

    // Takes effect at once, without a frame. From here on the proxy must answer with neutral
    // values: no manager, 0 and an empty version.
    engine::DestroyImmediate(engine::scene::Find("KgwProxy"));
    EXPECT_EQ(KGWProxy::Instance().KgwManager(), nullptr);
    log.Clear();
    KGWController::GetToken(7, 8, 9, "c");
    EXPECT_TRUE(log.Contains("没有KgwManager"));
    EXPECT_EQ(KGWProxy::Instance().GameTerminate(), 0);
    EXPECT_EQ(KGWProxy::Instance().GetKGWSDKVersion(), "");
    KGWLib::OnGetAccessTokenCB(2, 0, kTwoServers.c_str(), 0);  // dropped: no receiver
    // The answer must not wait in the slot either, or a receiver made later would handle it as
    // new.
    EXPECT_FALSE(KgwHandOver::Take(KgwHandOver::Slot::Token));
}

TEST_F(KGWClient, CopyKGWPutsThePackagedSettingsInPlaceOnce) {
    std::string packaged = engine::Device().streamingAssetsPath + "/PubData/kgw";
    engine::files::CreateFolder(packaged);
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before CopyKGW reads it.
    std::ofstream(packaged + "/kgw.ini") << "[token]\nurl=http://127.0.0.1:1/kgw/token\n";
    std::string target = engine::Device().persistentDataPath + "/PubData/kgw/kgw.ini";
    KGWController::CopyKGW();
    std::stringstream copied;
    copied << std::ifstream(target).rdbuf();
    EXPECT_EQ(copied.str(), "[token]\nurl=http://127.0.0.1:1/kgw/token\n");

    // Different contents on purpose: a second copy would bring the packaged text back, so "kept"
    // shows that an existing file is left alone.
    std::ofstream(target) << "kept";
    KGWController::CopyKGW();
    std::stringstream again;
    again << std::ifstream(target).rdbuf();
    EXPECT_EQ(again.str(), "kept");
}

// The road through our library: token request, the servers, the speed test, the connect report.
TEST_F(KGWClient, ThroughTheLibraryToTheTokenServiceAndBack) {
    nettest::KgwService kgw;
    testkit::TokenService& service = kgw.service;
    const std::string& folder = kgw.folder;

    // A client id outside ASCII, so that the request and the report below also show it passing
    // through unchanged.
    KGWController::GetToken(7, 8, 9, "游");
    EXPECT_TRUE(log.Contains("开始向KGW服务器请求Token参数"));
    EXPECT_TRUE(log.Contains("请求Token成功"));
    // The request's own log lines are there as soon as GetToken returns. The answer comes later
    // and is handled in a frame, so the test has to step until then.
    ASSERT_TRUE(StepUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<std::string>{"succeeded"});
    ASSERT_EQ(service.Tokens().size(), 1u);
    // A copy of the issued token, so that the last line can still look for it after GameTerminate.
    const testkit::TokenService::Issued issued = service.Tokens()[0];
    EXPECT_EQ(KGWController::sToken, issued.token);
    EXPECT_EQ(issued.proid, 7);
    EXPECT_EQ(issued.bsid, 8);
    EXPECT_EQ(issued.cid, "游");
    auto requests = service.Requests("/kgw/token");
    ASSERT_EQ(requests.size(), 1u);
    // The body is compared as text, so the order of the fields and number against string count as
    // well as the values.
    EXPECT_EQ(requests[0].body,
              R"({"proid":7,"bsid":8,"port":9,"cid":"游","client_use":"","conf":")" + folder +
                  R"(/kgw.ini","conf_data":{},"echo_real":1,"switch_limit":20,"switch_open":1})");

    // The only server refuses connections: the speed test finds none and keeps nothing.
    KGWController::AccessDelay();
    EXPECT_TRUE(log.Contains("K27：向KGW服务器发起测速"));
    EXPECT_TRUE(log.Contains("请求测速成功"));
    // Like the token, the speed test's result arrives later. The log line is the sign to wait for,
    // because a failure changes no setting.
    ASSERT_TRUE(StepUntil([&] { return log.Contains("kgw请求测速失败"); }));
    EXPECT_EQ(engine::settings::GetString("FAST_IP"), "");

    KGWController::SendKgwResult(0, "tok", {}, 12);
    EXPECT_TRUE(log.Contains("KGW连接结果反馈返回值1"));
    // The return value 1 is logged before the report has reached the service, so its arrival is
    // waited for separately.
    ASSERT_TRUE(StepUntil([&] { return !service.Results().empty(); }));
    std::string report = service.Results()[0];
    EXPECT_EQ(report, R"({"error_type":0,"proid":7,"bsid":8,"port":9,"cid":"游","uid":12,"token":"tok",)"
                      R"("server":[{"info":[]}],"platform":""})");
    // Counted in bytes: the client id is one character but three bytes in UTF-8, so the 114
    // characters make 116.
    EXPECT_EQ(report.size(), 116u);

    KGWController::GameTerminate();
    EXPECT_FALSE(log.Contains(issued.token));  // the token reaches no log line
}

}  // namespace
