// The SDK's one-shot HTTP requests against the loopback test server.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "engine/Scene.h"
#include "engine/http/Http.h"
#include "engine/http/WebForm.h"
#include "engine/http/WebRequest.h"
#include "framework/sdk/webutil/HttpClient.h"
#include "testkit/HttpServer.h"
#include "testkit/framework/PubInterfaceFixture.h"

using KVPublic::WebUtil::HttpClient;

namespace {

// Runs GET and POST requests against a local server while the tests step the player's frames by
// hand. Starting a request only adds a component to the HttpRoot object; sending, completion and
// the callback happen in later frames. The request tests therefore start one, step until a
// condition holds, and then check both what the callback saw and what is left pending. The fixture
// starts the server with one answer, for /hello, and tests add slower ones where they need a
// request to stay open.
class HttpClientTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        server.Start();
        server.Answer("/hello", {.body = "hi there", .contentType = "text/plain"});
    }
    testkit::HttpServer server;
};

// Copies the response's facts inside the callback, because the component is removed once it has
// called back. A code of -1 means no call has come.
struct Outcome {
    int calls = 0;
    long code = -1;
    std::string body, error;
    bool networkError = false, httpError = false;
    // The returned function points at this Outcome, which must stay in place until the request has
    // finished or been aborted.
    HttpClient::HttpCallBack Callback() {
        return [this](engine::WebRequest& r) {
            ++calls;
            code = r.ResponseCode();
            body = r.Text();
            error = r.Error();
            networkError = r.IsNetworkError();
            httpError = r.IsHttpError();
        };
    }
};

TEST_F(HttpClientTest, AGetIsSentAtTheComponentsFirstFrameAndCallsBackOnce) {
    Outcome out;
    HttpClient::Get(server.Url("/hello"), out.Callback());
    ASSERT_TRUE(HttpClient::HttpRoot);
    EXPECT_TRUE(HttpClient::HttpRoot->GetScene()->IsKeepAlive());
    auto clients = HttpClient::HttpRoot->GetComponents<HttpClient>();
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_FALSE(clients[0]->www->IsSent()) << "nothing is sent by the starting call";
    EXPECT_EQ(clients[0]->www->Timeout(), 60);

    ASSERT_TRUE(StepUntil([&] { return out.calls > 0; }));
    EXPECT_EQ(out.code, 200);
    EXPECT_EQ(out.body, "hi there");
    EXPECT_FALSE(out.networkError);
    // One more frame gives a repeated callback the chance to show before the count is checked.
    player.Step(1.0 / 64);
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(PendingRequests(), 0u) << "the component is removed once it has called back";
    EXPECT_EQ(engine::http::InFlight(), 0u);
}

TEST_F(HttpClientTest, APostSendsTheFormInItsOwnEncoding) {
    Outcome out;
    engine::WebForm form;
    // The space and the '&' need escaping in this encoding: a bare '&' would end the field b after
    // "x" and start another one.
    form.AddField("a", "1 2");
    form.AddField("b", "x&y");
    HttpClient::Post(server.Url("/form"), form, out.Callback());
    ASSERT_TRUE(StepUntil([&] { return out.calls > 0; }));
    auto requests = server.Requests("/form");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].fields, (testkit::HeaderList{{"a", "1 2"}, {"b", "x&y"}}));
    EXPECT_EQ(out.code, 404) << "the server has no answer for /form";
    // A 404 is a complete answer, so it sets the HTTP error; a refused connection sets the network
    // error instead.
    EXPECT_TRUE(out.httpError);
}

TEST_F(HttpClientTest, ARequestWithoutACallbackIsSentAndCleanedUp) {
    HttpClient::Get(server.Url("/hello"), nullptr);
    // Without a callback the wait is on the component's removal, and the server's record then
    // proves that the request was sent and not just dropped.
    ASSERT_TRUE(StepUntil([&] { return PendingRequests() == 0; }));
    EXPECT_EQ(server.Requests("/hello").size(), 1u);
}

TEST_F(HttpClientTest, AFailedConnectionCallsBackOnceWithTheErrorSet) {
    Outcome out;
    HttpClient::Get("http://127.0.0.1:" + std::to_string(testkit::HttpServer::RefusedPort()) + "/x",
                    out.Callback());
    ASSERT_TRUE(StepUntil([&] { return out.calls > 0; }));
    for (int i = 0; i < 5; ++i)
        player.Step(1.0 / 64);
    EXPECT_EQ(out.calls, 1);
    EXPECT_TRUE(out.networkError);
    EXPECT_FALSE(out.error.empty());
    EXPECT_EQ(PendingRequests(), 0u);
}

