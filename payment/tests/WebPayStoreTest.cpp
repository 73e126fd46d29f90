// The web-pay channel against the loopback stand-in of the link-shortening service: the long link it builds,
// every way the answer reaches the caller, the allow-list of short links and the time-out.
#include "payment/bigpay/Store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "framework/Secrets.h"
#include "framework/sdk/webutil/HttpClient.h"
#include "payment/public/ErrorPrompt.h"
#include "testkit/HttpServer.h"
#include "testkit/framework/PubInterfaceFixture.h"
#include "testkit/payment/ShortLinkService.h"

namespace {

using namespace KVPublic::Purchasing;
using BigPay::Code;
using BigPay::ReqStruct;
using BigPay::Store;
using Mode = testkit::ShortLinkService::Mode;

// Drives web-pay purchases against a link-shortening service on the loopback. The store builds a
// long link from the page and the player, sends it to the service and hands the short link or an
// error to a callback, while the test steps the engine until the answer is there. The service
// address, the allowed hosts and the page come from settings that SetUp fills before a purchase
// starts. The Answers object records each call, so tests can check its content and also that it
// came exactly once.
constexpr const char* kPage = "https://pay.example.test/2016/ecardtkpl.html";

struct Answers {
    std::vector<std::pair<TypedCode, std::string>> calls;
    // The callback writes into this object through its address, so the object has to outlive any
    // purchase that can still answer.
    Store::Callback Callback() {
        return [this](TypedCode code, const std::string& text) { calls.emplace_back(code, text); };
    }
};

class WebPayStoreTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The address is known only once the service has started, so starting it supplies the
        // setting.
        VAvivozozo::Secrets::Set(Store::kShortLinkUrlSetting, service.Start());
        VAvivozozo::Secrets::Set(Store::kShortLinkHostsSetting, "s.example.test, other.example.test");
        VAvivozozo::Secrets::Set(Store::kPageUrlSetting, "https://pay.example.test");
    }
    void TearDown() override {
        service.Stop();
        NetTest::TearDown();
    }
    // One purchase on `store`, stepped until its answer or until `seconds` have passed.
    Answers Buy(Store& store, double seconds = 5) {
        Answers out;
        store.InitiatePurchase(out.Callback());
        // Running out of time is not reported here; it leaves the calls empty, which is why tests
        // check their number before reading the first one.
        StepUntil([&] { return !out.calls.empty(); }, seconds);
        return out;
    }

    testkit::ShortLinkService service{kPage, "s.example.test"};
    // Account 42, user 7, server 3, role name and gate. The link puts the server before the user
    // and repeats the user id as role_id.
    ReqStruct player42{42, 7, 3, "Ann", "g1"};
};

TEST_F(WebPayStoreTest, TheLongLinkCarriesThePlayerInOrderWithAFreshRandomValue) {
    Store store(player42, kPage);
    Answers out = Buy(store);
    ASSERT_EQ(out.calls.size(), 1u);
    EXPECT_EQ(out.calls[0].first, Typed(Code::Succeed));
    EXPECT_EQ(out.calls[0].second, "https://s.example.test/s1");

    const std::string prefix = std::string(kPage) + "?rand=";
    const std::string suffix = "&account=42&server=3&userid=7&role_name=Ann&role_id=7&gate=g1";
    const std::string& url = store.FinalLongUrl;
    // Must hold before the random value is cut out from between prefix and suffix, since the
    // length is found by subtraction.
    ASSERT_TRUE(url.starts_with(prefix) && url.ends_with(suffix)) << url;
    const std::string rand = url.substr(prefix.size(), url.size() - prefix.size() - suffix.size());
    ASSERT_EQ(rand.size(), 5u) << rand;
    // The value always has five digits: 10000 can occur, 99999 cannot.
    EXPECT_GE(std::stoi(rand), 10000);
    EXPECT_LT(std::stoi(rand), 99999);

    const auto requests = service.Server().Requests("/urlmap/encode");
    ASSERT_EQ(requests.size(), 1u);
    // Because the link is escaped as one form value, its own "&" signs do not split it into
    // further fields.
    EXPECT_EQ(requests[0].fields, (testkit::HeaderList{{"longurl", url}})) << "one field, the long link";
    EXPECT_NE(
        requests[0].body.find("longurl=https%3A%2F%2Fpay.example.test%2F2016%2Fecardtkpl.html%3Frand%3D"),
        std::string::npos)
        << "the form escapes the long link once more: " << requests[0].body;
    EXPECT_TRUE(log.Contains("InitiatePurchase: finalUrl=" + url + ",SendUrl=" + service.Server().BaseUrl() +
                             "/urlmap/encode"));
    EXPECT_TRUE(log.Contains("OnHttpCallback code=200, data="));

    // The draw is the engine generator's: the same seed gives the same link.
    engine::rnd::Seed(7);
    Buy(store);
    const std::string first = store.FinalLongUrl;
    engine::rnd::Seed(7);
    Buy(store);
    EXPECT_EQ(store.FinalLongUrl, first);
}

