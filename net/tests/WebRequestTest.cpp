// The scripts' web requests and the network zone against the loopback HTTP server: pooled agents and their
// ids, the outcomes that reach onRequestError, the 3-second time-out, agents across scene loads, the zone
// answer in all its forms, and the same from Lua (net/tests/lua/WebRequestTest.lua).
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/http/WebForm.h"
#include "engine/http/WebRequest.h"
#include "framework/Secrets.h"
#include "net/tests/NetFixture.h"
#include "net/web/ConnectURL.h"
#include "net/web/KVNetZone.h"
#include "net/web/WebRequestAgent.h"
#include "net/web/WebRequestMgr.h"
#include "testkit/HttpServer.h"
#include "testkit/boot/PlatformServicesStandIn.h"

namespace {

using KVPublic::KVNetZone;
using VAvivozozo::WebRequestAgent;
using VAvivozozo::WebRequestMgr;
using Strings = std::vector<std::string>;

// Fixture of every test here: a loopback server with fixed routes, one WebRequestMgr, and heard,
// the list of reported outcomes in the order they came.
class WebRequests : public nettest::NetFixture {
protected:
    // The base set-up goes first, since player and gameManager are used right after it. The routes
    // are in place before any test sends a request.
    void SetUp() override {
        NetFixture::SetUp();
        player->Scenes().Register("Other", [](engine::Scene&) {});
        web.Start();
        web.Answer("/ok", {.body = "fine", .contentType = "text/plain"});
        // The answer is held back 300 ms, so a request to /ok sent just after this one finishes
        // first.
        web.Answer(
            "/late",
            {.body = "late", .contentType = "text/plain", .stallBeforeHead = std::chrono::milliseconds(300)});
        web.Answer("/fail", {.status = 500, .body = "broken inside", .contentType = "text/plain"});
        web.Answer("/zone",
                   {.body = R"({"ip":"127.0.0.1","view":"loopback"})", .contentType = "application/json"});
        mgr = engine::GameObject::Create("WebRequestMgr", gameManager)->AddComponent<WebRequestMgr>();
        // Each outcome is kept as "<id> <text>": agent 1 with the body "fine" gives "1 fine".
        mgr->onRequestError = [this](int32_t id, std::string text) {
            heard.push_back(std::to_string(id) + " " + text);
        };
    }
    // The zone's address, value and callback are statics and would carry over to the next test. An
    // address left in wduri would also keep Update from looking up the setting.
    void TearDown() override {
        KVNetZone::wduri.clear();
        KVNetZone::curNetZone = "Unknown";
        KVNetZone::netzoneCallback = nullptr;
        NetFixture::TearDown();
        web.Stop();
    }
    engine::WebForm Form(std::string value = "v") {
        engine::WebForm form;
        form.AddField("name", std::move(value));
        form.AddField("n", "2");
        return form;
    }
    // Waits for at least n outcomes, so a surplus one passes here; the tests catch it by comparing
    // the whole list afterwards.
    bool StepUntilHeard(size_t n, double seconds = 5) {
        return StepUntil([&] { return heard.size() >= n; }, seconds);
    }
    // The error text the platform gives for the address, as the agents must pass it on.
    std::string PlatformError(const std::string& url) {
        // The same POST sent without an agent, so nothing is added to heard and no agent id is
        // used up.
        auto r = engine::WebRequest::Post(url, Form());
        r->Send();
        EXPECT_TRUE(StepUntil([&] { return r->IsDone(); }));
        return r->Error();
    }
    // Tests also look up agents that are back in the pool, whose objects are inactive, so the
    // search has to reach those too.
    WebRequestAgent* Agent(const std::string& name) {
        engine::GameObject* o = engine::scene::Find(name, true);
        return o ? o->GetComponent<WebRequestAgent>() : nullptr;
    }

    testkit::HttpServer web;
    WebRequestMgr* mgr = nullptr;
    Strings heard;
};

TEST_F(WebRequests, AgentsArePooledAndAnIdNamesTheAgent) {
    // No agent is free at either call, so each makes a new one: ids 0 and 1, leaving m_Index at 2.
    EXPECT_EQ(mgr->AddWebRequest(web.Url("/late"), Form()), 0);
    EXPECT_EQ(mgr->AddWebRequest(web.Url("/ok"), Form()), 1);
    ASSERT_NE(Agent("WebRequest-0"), nullptr);
    ASSERT_NE(Agent("WebRequest-1"), nullptr);
    ASSERT_TRUE(StepUntilHeard(2));
    // Completion order, not sending order: the id is what ties an outcome to its request.
    EXPECT_EQ(heard, (Strings{"1 fine", "0 late"}));
    EXPECT_FALSE(Agent("WebRequest-0")->Owner().ActiveSelf());
    EXPECT_EQ(mgr->m_FreeAgents.size(), 2u);

    // The agent that finished last is on top; the pool does not grow for one request at a time.
    EXPECT_EQ(mgr->AddWebRequest(web.Url("/ok"), Form()), 0);
    ASSERT_TRUE(StepUntilHeard(3));
    EXPECT_EQ(mgr->AddWebRequest(web.Url("/ok"), Form()), 0);
    ASSERT_TRUE(StepUntilHeard(4));
    // Still 2 after four requests: the last two both reused agent 0.
    EXPECT_EQ(mgr->m_Index, 2);
    const auto posted = web.Requests("/ok");
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.front().method, "POST");
    EXPECT_EQ(posted.front().Field("name"), "v");
    EXPECT_EQ(posted.front().Field("n"), "2");
}