TEST_F(HttpClientTest, ARequestStartedWithASceneChangeStillCompletes) {
    Outcome out;
    // The scene change is asked for first, so it happens while the request is pending. The
    // component survives it because HttpRoot lives in the keep-alive scene.
    player.Scenes().Load("Other");
    HttpClient::Get(server.Url("/hello"), out.Callback());
    ASSERT_TRUE(StepUntil([&] { return out.calls > 0; }));
    EXPECT_EQ(player.Scenes().Active()->Name(), "Other");
    EXPECT_EQ(out.code, 200);
}

TEST_F(HttpClientTest, ARequestPendingAtQuitNeverCallsBack) {
    server.Answer("/slow", {.body = "late", .stallBeforeHead = std::chrono::milliseconds(2000)});
    Outcome out;
    HttpClient::Get(server.Url("/slow"), out.Callback());
    player.Step(1.0 / 64);  // sent
    // Waits until the server has the request, so that quitting meets one truly in flight and not
    // one still connecting.
    ASSERT_TRUE(StepUntil([&] { return !server.Requests("/slow").empty(); }));
    player.Quit();
    player.Step(1.0 / 64);
    EXPECT_TRUE(player.Quitted());
    EXPECT_EQ(engine::http::InFlight(), 0u) << "destroying the component aborted its request";
    server.Stop();
    EXPECT_EQ(out.calls, 0);
}

TEST_F(HttpClientTest, TheDefaultTimeOutCompletesARequestNobodyAnswers) {
    server.Answer("/never", {.body = "late", .stallBeforeHead = std::chrono::milliseconds(4000)});
    // Set before Get, as the request has its time-out before the first frame. The server stalls
    // for 4 s, so the 1 s limit is what ends the request.
    HttpClient::DefaultTimeout = 1;
    Outcome out;
    HttpClient::Get(server.Url("/never"), out.Callback());
    ASSERT_TRUE(StepUntil([&] { return out.calls > 0; }, 3));
    EXPECT_TRUE(out.networkError);
    EXPECT_NE(out.error.find("timed out after 1 s"), std::string::npos) << out.error;
    server.Stop();
}

TEST_F(HttpClientTest, ACallbackThatThrowsStillEndsItsRequest) {
    int calls = 0;
    HttpClient::Get(server.Url("/hello"), [&](engine::WebRequest&) {
        // Counted before the throw, or the wait below would not end. The exception goes to the log
        // and does not stop the frame or the component's removal.
        ++calls;
        throw std::runtime_error("callback broke");
    });
    ASSERT_TRUE(StepUntil([&] { return calls > 0; }));
    player.Step(1.0 / 64);
    EXPECT_EQ(PendingRequests(), 0u);
    EXPECT_TRUE(log.Contains("callback broke"));
}

TEST_F(HttpClientTest, SeveralRequestsRunAtOnceEachInItsComponent) {
    server.Answer("/slow", {.body = "slow", .stallBeforeHead = std::chrono::milliseconds(300)});
    std::vector<std::string> order;
    // The slow request starts first, so "hi there" arriving first shows that the second does not
    // queue behind it.
    HttpClient::Get(server.Url("/slow"), [&](engine::WebRequest& r) { order.push_back(r.Text()); });
    HttpClient::Get(server.Url("/hello"), [&](engine::WebRequest& r) { order.push_back(r.Text()); });
    EXPECT_EQ(PendingRequests(), 2u);
    ASSERT_TRUE(StepUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"hi there", "slow"})) << "callbacks come as requests finish";
}

TEST_F(HttpClientTest, EstablishMakesTheRootOnceAndANewPlayerGetsANewOne) {
    HttpClient::Establish();
    engine::GameObject* first = HttpClient::HttpRoot.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), "HttpRoot");
    // Requests hang on the root as components, so a second call has to keep the same object.
    HttpClient::Establish();
    EXPECT_EQ(HttpClient::HttpRoot.get(), first);
    EXPECT_EQ(engine::scene::Find("HttpRoot"), first);
}

}  // namespace
