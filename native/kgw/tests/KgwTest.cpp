// The C entry points of kgw against the testkit HTTP server (the token service and the result sink) and
// loopback echo points for the speed test.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/text/Json.h"
#include "native/kgw/kgw.h"
#include "testkit/EchoPoint.h"
#include "testkit/HttpServer.h"
#include "testkit/TempFolder.h"

namespace {

using namespace std::chrono_literals;

// What the library called back with, gathered from its worker thread.
struct Calls {
    struct Token {
        int32_t type, result;
        std::string data;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Token> tokens;
    std::vector<std::string> delays;

    // A C callback carries no object, so the address of the Calls comes back through userData. The
    // text is copied because its pointer is good only during the call, and a null is stored as
    // "(null)" so that it fails a comparison instead of crashing the worker.
    static void OnToken(int32_t type, int32_t result, const char* data, intptr_t user) {
        auto* self = reinterpret_cast<Calls*>(user);
        std::lock_guard guard(self->lock);
        self->tokens.push_back({type, result, data ? data : "(null)"});
        self->changed.notify_all();
    }
    static void OnDelay(const char* info, intptr_t user) {
        auto* self = reinterpret_cast<Calls*>(user);
        std::lock_guard guard(self->lock);
        self->delays.push_back(info ? info : "(null)");
        self->changed.notify_all();
    }
    intptr_t User() { return reinterpret_cast<intptr_t>(this); }

    // Takes the oldest token callback, waiting for one if needed. After the time limit it gives
    // type 0, which is neither 2 nor 3, so a missing callback fails the test's comparison instead
    // of hanging it.
    Token NextToken(std::chrono::milliseconds wait = 10s) {
        std::unique_lock guard(lock);
        if (!changed.wait_for(guard, wait, [&] { return !tokens.empty(); })) return {0, 0, "(none)"};
        Token t = tokens.front();
        tokens.erase(tokens.begin());
        return t;
    }
    std::string NextDelay(std::chrono::milliseconds wait = 20s) {
        std::unique_lock guard(lock);
        if (!changed.wait_for(guard, wait, [&] { return !delays.empty(); })) return "(none)";
        std::string d = delays.front();
        delays.erase(delays.begin());
        return d;
    }
    // Counts the callbacks that NextToken and NextDelay have not taken yet.
    size_t Count() {
        std::lock_guard guard(lock);
        return tokens.size() + delays.size();
    }
};

// A token service, its settings file and the parameter naming it.
class KgwTest : public ::testing::Test {
protected:
    void SetUp() override { server.Start(); }
    // The worker is process-wide and outlives a test. Joining it here, while `calls` still exists,
    // keeps a late callback from writing into a destroyed fixture.
    void TearDown() override { AccessDestroy(); }

    // The temporary stream closes at the end of its statement, so the file is complete before its
    // path is handed out. Using a name again overwrites the earlier file.
    std::string WriteSettings(const std::string& text, const std::string& name = "kgw.ini") {
        std::ofstream(folder / name) << text;
        return folder / name;
    }
    std::string Settings(int tokenTimeoutMs = 5000, int roundTimeoutMs = 1000) {
        return WriteSettings("[token]\nurl=" + server.Url("/kgw/token") + "\ntimeout_ms=" +
                             std::to_string(tokenTimeoutMs) + "\n[result]\nurl=" + server.Url("/kgw/result") +
                             "\n[delay]\nround_timeout_ms=" + std::to_string(roundTimeoutMs) + "\n");
    }
    // The path goes in without JSON escaping, so it must hold no quotes or backslashes. bsid 8 and
    // port 9 come back in the speed test's answer; AccessRequest reads only "conf" and sends the
    // rest along as it stands.
    static std::string Param(const std::string& conf) {
        return R"({"proid":7,"bsid":8,"port":9,"cid":"c","client_use":"","conf":")" + conf +
               R"(","conf_data":{},"echo_real":1,"switch_limit":20,"switch_open":1})";
    }
    void AnswerToken(const std::string& body, int status = 200) {
        testkit::Reply r;
        r.status = status;
        r.body = body;
        r.contentType = "application/json";
        server.Answer("/kgw/token", r);
    }

    testkit::HttpServer server;
    testkit::TempFolder folder;
    Calls calls;
};