// Runs a body, an error status and two transport failures through the one callback, one after
// another.
TEST_F(WebRequests, EveryOutcomeGoesToOnRequestError) {
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(testkit::HttpServer::RefusedPort()) + "/x";
    const std::string notHttp = "ftp://127.0.0.1/x";
    struct Case {
        std::string what, url, outcome;
    };
    // The expected error texts are fetched while this table is built, before the manager sends
    // anything.
    const std::vector<Case> cases = {
        {"a body", web.Url("/ok"), "fine"},
        {"status 500: its body", web.Url("/fail"), "broken inside"},
        {"a refused connection: the error text", refused, PlatformError(refused)},
        {"not http: the error text", notHttp, PlatformError(notHttp)},
    };
    for (const auto& c : cases) {
        // Emptied for each case so that the comparison below covers this case's outcome alone.
        heard.clear();
        const int32_t id = mgr->AddWebRequest(c.url, Form());
        ASSERT_TRUE(StepUntilHeard(1)) << c.what;
        EXPECT_EQ(heard, Strings{std::to_string(id) + " " + c.outcome}) << c.what;
        // Without this check an empty platform error would match an empty outcome, "0 " against "0
        // ", and prove nothing.
        EXPECT_FALSE(c.outcome.empty()) << c.what;
    }
    EXPECT_EQ(mgr->m_Index, 1);  // one at a time: one agent
}

TEST_F(WebRequests, ARequestLongerThanThreeSecondsIsATransportFailure) {
    // The 4.5 s stall lies beyond the agent's 3 s time-out but within the 10 s wait below, so an
    // agent that ignored its time-out would be heard with "0 too late".
    web.Answer("/slow", {.body = "too late", .stallBeforeHead = std::chrono::milliseconds(4500)});
    mgr->AddWebRequest(web.Url("/slow"), Form());
    ASSERT_TRUE(StepUntilHeard(1, 10));
    ASSERT_EQ(heard.size(), 1u);
    // The time-out's wording belongs to the platform, so the test only demands that it is neither
    // the body nor empty.
    EXPECT_NE(heard[0], "0 too late");
    EXPECT_NE(heard[0], "0 ");
}

TEST_F(WebRequests, WithoutACallbackTheOutcomeIsDroppedAndOnlyTheScriptsCallComplete) {
    mgr->onRequestError = nullptr;
    mgr->onRequestComplete = [this](int32_t id, std::string text) {
        heard.push_back("complete " + std::to_string(id) + " " + text);
    };
    mgr->AddWebRequest(web.Url("/ok"), Form());
    // A dropped outcome leaves no trace in heard. The agent is pushed on the free stack after the
    // outcome was handed over, so its return marks the end of the request.
    ASSERT_TRUE(StepUntil([&] { return mgr->m_FreeAgents.size() == 1; }));
    EXPECT_TRUE(heard.empty());
    // Id 4 belongs to no agent: both methods pass on the id they are given without looking it up.
    // The error call finds no callback and adds nothing.
    mgr->OnRequestComplete(4, "done");
    mgr->OnRequestError(4, "ignored");
    EXPECT_EQ(heard, Strings{"complete 4 done"});
}

// Covers both states of an agent at a scene load: with its request in flight at the first load,
// idle and inactive at the second.
TEST_F(WebRequests, PooledAgentsLiveAcrossSceneLoads) {
    mgr->AddWebRequest(web.Url("/late"), Form());
    engine::scene::Manager().Load("Other");  // in the frame the request was started
    ASSERT_TRUE(StepUntilHeard(1));
    engine::scene::Manager().Load("Main");
    // Lets the load take effect before the agent is looked up.
    Frames(2);
    ASSERT_NE(Agent("WebRequest-0"), nullptr);
    EXPECT_EQ(mgr->AddWebRequest(web.Url("/ok"), Form()), 0);
    ASSERT_TRUE(StepUntilHeard(2));
    EXPECT_EQ(heard, (Strings{"0 late", "0 fine"}));

    // An agent destroyed from outside is skipped; a new one is made.
    engine::DestroyImmediate(&Agent("WebRequest-0")->Owner());
    // The free stack still holds the dead agent's handle, which reads as null. TakeAgent pops it,
    // finds the stack empty and makes the agent with id 1.
    EXPECT_EQ(mgr->AddWebRequest(web.Url("/ok"), Form()), 1);
}