TEST_F(WebPayStoreTest, NamesAndGatesArePercentEncodedAndAddNoParameter) {
    struct Case {
        std::string name, gate, query;
    };
    // Names and gates are encoded byte by byte in UTF-8, so a space becomes %20 and 小 becomes
    // %E5%B0%8F. An "&" or "=" left as it is would end the value and start another parameter.
    // Empty texts keep their parameter with nothing after the "=".
    const Case cases[] = {
        {"Ann Lee&x=1", "g1", "role_name=Ann%20Lee%26x%3D1&role_id=7&gate=g1"},
        {"小明", "g 2", "role_name=%E5%B0%8F%E6%98%8E&role_id=7&gate=g%202"},
        {"50%#off", "a=b&c", "role_name=50%25%23off&role_id=7&gate=a%3Db%26c"},
        {"", "", "role_name=&role_id=7&gate="},
    };
    for (const Case& c : cases) {
        Store store({42, 7, 3, c.name, c.gate}, kPage);
        Answers out = Buy(store);
        EXPECT_TRUE(store.FinalLongUrl.ends_with(c.query)) << store.FinalLongUrl;
        ASSERT_EQ(out.calls.size(), 1u) << c.name;
        EXPECT_EQ(out.calls[0].first, Typed(Code::Succeed)) << "the service found seven keys for " << c.name;
    }
    EXPECT_EQ(service.Violations(), 0u);

    // The smallest 32-bit number is written as a subtraction because 2147483648 itself does not
    // fit an int.
    Store negative({-5, -1, -2147483647 - 1, "n", "g"}, kPage);
    Buy(negative);
    EXPECT_TRUE(negative.FinalLongUrl.ends_with(
        "&account=-5&server=-2147483648&userid=-1&role_name=n&role_id=-1&gate=g"))
        << negative.FinalLongUrl;
}

TEST_F(WebPayStoreTest, AnEmptyLongUrlUsesTheCardPaymentPageOfTheSettings) {
    Store fallback(player42, "");
    // The page setting holds only the host part; the store adds the path of the card payment page.
    EXPECT_EQ(fallback.BaseUrl(), "https://pay.example.test/2016/ecardtkpl.html");
    EXPECT_EQ(Store::DefaultLongUrl(), fallback.BaseUrl());
    Store given(player42, "https://elsewhere.example.test/page");
    EXPECT_EQ(given.BaseUrl(), "https://elsewhere.example.test/page");
    Buy(fallback);
    EXPECT_TRUE(fallback.FinalLongUrl.starts_with("https://pay.example.test/2016/ecardtkpl.html?rand="));
}