// Kept state is process-wide: this test runs first and sees none.
TEST_F(KgwTest, SpeedTestNeedsAKeptAnswerAndPicksTheFastestServer) {
    std::string param = Param(Settings(5000, 500));
    // The parameter is valid, so the missing answer is what refuses it: -1, not 0.
    EXPECT_EQ(AccessDelay(param.c_str(), 10, &Calls::OnDelay, calls.User()), -1);

    testkit::EchoPoint fast(5ms), slow(30ms), silent(0ms, true);
    int refused = testkit::HttpServer::RefusedPort();
    // Six entries, of which SpeedCandidates keeps four. The fifth has only three elements in
    // "normal" and the sixth has no "normal" at all. The fourth has no "echo" list, so it is
    // measured by a connect, to a port that refuses.
    std::string answer = R"({"bsid":"8","result":"0","servers":[{"s":[)"
                         R"({"normal":["127.0.0.1","7201","7202","0"],"echo":["127.0.0.1",")" +
                         std::to_string(fast.Port()) +
                         R"("]},)"
                         R"({"normal":["127.0.0.1","7203","7204","1"],"echo":["127.0.0.1",")" +
                         std::to_string(slow.Port()) +
                         R"("]},)"
                         R"({"normal":["127.0.0.1","7205","7206","0"],"echo":["127.0.0.1",")" +
                         std::to_string(silent.Port()) +
                         R"("]},)"
                         R"({"normal":["127.0.0.1",")" +
                         std::to_string(refused) +
                         R"(","0","0"]},)"
                         R"({"normal":["127.0.0.1","7207","7208"]},{"echo":["127.0.0.1","1"]})"
                         R"(]}],"token":"t0k3n"})";
    AnswerToken(answer);
    ASSERT_EQ(AccessRequest(param.c_str(), &Calls::OnToken, calls.User()), 1);
    // The worker keeps the answer before it calls back, so once the callback is here AccessDelay
    // is sure to find it.
    ASSERT_EQ(calls.NextToken().type, 2);

    // A bare loopback round trip, the floor of every echo round.
    testkit::EchoPoint raw;
    auto t0 = std::chrono::steady_clock::now();
    {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(raw.Port()));
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        // Set again after the connect, so that only the echo is timed, as in MeasureDelay.
        t0 = std::chrono::steady_clock::now();
        char b[16] = {};
        ::send(fd, b, sizeof b, 0);
        // MSG_WAITALL holds the call until all 16 bytes are back, even when they arrive in parts.
        ASSERT_EQ(::recv(fd, b, sizeof b, MSG_WAITALL), 16);
        ::close(fd);
    }
    auto rtt = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

    ASSERT_EQ(AccessDelay(param.c_str(), 3, &Calls::OnDelay, calls.User()), 1);
    engine::Json info = engine::json::Parse(calls.NextDelay());
    ASSERT_TRUE(info.contains("s")) << info.dump();
    EXPECT_EQ(info["s"][0], "127.0.0.1,7201,7202");
    int delay = std::stoi(info["s"][1].get<std::string>());
    EXPECT_GE(delay, 5);
    // With a round trip of 0.3 ms the upper limit is 5 + 1 + 20 = 26.
    EXPECT_LE(delay, 5 + static_cast<int>(std::ceil(rtt)) + 20);  // slack for a busy machine, far below 30
    // The delay differs from run to run, so it is blanked before the rest is compared as exact
    // text, order of members included.
    info["s"][1] = "";
    EXPECT_EQ(info.dump(),
              R"({"bsid":8,"ip":"","keep_params":"","op":"","port":9,"s":["127.0.0.1,7201,7202",""],)"
              R"("s_type":0,"token":""})");
}