TEST_F(WebRequests, TheNetworkZoneTakesTheViewOfAnObjectAndPublicNetForAnythingElse) {
    // The value before any answer has come.
    EXPECT_EQ(KVNetZone::GetCurNetZone(), "Unknown");
    struct Case {
        std::string what, body;
        // No value means an object without a text view, which is a different result from the
        // public-net text.
        std::optional<std::string> zone;
    };
    const std::vector<Case> cases = {
        {"the test server's answer", R"({"ip":"127.0.0.1","view":"loopback"})", "loopback"},
        {"not JSON", "<html>", "公网"},
        {"an array", R"(["view"])", "公网"},
        {"a number", "12", "公网"},
        {"empty", "", "公网"},
        {"an object without view", R"({"ip":"1.2.3.4","x":1})", std::nullopt},
        {"a view that is not text", R"({"view":7})", std::nullopt},
        {"other keys ignored", R"({"view":"inner","extra":[1,2]})", "inner"},
    };
    // Each round replaces the route's body and installs a new callback, since the previous one was
    // cleared by its answer.
    for (const auto& c : cases) {
        web.Answer("/zone", {.body = c.body, .contentType = "application/json"});
        KVNetZone::wduri = web.Url("/zone");
        int calls = 0;
        KVNetZone::Update([&] { ++calls; });
        ASSERT_TRUE(StepUntil([&] { return calls > 0; })) << c.what;
        EXPECT_EQ(KVNetZone::GetCurNetZone(), c.zone) << c.what;
        // A few more frames would show a second call of the callback; waiting for calls > 0 alone
        // would not.
        Frames(3);
        EXPECT_EQ(calls, 1) << c.what;
    }
}

// Both updates are made before a frame runs, so the second callback replaces the first while two
// requests are out. The first failure calls and clears it, and the other finds none.
TEST_F(WebRequests, AFailedZoneRequestIsPublicNetAndTwoUpdatesShareOneCallback) {
    KVNetZone::wduri = "http://127.0.0.1:" + std::to_string(testkit::HttpServer::RefusedPort()) + "/zone";
    Strings calls;
    KVNetZone::Update([&] { calls.push_back("first"); });
    KVNetZone::Update([&] { calls.push_back("second"); });
    ASSERT_TRUE(StepUntil([&] { return !calls.empty(); }));
    // Gives the second failed request time to arrive, so that a repeated call would show in the
    // list.
    Frames(5);
    EXPECT_EQ(calls, Strings{"second"});
    EXPECT_EQ(KVNetZone::GetCurNetZone(), "公网");
}

TEST_F(WebRequests, TheZoneAddressIsASetting) {
    // wduri is empty at this point, which is what makes Update look up the setting.
    VAvivozozo::Secrets::Set(KVNetZone::kUrlSetting, web.Url("/zone"));
    bool called = false;
    KVNetZone::Update([&] { called = true; });
    ASSERT_TRUE(StepUntil([&] { return called; }));
    EXPECT_EQ(KVNetZone::GetCurNetZone(), "loopback");
    EXPECT_EQ(web.Requests("/zone").size(), 1u);
}

TEST_F(WebRequests, OpenWebOpensTheWebBoardWithTheFlagTrueUnlessGiven) {
    auto& boards = boottest::PlatformServicesStandIn::Boards();
    boards.clear();
    VAvivozozo::ConnectURL::OpenWeb("https://board.invalid/a");
    VAvivozozo::ConnectURL::OpenWeb("https://board.invalid/b", false);
    EXPECT_EQ(boards, (std::vector<std::pair<std::string, bool>>{{"https://board.invalid/a", true},
                                                                 {"https://board.invalid/b", false}}));
}

// ---- from Lua

class WebRequestsLua : public WebRequests {
protected:
    void SetUp() override {
        WebRequests::SetUp();
        // Takes off the C++ recorder, so the callback slot is empty when the script starts.
        mgr->onRequestError = nullptr;
        // Registered before StartLua runs in the test. The functions capture this fixture, so
        // TearDown removes the binder by the same name.
        lua::AddBinder("web tests", [this](lua::State& s) {
            lua::GlobalFunction(s, "Test.Url", [this](std::string path) { return web.Url(path); });
            lua::GlobalFunction(s, "Test.SetZoneUrl",
                                [](std::string url) { KVNetZone::wduri = std::move(url); });
            lua::GlobalFunction(s, "Test.Boards", [] {
                std::string out;
                for (const auto& [url, other] : boottest::PlatformServicesStandIn::Boards())
                    out += url + (other ? " other;" : " own;");
                boottest::PlatformServicesStandIn::Boards().clear();
                return out;
            });
            // Reads the field from the latest request to the path, and gives no value when there
            // was none.
            lua::GlobalFunction(s, "Test.Posted", [this](std::string path, std::string field) {
                auto requests = web.Requests(path);
                return requests.empty() ? std::optional<std::string>() : requests.back().Field(field);
            });
        });
    }
    void TearDown() override {
        // Removed before the base tear-down, while the server and manager that the functions use
        // still exist.
        lua::RemoveBinder("web tests");
        WebRequests::TearDown();
    }
};

TEST_F(WebRequestsLua, AScriptPostsFormsAsksTheZoneAndPollsARequest) {
    StartLua();
    ExpectLuaCases("WebRequestTest");
}

}  // namespace
