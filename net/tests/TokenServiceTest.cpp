// testkit's token service as our library `kgw` meets it: tokens issued and kept in the registry, the server
// list as set, the connect reports recorded, and the faults of the token answer.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/Files.h"
#include "engine/text/Json.h"
#include "native/kgw/kgw.h"
#include "testkit/TempFolder.h"
#include "testkit/net/TokenService.h"

namespace {

using namespace std::chrono_literals;
using testkit::TokenService;

// The token callbacks of the library, gathered from its worker thread.
struct Answers {
    // The defaults are what Next returns when nothing came in time. The tests expect type 2 (an
    // answer was read) or 3 (the request failed), so a type of 0 fails the comparison.
    struct Answer {
        int32_t type = 0, result = 0;
        std::string data = "(none)";
    };
    // Guards got, which the library's thread fills and the test's thread empties.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Answer> got;

    // user carries the address of the Answers object through the C interface, so that object must
    // outlive the request. The text is copied into a string here; null becomes an empty text,
    // distinct from the "(none)" of a time-out.
    static void On(int32_t type, int32_t result, const char* data, intptr_t user) {
        auto* self = reinterpret_cast<Answers*>(user);
        std::lock_guard guard(self->lock);
        self->got.push_back({type, result, data ? data : ""});
        self->changed.notify_all();
    }
    Answer Next() {
        std::unique_lock guard(lock);
        // The condition is tested before waiting, so an answer that came before this call is not
        // missed. Answers are taken oldest first, and after 10 seconds the wait gives up.
        if (!changed.wait_for(guard, 10s, [&] { return !got.empty(); })) return {};
        Answer a = got.front();
        got.erase(got.begin());
        return a;
    }
};

// Puts the library and the service on one machine and drives them through the library's C calls:
// the settings file written in SetUp leads the library to the service, Request turns the
// asynchronous answer into a return value, and the tests compare it with the service's own
// records.
class TokenServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        service.Start();
        engine::files::WriteAllText(dir / "kgw.ini", service.SettingsText(0, 300));
        param = R"({"proid":7,"bsid":8,"port":9,"cid":"c","conf":")" + (dir / "kgw.ini") + R"("})";
    }
    // Runs before the fixture's members are destroyed, so the library is shut down while the
    // object its callback writes to still exists.
    void TearDown() override { AccessDestroy(); }
    Answers::Answer Request() {
        EXPECT_EQ(AccessRequest(param.c_str(), &Answers::On, reinterpret_cast<intptr_t>(&answers)), 1);
        return answers.Next();
    }

    TokenService service;
    testkit::TempFolder dir;
    std::string param;
    Answers answers;
};

TEST_F(TokenServiceTest, IssuesATokenPerAnswerAndKeepsEach) {
    // The last argument is an echo port and may be left out: the first point gets an "echo" entry
    // in the answer, the second has none.
    service.SetServers({TokenService::Point("127.0.0.1", 7201, 7202, 0, 7301),
                        TokenService::Point("127.0.0.1", 7101, 7102, 1)});
    const Answers::Answer first = Request();
    ASSERT_EQ(first.type, 2);
    EXPECT_EQ(first.result, 0);
    const engine::Json body = engine::json::Parse(first.data);
    const std::string token = body.at("token").get<std::string>();
    // The token differs per request, so it is taken from the answer and put back into the expected
    // text. This fixes everything else, including that numbers are sent as strings; the token's
    // own form is checked next.
    EXPECT_EQ(first.data,
              R"({"bsid":"8","desc":"","ip":"127.0.0.1","op":"","port":"9","result":"0","servers":[{"s":[)"
              R"({"normal":["127.0.0.1","7201","7202","0"],"echo":["127.0.0.1","7301"]},)"
              R"({"normal":["127.0.0.1","7101","7102","1"]}]}],"token":")" +
                  token + R"("})");
    ASSERT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;

    const std::optional<TokenService::Issued> issued = service.Find(token);
    ASSERT_TRUE(issued);
    EXPECT_EQ(issued->proid, 7);
    EXPECT_EQ(issued->bsid, 8);
    EXPECT_EQ(issued->cid, "c");
    // A token of the right form that was not issued is not found.
    EXPECT_FALSE(service.Find("0123456789abcdef0123456789abcdef"));

    const Answers::Answer second = Request();
    ASSERT_EQ(second.type, 2);
    const std::vector<TokenService::Issued> tokens = service.Tokens();
    ASSERT_EQ(tokens.size(), 2u);
    // Tokens are kept in order of issue, and the second request leaves the first token valid.
    EXPECT_EQ(tokens[0].token, token);
    EXPECT_NE(tokens[1].token, token);
}

TEST_F(TokenServiceTest, FaultsOfTheTokenAnswer) {
    struct Case {
        const char* what;
        TokenService::Fault fault;
        int32_t type, result;  // what the library reports
        bool issued;           // whether the answer carried a token of the registry
    };
    // For an HTTP error the result is the status itself; a body that cannot be parsed gives -2 and
    // a time-out -1. An answer with a result of "5" was still read, so it is type 2 with result 5.
    // The stalled request has its token issued although the client no longer waits for it.
    const Case cases[] = {
        {"404", {.status = 404}, 3, 404, false},
        {"500", {.status = 500}, 3, 500, false},
        {"a body that is not JSON", {.body = "<html>busy</html>"}, 3, -2, false},
        {"a stall past the client's time-out", {.stall = 1500ms}, 3, -1, true},
        {"a result other than 0", {.edit = [](engine::Json& a) { a["result"] = "5"; }}, 2, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, since the registry grows with the cases and with the extra
        // request at the end of each.
        const size_t before = service.Tokens().size();
        TokenService::Fault fault = c.fault;
        fault.times = 1;
        service.SetFault(fault);
        const Answers::Answer a = Request();
        EXPECT_EQ(a.type, c.type);
        EXPECT_EQ(a.result, c.result);
        EXPECT_EQ(service.Tokens().size(), before + (c.issued ? 1 : 0));
        // Once spent, the fault is gone.
        EXPECT_EQ(Request().type, 2);
    }
}

TEST_F(TokenServiceTest, RecordsTheConnectReports) {
    ASSERT_EQ(Request().type, 2);  // the library sends reports to the settings of its last token request
    const std::string report = R"({"error_type":0,"uid":12,"server":[{"info":[]}]})";
    ASSERT_EQ(HttpSend(report.c_str(), 0, 1), 1);
    // HttpSend returns before the report has arrived, so the service is polled, for about 5
    // seconds at most.
    for (int i = 0; i < 500 && service.Results().empty(); ++i)
        std::this_thread::sleep_for(10ms);
    // Exactly one report, with its text unchanged.
    EXPECT_EQ(service.Results(), std::vector<std::string>{report});
}

}  // namespace