TEST_F(KgwTest, SpeedTestWithoutAnswerAndRefusals) {
    std::string param = Param(Settings(5000, 100));
    // Only unusable entries, and one server that refuses connections.
    int refused = testkit::HttpServer::RefusedPort();
    // The first entry fails on its port "x"; the second is well formed and becomes a candidate.
    // The result "0" makes the worker keep this answer, so the later AccessDelay is accepted
    // although no server can answer.
    AnswerToken(R"({"result":"0","servers":[{"s":[{"normal":["127.0.0.1","x","1","0"]},)"
                R"({"normal":["127.0.0.1",")" +
                std::to_string(refused) + R"(","1","0"]}]}]})");
    ASSERT_EQ(AccessRequest(param.c_str(), &Calls::OnToken, calls.User()), 1);
    ASSERT_EQ(calls.NextToken().result, 0);

    // An absent member counts as 0, so each refusal has one cause: the text "8", the fraction 3.5
    // or 4294967296, which is beyond int32. {} alone is a valid parameter, and the last two cases
    // fail on `times` only.
    struct Case {
        const char* param;
        int32_t times;
        int32_t expected;
    } cases[] = {
        {"not json", 10, 0},
        {"[1]", 10, 0},
        {R"({"bsid":"8"})", 10, 0},
        {R"({"port":3.5})", 10, 0},
        {R"({"bsid":4294967296})", 10, 0},
        {R"({})", 0, 0},
        {R"({})", -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccessDelay(c.param, c.times, &Calls::OnDelay, calls.User()), c.expected) << c.param;
    EXPECT_EQ(AccessDelay(nullptr, 10, &Calls::OnDelay, calls.User()), 0);
    EXPECT_EQ(AccessDelay("{}", 10, nullptr, calls.User()), 0);

    // The refused port shows only on the worker, so the call returns 1 and the empty object comes
    // through the callback.
    ASSERT_EQ(AccessDelay(param.c_str(), 2, &Calls::OnDelay, calls.User()), 1);
    EXPECT_EQ(calls.NextDelay(), "{}");
}

TEST_F(KgwTest, TokenRequestRefusals) {
    std::string good = Settings();
    struct Case {
        std::string settings;  // "" for a file that does not exist
        int32_t expected;
    } cases[] = {
        {"", -1},
        {"[token]\ntimeout_ms=10\n", -2},
        {"[token]\nurl=file:///etc/passwd\n", -2},
        {"[token]\nurl=ftp://127.0.0.1/x\n", -2},
        {"[token]\nurl=http://\n", -2},
        {"[other]\nurl=http://127.0.0.1/\n", -2},
    };
    for (const auto& c : cases) {
        std::string conf =
            c.settings.empty() ? folder / "missing.ini" : WriteSettings(c.settings, "case.ini");
        EXPECT_EQ(AccessRequest(Param(conf).c_str(), &Calls::OnToken, calls.User()), c.expected)
            << c.settings;
    }
    // These are refused before a settings file is looked for. {"conf":5} and {"conf":null} do
    // parse as objects, but their member is not a text.
    for (const char* param : {"", "not json", "[]", "{}", R"({"conf":5})", R"({"conf":null})"})
        EXPECT_EQ(AccessRequest(param, &Calls::OnToken, calls.User()), 0) << param;
    EXPECT_EQ(AccessRequest(nullptr, &Calls::OnToken, calls.User()), 0);
    // The settings are good here, so only the null callback can be the reason for the 0.
    EXPECT_EQ(AccessRequest(Param(good).c_str(), nullptr, calls.User()), 0);
    // A folder named as the settings file is unreadable.
    EXPECT_EQ(AccessRequest(Param(folder.path()).c_str(), &Calls::OnToken, calls.User()), -1);
    // Gives a job that was queued by mistake time to reach the server or call back before both are
    // checked for silence.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(calls.Count(), 0u);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(KgwTest, TokenAnswersBecomeOneCallbackEach) {
    std::string param = Param(Settings());
    // bodyPassed follows the type, not the result: an answer whose result cannot be read gives -3
    // but still hands over its body. The case without a "result" member counts as 0, and the 500
    // case shows that a good body does not make up for a bad status.
    struct Case {
        int status;
        std::string body;
        int32_t type, result;
        bool bodyPassed;
    } cases[] = {
        {200, R"({"result":"0","token":"abc"})", 2, 0, true},
        {200, R"({"result":"7"})", 2, 7, true},
        {200, R"({"result":-4})", 2, -4, true},
        {200, R"({"desc":"a|b"})", 2, 0, true},
        {200, R"({"result":"x"})", 2, -3, true},
        {200, R"({"result":1.5})", 2, -3, true},
        {200, "not json", 3, -2, false},
        {200, "[1,2]", 3, -2, false},
        {500, R"({"result":"0"})", 3, 500, false},
        {404, "", 3, 404, false},
    };
    for (const auto& c : cases) {
        AnswerToken(c.body, c.status);
        // Emptied so that the count below covers this case's request alone.
        server.ClearRequests();
        ASSERT_EQ(AccessRequest(param.c_str(), &Calls::OnToken, calls.User()), 1);
        Calls::Token t = calls.NextToken();
        EXPECT_EQ(t.type, c.type) << c.body;
        EXPECT_EQ(t.result, c.result) << c.body;
        EXPECT_EQ(t.data, c.bodyPassed ? c.body : "") << c.body;
        // The callback comes after the exchange has ended, so the request has reached the server
        // by now and no polling is needed.
        auto requests = server.Requests("/kgw/token");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        // The service must get the caller's text unchanged, not a JSON document parsed and written
        // out again.
        EXPECT_EQ(requests[0].body, param);
        EXPECT_EQ(requests[0].Header("Content-Type").value_or(""), "application/json");
    }
}