TEST_F(WebPayStoreTest, EveryAnswerReachesTheCallerOnceWithItsCodeAndText) {
    struct Case {
        Mode mode;
        Code code;
        std::string text;  // "" : the body, checked apart
        bool finalLog;
    };
    // A link is accepted only with code 1, https and a listed host; otherwise the caller gets
    // Error_Web with the whole body as text. A body that is not JSON has its own code. A status
    // other than 200 without a transport error is logged with its code, while the server error
    // takes the error path and is logged differently.
    const Case cases[] = {
        {Mode::EmptyLink, Code::Error_Web, R"({"code":1,"shorturl":""})", true},
        {Mode::CodeZero, Code::Error_Web, R"({"code":0,"shorturl":"https://s.example.test/abc"})", true},
        {Mode::HttpLink, Code::Error_Web, R"({"code":1,"shorturl":"http://s.example.test/abc"})", true},
        {Mode::ForeignHost, Code::Error_Web, R"({"code":1,"shorturl":"https://evil.example.test/abc"})",
         true},
        {Mode::NotJson, Code::Error_ParseJson, "not json", false},
        {Mode::NoContent, Code::Error_HttpError, "httpCode != 200", true},
        {Mode::ServerError, Code::Error_HttpError, "HTTP 500 Internal Server Error", false},
    };
    for (const Case& c : cases) {
        // Without this, a line logged for an earlier case would satisfy the log check of a later
        // one.
        log.Clear();
        service.Script(c.mode);
        Store store(player42, kPage);
        Answers out = Buy(store);
        // A few more frames, in which a second call to the same callback would show up.
        for (int i = 0; i < 3; ++i)
            player.Step(1.0 / 64);
        ASSERT_EQ(out.calls.size(), 1u) << c.text;
        EXPECT_EQ(out.calls[0].first, Typed(c.code)) << c.text;
        EXPECT_EQ(out.calls[0].second, c.text);
        EXPECT_EQ(log.Contains("OnHttpCallback code="), c.finalLog) << c.text;
    }
    // Relies on the server error being the last case, since the log is cleared at the start of
    // each one.
    EXPECT_TRUE(log.Contains("OnHttpCallback Error: HTTP 500"));
}

TEST_F(WebPayStoreTest, AServiceThatCannotBeReachedOrIsUnsafeFailsWithTheHttpCode) {
    VAvivozozo::Secrets::Set(Store::kShortLinkUrlSetting,
                             "http://127.0.0.1:" + std::to_string(testkit::HttpServer::RefusedPort()));
    Store store(player42, kPage);
    Answers refused = Buy(store);
    ASSERT_EQ(refused.calls.size(), 1u);
    EXPECT_EQ(refused.calls[0].first, Typed(Code::Error_HttpError));
    EXPECT_FALSE(refused.calls[0].second.empty());
    // A refused connection must not be reported with the word kept for time-outs.
    EXPECT_NE(refused.calls[0].second, "timeout");

    // The same store is used again: it reads the service address at each purchase, not when it is
    // built.
    for (const char* unsafe : {"http://links.example.test", "ftp://127.0.0.1", "https://user@host.test"}) {
        VAvivozozo::Secrets::Set(Store::kShortLinkUrlSetting, unsafe);
        Answers out;
        store.InitiatePurchase(out.Callback());
        // No step is taken in between, so the callback has run inside InitiatePurchase, and no
        // request was started.
        ASSERT_EQ(out.calls.size(), 1u) << "refused at once: " << unsafe;
        EXPECT_EQ(out.calls[0].first, Typed(Code::Error_HttpError));
        EXPECT_EQ(PendingRequests(), 0u) << unsafe;
    }
}

TEST_F(WebPayStoreTest, AStalledServiceTimesOutOnceAndItsLateAnswerCallsNothing) {
    // One second, well under the four that Buy waits, so the answer comes from the client's
    // time-out and not from the test giving up.
    KVPublic::WebUtil::HttpClient::DefaultTimeout = 1;
    service.Script(Mode::Stall);
    Store store(player42, kPage);
    Answers out = Buy(store, 4);
    ASSERT_EQ(out.calls.size(), 1u);
    EXPECT_EQ(out.calls[0], std::make_pair(Typed(Code::Error_HttpError), std::string("timeout")));
    // The condition is never true, so this simply steps for 0.3 seconds to give a late answer its
    // chance.
    StepUntil([] { return false; }, 0.3);
    EXPECT_EQ(out.calls.size(), 1u);
    EXPECT_EQ(PendingRequests(), 0u);
}

TEST_F(WebPayStoreTest, TwoPurchasesOnOneStoreAnswerEachItsOwnCaller) {
    service.Script(Mode::Stall,
                   std::chrono::milliseconds(300));  // the one that arrives first is answered last
    Store store(player42, kPage);
    Answers first, second;
    store.InitiatePurchase(first.Callback());
    // Copied at once, because the next purchase overwrites the store's link.
    const std::string firstUrl = store.FinalLongUrl;
    store.InitiatePurchase(second.Callback());
    const std::string secondUrl = store.FinalLongUrl;
    ASSERT_TRUE(StepUntil([&] { return !first.calls.empty() && !second.calls.empty(); }));
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 1u);
    const auto urls = service.LongUrls();
    ASSERT_EQ(urls.size(), 2u);
    for (const std::string& url : urls) {
        EXPECT_TRUE(url.starts_with(std::string(kPage) + "?rand=")) << url;
        // A second "?" would mean that the second purchase had added its parameters to the first
        // one's link instead of to the page.
        EXPECT_EQ(std::count(url.begin(), url.end(), '?'), 1) << url;
    }
    // The service numbers its links in the order the long links arrived.
    const auto linkOf = [&](const std::string& url) {
        // Positions start at 0 and the service's numbers at 1, so the link that arrived first is
        // s1.
        const auto at = std::find(urls.begin(), urls.end(), url);
        return "https://s.example.test/s" + std::to_string(at - urls.begin() + 1);
    };
    // Both purchases can draw the same random value; their long links are then equal and cannot be
    // told apart by arrival.
    if (firstUrl != secondUrl) {
        EXPECT_EQ(first.calls[0].second, linkOf(firstUrl));
        EXPECT_EQ(second.calls[0].second, linkOf(secondUrl));
    }
    EXPECT_NE(first.calls[0].second, second.calls[0].second);
}

TEST_F(WebPayStoreTest, AStoreGoneOrWithoutCallbackIsNeverCalled) {
    Answers out;
    {
        Store store(player42, kPage);
        store.InitiatePurchase(out.Callback());
    }
    // Waits for the request to be over, so that the missing call is not just an answer still on
    // its way.
    ASSERT_TRUE(StepUntil([&] { return PendingRequests() == 0; }));
    EXPECT_TRUE(out.calls.empty());

    Store store(player42, kPage);
    // Without a callback the answer is still handled and logged, which is the only sign the test
    // can wait for.
    store.InitiatePurchase(nullptr);
    ASSERT_TRUE(StepUntil([&] { return log.Contains("OnHttpCallback code=200"); }));
    store.Release();
}

TEST_F(WebPayStoreTest, ThePromptTextsOfTheFailures) {
    Store store(player42, kPage);
    Store again(player42, kPage);  // registers again: the registry keeps the first texts
    // The registry is a single shared object, so both stores above register their texts in the
    // same place.
    auto& prompts = Public::ErrorPrompt::GetInstance();
    EXPECT_EQ(prompts.Get(Typed(Code::Error_HttpError)), "获取连接失败，请稍后再试");
    EXPECT_EQ(prompts.Get(Typed(Code::Error_ParseJson)), "解析数据失败，请重试");
    EXPECT_EQ(prompts.Get(Typed(Code::Error_Web)), "获取连接失败，请稍后再试");
    // Success has no prompt, so looking it up gives an empty text.
    EXPECT_EQ(prompts.Get(Typed(Code::Succeed)), "");
    EXPECT_TRUE(log.Contains("Register method not support modify"));
}

}  // namespace