TEST_F(KgwTest, UnreachableOrSlowTokenServiceIsATransportFailure) {
    // This file sets no time-out, so the default of 5000 ms holds, which is within the 10 s that
    // NextToken waits.
    std::string unreachable =
        WriteSettings("[token]\nurl=http://127.0.0.1:" + std::to_string(testkit::HttpServer::RefusedPort()) +
                          "/kgw/token\n",
                      "down.ini");
    ASSERT_EQ(AccessRequest(Param(unreachable).c_str(), &Calls::OnToken, calls.User()), 1);
    Calls::Token t = calls.NextToken();
    EXPECT_EQ(t.type, 3);
    EXPECT_EQ(t.result, -1);
    EXPECT_EQ(t.data, "");

    testkit::Reply stalled;
    stalled.body = "{}";
    // The stall of 3 s is far longer than the 200 ms time-out set below, so the transfer is given
    // up before an answer comes and ends with the same -1 as a refused connection.
    stalled.stallBeforeHead = 3s;
    server.Answer("/kgw/token", stalled);
    ASSERT_EQ(AccessRequest(Param(Settings(200)).c_str(), &Calls::OnToken, calls.User()), 1);
    t = calls.NextToken();
    EXPECT_EQ(t.type, 3);
    EXPECT_EQ(t.result, -1);
}

TEST_F(KgwTest, DestroyCancelsWithoutCallbackAndAFullQueueRefuses) {
    // The TearDown of the test before has stopped the worker, so there is nothing to cancel.
    EXPECT_EQ(AccessDestroy(), 0);
    testkit::Reply stalled;
    stalled.body = "{}";
    stalled.stallBeforeHead = 5s;
    server.Answer("/kgw/token", stalled);
    std::string param = Param(Settings());
    ASSERT_EQ(AccessRequest(param.c_str(), &Calls::OnToken, calls.User()), 1);
    // Waits up to 2 s until the first request is at the server, which means that its job has left
    // the queue. Without this it could still hold one of the sixteen places, and the last request
    // of the loop would be refused.
    for (int i = 0; i < 200 && server.Requests().empty(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(server.Requests().size(), 1u);  // the first job is running; sixteen more may wait
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(AccessRequest(param.c_str(), &Calls::OnToken, calls.User()), 1) << i;
    EXPECT_EQ(AccessRequest(param.c_str(), &Calls::OnToken, calls.User()), -3);
    // HttpSend shares the queue. The settings kept from the accepted requests name a result
    // address, so it passes its own checks and is refused only for lack of room.
    EXPECT_EQ(HttpSend("{}", 2, 1), -3);

    // The 3 s limit lies below the 5 s of both the stall and the token time-out, so only an abort
    // can end the transfer soon enough.
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(AccessDestroy(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);  // the stalled transfer was aborted
    // A callback made in spite of the stop would have time to show up here.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(calls.Count(), 0u);
    EXPECT_EQ(AccessDestroy(), 0);

    // A new worker serves the next request.
    AnswerToken(R"({"result":"0"})");
    ASSERT_EQ(AccessRequest(param.c_str(), &Calls::OnToken, calls.User()), 1);
    EXPECT_EQ(calls.NextToken().type, 2);
}

TEST_F(KgwTest, ConnectResultIsPostedWholeToTheResultAddress) {
    EXPECT_EQ(HttpSend(nullptr, 0, 1), -1);
    // The result 1 keeps this answer from being stored, but the settings are kept as soon as the
    // request is accepted, and HttpSend needs only those.
    AnswerToken(R"({"result":"1"})");
    ASSERT_EQ(AccessRequest(Param(Settings()).c_str(), &Calls::OnToken, calls.User()), 1);
    calls.NextToken();
    // A type other than 1 gives 0 even though a result address is there.
    EXPECT_EQ(HttpSend("{}", 2, 2), 0);

    server.Answer("/kgw/result", testkit::Reply{});
    // The character outside ASCII takes several bytes in UTF-8, so the comparison below also shows
    // that the body is sent byte for byte.
    std::string report = R"({"error_type":0,"cid":"游","token":"tok"})";
    ASSERT_EQ(HttpSend(report.c_str(), 3, 1), 1);  // the length is not trusted
    // HttpSend makes no callback, so the test polls the server for up to 3 s.
    for (int i = 0; i < 300 && server.Requests("/kgw/result").empty(); ++i)
        std::this_thread::sleep_for(10ms);
    auto requests = server.Requests("/kgw/result");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, report);
    EXPECT_EQ(requests[0].Header("Content-Type").value_or(""), "application/json");

    // An accepted request replaces the kept settings as a whole, so the result address of the
    // earlier file does not live on.
    std::string noResult = WriteSettings("[token]\nurl=" + server.Url("/kgw/token") + "\n", "nores.ini");
    ASSERT_EQ(AccessRequest(Param(noResult).c_str(), &Calls::OnToken, calls.User()), 1);
    calls.NextToken();
    EXPECT_EQ(HttpSend(report.c_str(), 0, 1), 0);  // the last accepted request's settings name none
}

TEST_F(KgwTest, LogHoldsProgressButNoTokenOrBody) {
    std::string param = Param(Settings());
    SetLogInfo(folder.path().c_str(), 0);
    AnswerToken(R"({"result":"0","token":"0123456789abcdef0123456789abcdef"})");
    ASSERT_EQ(AccessRequest(param.c_str(), &Calls::OnToken, calls.User()), 1);
    calls.NextToken();
    // At level 0 Write returns before it opens the file, so the log is not even created.
    EXPECT_FALSE(std::ifstream(folder / "kgw.log").good());

    SetLogInfo(folder.path().c_str(), 2);
    ASSERT_EQ(AccessRequest(param.c_str(), &Calls::OnToken, calls.User()), 1);
    calls.NextToken();
    AnswerToken("", 500);
    ASSERT_EQ(AccessRequest(param.c_str(), &Calls::OnToken, calls.User()), 1);
    calls.NextToken();
    // The log's state is process-wide; switching it off keeps later tests from writing into this
    // test's folder.
    SetLogInfo("", 0);
    std::stringstream text;
    text << std::ifstream(folder / "kgw.log").rdbuf();
    EXPECT_NE(text.str().find("result 0"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("failed: 500"), std::string::npos) << text.str();
    // The search uses the first 16 of the token's 32 characters, so a shortened token in the log
    // would be found too.
    EXPECT_EQ(text.str().find("0123456789abcdef"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("servers"), std::string::npos) << text.str();
    EXPECT_STREQ(GetKGWVersion(), "kgw 1.0");
}

}  // namespace
