// Ad attribution: the signed GET of one event (checked against an independent MD5, nettle), the wait for the
// advertising identifier, and the retries of a failing event, against a loopback server with the player's
// clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "engine/device/Network.h"
#include "engine/http/WebRequest.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "lua/EngineLua.h"
#include "lua/Lua.h"
#include "services/AdvSendMng.h"
#include "services/BigDataBase.h"
#include "services/BigDataStatistics.h"
#include "services/BigdataCommon.h"
#include "services/NativeHelp.h"
#include "services/lua/ServicesLua.h"
#include "services/tests/IndependentCiphers.h"
#include "testkit/FakeJava.h"
#include "testkit/HttpServer.h"
#include "testkit/ShippedSettings.h"
#include "testkit/framework/PubInterfaceFixture.h"

using KVPublic::GamePlatform::AdvMsg;
using KVPublic::GamePlatform::AdvSendMng;
using KVPublic::GamePlatform::BigDataBase;
using KVPublic::GamePlatform::BigdataCommon;
using KVPublic::GamePlatform::BigDataStatistics;
using servicestest::NettleMd5;
using VAvivozozo::Secrets;
using namespace std::chrono_literals;

namespace {

// The keys of a query "k=v&k=v", in order.
std::vector<std::string> Keys(const std::string& query) {
    std::vector<std::string> keys;
    size_t at = 0;
    // The last pair has no "&" after it, so its end is clamped to the query's size and the next
    // start lies one past it, which ends the loop. For "a=1&b=2" the starts are 0, 4 and 8, and 8
    // exceeds the size 7. A piece without "=" counts as a key as a whole, and an empty query gives
    // one empty key.
    while (at <= query.size()) {
        const size_t amp = std::min(query.find('&', at), query.size());
        const std::string pair = query.substr(at, amp - at);
        keys.push_back(pair.substr(0, pair.find('=')));
        at = amp + 1;
    }
    return keys;
}

// The host interface of the signing fixture: gate "g1", account 1001, role 42, version 1.0.0, and a
// language that is empty unless set.
class AttributionPub : public nettest::StandInPub {
public:
    // The gate, the ids and the version appear literally in the expected queries and signing texts
    // below, so changing one here means recomputing those texts and the fixed digest in the first
    // test.
    AttributionPub() {
        gate = "g1";
        roleId = 42;
    }
    std::string language;
    bool overseas = false;
    int32_t GetAccountID() override { return 1001; }
    bool IsOverseas() override { return overseas; }
    std::string GetAppVersion() override { return "1.0.0"; }
    std::string GetLanguage() override { return language; }
};

// Runs the real sending code against a loopback server, a scripted Java helper and a player whose
// frames the test steps itself. The sending classes keep their state in singletons and statics,
// which outlive a test, so whatever a test leaves there has to be reset in TearDown.
class Attribution : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        Secrets::FilePath(testkit::ShippedSettingsFile());
        server.Start();
        // The shipped settings supply everything except these two addresses, which are pointed at
        // the loopback server. The sender appends "callback/log" to the setting, so "/adv/" leads
        // to the "/adv/callback/log" answered below.
        Secrets::Set("AdvUrlNormal", server.Url("/adv/"));
        Secrets::Set("AdvUrlOverseaNormal", server.Url("/adv-overseas/"));
        server.Answer("/adv/callback/log", testkit::Reply{.status = 200, .body = "ok"});
        engine::Device().platform = engine::PlatformKind::Android;
        engine::Device().operatingSystem = "Android OS 9 / API-28";
        // With no network interface and empty device facts the optional pairs (mac, udid, imei,
        // channel, locale, build) drop out of the query, which gives the tests a short base
        // request. A test that wants them overrides both.
        engine::net::OverrideInterfaces(std::vector<engine::net::NetworkInterface>{});
        ScriptDevice({});
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&pub);
        // Whole seconds a frame, so that the retry timers run in few frames.
        player.GetTime().maximumDeltaTime = 1;
        player.GetTime().fixedDeltaTime = 1;
        token = engine::log::Subscribe([this](const std::string& m, const std::string&, engine::log::Type) {
            timedLines.push_back({player.GetTime().time, m});
        });
        log.Clear();
    }
    void TearDown() override {
        // The subscriber captures this fixture, so it has to go before the fixture does.
        engine::log::Unsubscribe(token);
        // An event left in either list would be sent or retried during the next test, and an
        // identifier still marked as received would let that test's events skip the wait they are
        // checking.
        AdvSendMng::Instance().m_listNotFinish.clear();
        AdvSendMng::Instance().m_listWaitGAId.clear();
        BigDataBase::sGAIdGetted = false;
        BigDataBase::sGAId.clear();
        // The host interface is a member of this fixture; the manager must not keep its address
        // after the test.
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
        engine::net::OverrideInterfaces(std::nullopt);
        server.Stop();
        NetTest::TearDown();
    }
    // Facts of the Java device helper: the model "Pixel" on Wi-Fi, and the other identifiers as given (an
    // empty text for each one not given).
    struct Facts {
        std::string androidId, imei, locale, build, channel;
    };
    void ScriptDevice(const Facts& f) {
        help = testkit::FakeJavaClass::Install(KVPublic::NativeHelp::kClassName);
        help->On("GetSystemModel", std::string("Pixel"))
            .On("GetNetType", std::string("WIFI"))
            .On("HasPermission", true)
            .On("GetImei", f.imei)
            .On("GetAndroidID", f.androidId)
            .On("GetLC", f.locale)
            .On("GetBuildVersion", f.build)
            .On("IsAssetsFile", !f.channel.empty())
            .On("LoadAssetsFile", engine::ToBytes(f.channel));
    }
    std::vector<testkit::RecordedRequest> Gets(size_t count, const std::string& path = "/adv/callback/log") {
        // Waits for at least this many requests but returns all that were recorded, so callers
        // compare the exact size afterwards to catch extra ones. If the wait runs out, the test
        // goes on with a shorter list; hence the size assertions before the list is indexed.
        EXPECT_TRUE(StepUntil([&] { return server.Requests(path).size() >= count; }));
        return server.Requests(path);
    }
    // Steps whole-second frames (with a short pause for the server) until done holds; false after 30 s.
    bool StepSeconds(const std::function<bool()>& done) {
        // The step of 1.0 equals the maximumDeltaTime set in SetUp, so a frame is not cut short
        // and a 180 second timer runs out in about 180 frames.
        return testkit::StepUntil(player, done, std::chrono::seconds(30), 1.0);
    }
    // The log lines starting with `prefix`, with the player's time when each was written.
    std::vector<std::pair<double, std::string>> Lines(std::string_view prefix) const {
        std::vector<std::pair<double, std::string>> out;
        for (const auto& line : timedLines)
            if (line.second.starts_with(prefix)) out.push_back(line);
        return out;
    }
    // An identifier source that keeps each request for the test to answer.
    void HoldIdentifierRequests() {
        engine::SetAdvertisingIdSource([this](engine::AdvertisingIdCallback cb) {
            pendingIds.push_back(std::move(cb));
            // True reports the request as accepted, which makes the events wait for the answer.
            return true;
        });
    }
    // Answers a held request from a thread of its own, as the phone does, through the main-thread queue.
    void AnswerFromAnotherThread(size_t index, std::string id, std::string error = "") {
        // The callback is copied, not moved out, so the number of held entries remains the number
        // of requests made. The join means that the answer is already queued on return, though it
        // has not run: that takes a frame of the player.
        engine::AdvertisingIdCallback cb = pendingIds.at(index);
        std::thread([cb, id, error] { engine::PostToMainThread([=] { cb(id, true, error); }); }).join();
    }

    testkit::HttpServer server;
    testkit::JavaBridgeScope bridge;
    std::shared_ptr<testkit::FakeJavaClass> help;
    AttributionPub pub;
    engine::log::Token token{};
    std::vector<std::pair<double, std::string>> timedLines;
    std::vector<engine::AdvertisingIdCallback> pendingIds;
};

TEST_F(Attribution, TheRequestIsSignedAsTheServiceChecksIt) {
    // The text to be hashed is the key, then each name directly followed by its value, sorted by
    // name and without separators, then the key again. The query itself keeps another order, with
    // "gate" and "number" ahead of "app_tracking_enabled".
    const std::string expectedSigning =
        "s3cr3tactionloginapp_tracking_enabled1gateg1net1number1001osPixelplatformandroidsysosAndroid:9.0.0"
        "userid42version1.0.0s3cr3t";
    // Checks the expected text against a fixed digest first, so a slip in the text shows up here
    // and not as a wrong signature of the sender.
    ASSERT_EQ(NettleMd5(expectedSigning), "c1a7eb5d5ea2f32b002f0962bbba0965");
    std::vector<std::string> answers;
    const bool sent = BigdataCommon::Instance().AdvLog("login", "s3cr3t", 0, [&](engine::WebRequest& www) {
        answers.push_back(std::to_string(www.ResponseCode()) + " " + www.Text());
    });
    EXPECT_TRUE(sent);
    EXPECT_TRUE(answers.empty());  // never inside the call
    const std::vector<testkit::RecordedRequest> gets = Gets(1);
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(gets[0].method, "GET");
    // Some facts are converted on the way: "Android OS 9 / API-28" becomes "Android:9.0.0", with
    // the absent version parts filled with zeros, and "WIFI" becomes net=1. A minute count of 0
    // leaves the minutes pair out.
    EXPECT_EQ("?" + gets[0].query,
              "?action=login&gate=g1&number=1001&userid=42&os=Pixel&sysos=Android:9.0.0&version=1.0.0"
              "&platform=android&net=1&app_tracking_enabled=1&signature=c1a7eb5d5ea2f32b002f0962bbba0965");
    // The server records a request before the client has handled the reply, so the answer needs a
    // wait of its own.
    ASSERT_TRUE(StepUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<std::string>{"200 ok"});
    for (const std::string& line : log.Messages())
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
}

TEST_F(Attribution, EveryFactGoesInItsPlaceAndThePersonalOnesAreMaskedInTheLog) {
    ScriptDevice({.androidId = "a1d", .imei = "3520", .locale = "en_US", .build = "PPR1", .channel = "324"});
    // The address is sent as lowercase hex without separators, two digits for each byte: the 0x00
    // in the middle has to appear as "00" in "aabbcc001122".
    engine::net::OverrideInterfaces(std::vector<engine::net::NetworkInterface>{
        {.name = "wlan0", .description = "wlan0", .hardwareAddress = {0xAA, 0xBB, 0xCC, 0x00, 0x11, 0x22}}});
    pub.language = "zh_CN";
    // BigdataCommon sends at once and reads this value as it stands; the wait for an identifier
    // belongs to AdvSendMng, so the received flag is not needed here.
    BigDataBase::sGAId = "38400000-8cf0-11bd-b23e-10b96e40000d";
    // "&" and "=" in a value go in unchanged, in the query and in the signing text alike.
    BigdataCommon::Instance().AdvLog("pay&x=1", "k", 5, nullptr);
    const std::vector<testkit::RecordedRequest> gets = Gets(1);
    ASSERT_EQ(gets.size(), 1u);
    const std::string& query = gets[0].query;
    // The action "pay&x=1" is not escaped, so splitting the query yields an extra key "x" in
    // second place.
    EXPECT_EQ(Keys(query), (std::vector<std::string>{
                               "action",  "x",       "gate",     "number",  "userid", "os",
                               "sysos",   "version", "platform", "mac",     "udid",   "imei",
                               "channel", "lang",    "net",      "minutes", "gaadid", "app_tracking_enabled",
                               "locale",  "build",   "signature"}));
    // Here "pay&x=1" is signed as one value of "action", so "x" gets no sorted place of its own.
    // The order is by the full name: "gaadid" comes before "gate", and "udid" before "userid". The
    // build value carries the prefix "Build/" in the signature as well as in the query.
    const std::string signing =
        "kactionpay&x=1app_tracking_enabled1buildBuild/"
        "PPR1channel324gaadid38400000-8cf0-11bd-b23e-10b96e40000d"
        "gateg1imei3520langzh_CNlocaleen_USmacaabbcc001122minutes5net1number1001osPixelplatformandroid"
        "sysosAndroid:9.0.0udida1duserid42version1.0.0k";
    EXPECT_TRUE(query.starts_with("action=pay&x=1&gate=g1&")) << query;
    EXPECT_TRUE(query.ends_with("&locale=en_US&build=Build/PPR1&signature=" + NettleMd5(signing))) << query;
    EXPECT_NE(query.find("&mac=aabbcc001122&udid=a1d&imei=3520&channel=324&lang=zh_CN&net=1&minutes=5&"),
              std::string::npos)
        << query;

    const auto urls = Lines("strUrl=");
    ASSERT_EQ(urls.size(), 1u);
    const std::string& line = urls[0].second;
    EXPECT_TRUE(line.starts_with("strUrl=" + server.Url("/adv/callback/log?action=pay&x=1&"))) << line;
    // The signature is the last pair, so it alone is looked for without a closing "&".
    for (const char* masked : {"&mac=***&", "&udid=***&", "&imei=***&", "&gaadid=***&", "&signature=***"})
        EXPECT_NE(line.find(masked), std::string::npos) << masked << " in " << line;
    // Searches the whole log, not just the address line, so a personal value written by some other
    // message fails the test too.
    for (const std::string& value : {std::string("aabbcc001122"), std::string("a1d"), std::string("3520"),
                                     BigDataBase::sGAId, NettleMd5(signing)})
        for (const std::string& logged : log.Messages())
            EXPECT_EQ(logged.find(value), std::string::npos) << logged;

    // Without a minute count and out of the host interface's reach, the pair and the request drop away.
    BigdataCommon::Instance().AdvLog("a", "k", 0, nullptr);
    EXPECT_EQ(Gets(2)[1].query.find("minutes"), std::string::npos);
    KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
    bool called = false;
    EXPECT_FALSE(BigdataCommon::Instance().AdvLog("a", "k", 0, [&](engine::WebRequest&) { called = true; }));
    // A request started by mistake would need some frames to reach the server, so a few are
    // stepped before the count is checked. It stays at the two sent earlier.
    for (int i = 0; i < 5; ++i)
        player.Step(1.0 / 64);
    EXPECT_FALSE(called);
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(Attribution, TheOverseasHostHasItsOwnAddress) {
    pub.overseas = true;
    server.Answer("/adv-overseas/callback/log", testkit::Reply{.status = 200});
    BigdataCommon::Instance().AdvLog("login", "k", 0, nullptr);
    EXPECT_EQ(Gets(1, "/adv-overseas/callback/log").size(), 1u);
    using E = BigDataStatistics::Endpoint;
    const std::pair<E, const char*> settings[] = {
        {E::InnerTestVl, "AdvUrlInnerTestVl"}, {E::InnerTestTk, "AdvUrlInnerTestVl"},
        {E::OutTest, "AdvUrlOutTest"},         {E::OverseaTest, "AdvUrlOutTest"},
        {E::Normal, "AdvUrlNormal"},           {E::OverseaNormal, "AdvUrlOverseaNormal"},
    };
    for (const auto& [endpoint, setting] : settings) {
        // Six endpoints share four settings, since each of the two test pairs uses one address.
        // The trailing slash matters because the path is appended to the setting directly.
        EXPECT_EQ(BigDataStatistics::AdvSetting(endpoint), setting);
        EXPECT_TRUE(testkit::ShippedSetting(setting).ends_with("/")) << setting;
    }
}

// ---- the advertising identifier ------------------------------------------------------------------------

TEST_F(Attribution, EventsWaitForTheIdentifierAndGoOutInCallOrder) {
    HoldIdentifierRequests();
    AdvSendMng& mng = AdvSendMng::Instance();
    for (const char* action : {"a1", "a2", "a3"})
        mng.AdvLog(action, "k", 0);
    EXPECT_EQ(pendingIds.size(), 3u);  // one request per call
    EXPECT_EQ(mng.m_listWaitGAId.size(), 3u);
    EXPECT_EQ(Lines("RequestAdvertisingIdentifierAsync=True").size(), 3u);
    // Frames alone must not release the events: with no answer given, nothing may reach the
    // server.
    for (int i = 0; i < 5; ++i)
        player.Step(1.0 / 64);
    EXPECT_TRUE(server.Requests().empty());

    AnswerFromAnotherThread(0, "gaid-1");
    EXPECT_TRUE(mng.m_listWaitGAId.size() == 3u);  // handled on the main thread, at the next frame
    const std::vector<testkit::RecordedRequest> gets = Gets(3);
    ASSERT_EQ(gets.size(), 3u);
    EXPECT_TRUE(BigDataBase::sGAIdGetted);
    EXPECT_EQ(BigDataBase::sGAId, "gaid-1");
    EXPECT_TRUE(mng.m_listWaitGAId.empty());
    std::vector<std::string> order;
    // The order is read from the log, which is written as each event is sent, because requests
    // under way together may reach the server in another order. "action=" has seven characters, so
    // the two after it are the event's name.
    for (const auto& [time, line] : Lines("strUrl="))
        order.push_back(line.substr(line.find("action=") + 7, 2));
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "a2", "a3"}));
    for (const testkit::RecordedRequest& r : gets)
        EXPECT_NE(r.query.find("&gaadid=gaid-1&"), std::string::npos) << r.query;
    EXPECT_EQ(Lines("advertisingId=***trackingEnabled=TrueerrorMsg=").size(), 1u);

    // The later answers find nothing to send; a call now goes out at once and asks for nothing.
    AnswerFromAnotherThread(1, "gaid-1");
    AnswerFromAnotherThread(2, "gaid-1");
    mng.AdvLog("a4", "k", 0);
    EXPECT_EQ(pendingIds.size(), 3u);
    EXPECT_EQ(Gets(4).size(), 4u);
    for (int i = 0; i < 5; ++i)
        player.Step(1.0 / 64);
    EXPECT_EQ(server.Requests().size(), 4u);
    // The fourth request being recorded does not mean that its reply has been handled; an event
    // leaves this list only afterwards.
    ASSERT_TRUE(StepUntil([&] { return mng.m_listNotFinish.empty(); }));
}

TEST_F(Attribution, WithoutAnIdentifierEventsGoOutWithoutIt) {
    struct Case {
        const char* what;
        std::function<void(Attribution&)> source;
        std::string line;  // written by the call or the answer
    };
    const Case cases[] = {
        {"no source: the request is refused", [](Attribution&) {}, "RequestAdvertisingIdentifierAsync=False"},
        {"an answer without identifier",
         [](Attribution&) {
             engine::SetAdvertisingIdSource([](engine::AdvertisingIdCallback cb) {
                 // Posting the answer delays it to a later frame, so in this case the event really
                 // waits before it goes out without an identifier.
                 engine::PostToMainThread([cb] { cb("", false, "not available"); });
                 return true;
             });
         },
         "AdvertisingIdentifier errorMsg=not available"},
    };
    // The server keeps the requests of earlier cases, so the expected total grows from 1 to 2 and
    // the last entry is the one of the current case.
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SetAdvertisingIdSource(nullptr);
        c.source(*this);
        AdvSendMng::Instance().AdvLog("login", "k", 0);
        const std::vector<testkit::RecordedRequest> gets = Gets(++sent);
        ASSERT_EQ(gets.size(), sent);
        EXPECT_EQ(gets.back().query.find("gaadid"), std::string::npos) << gets.back().query;
        EXPECT_EQ(Lines(c.line).size(), 1u);
        // An empty answer must not count as an identifier. The flag staying false is also what
        // makes the next case ask its source again.
        EXPECT_FALSE(BigDataBase::sGAIdGetted);
    }
}

TEST_F(Attribution, AnAnswerInsideTheRequestSendsAtOnce) {
    engine::SetAdvertisingIdSource([](engine::AdvertisingIdCallback cb) {
        // The answer comes before AdvLog has returned, and the event must not stay behind waiting
        // for it. The false says that tracking is off, yet the identifier is still sent.
        cb("gaid-now", false, "");
        return true;
    });
    AdvSendMng::Instance().AdvLog("login", "k", 0);
    EXPECT_TRUE(AdvSendMng::Instance().m_listWaitGAId.empty());
    const std::vector<testkit::RecordedRequest> gets = Gets(1);
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_NE(gets[0].query.find("&gaadid=gaid-now&"), std::string::npos);
}

// ---- retries -------------------------------------------------------------------------------------------

TEST_F(Attribution, AFailingEventIsSentTenTimes180SecondsApart) {
    server.Answer("/adv/callback/log", testkit::Reply{.status = 500});
    AdvSendMng& mng = AdvSendMng::Instance();
    mng.AdvLog("login", "k", 0);
    // Ten sends have nine waits between them, at most 9 * 181 = 1629 seconds, plus the frames
    // spent on replies. Running to 2200 leaves room for further waits, so an eleventh send would
    // show up in the count.
    const double end = 10 * 180 + 400;
    ASSERT_TRUE(StepSeconds([&] { return player.GetTime().time > end; })) << player.GetTime().time;
    EXPECT_EQ(server.Requests().size(), 10u);
    const auto sends = Lines("strUrl=");
    const auto failures = Lines("SendAdvRet responseCode=500");
    ASSERT_EQ(sends.size(), 10u);
    ASSERT_EQ(failures.size(), 10u);
    for (size_t i = 1; i < sends.size(); ++i) {
        // The wait is measured from the logged failure to the next send, since the time a reply
        // takes is not part of it. Frames last one second, so the timer may overshoot 180 by up to
        // one.
        const double wait = sends[i].first - failures[i - 1].first;
        EXPECT_GE(wait, 180) << i;
        EXPECT_LE(wait, 181) << i;
    }
    // After the tenth failure the event is given up and leaves the list, just as a delivered one
    // does.
    EXPECT_TRUE(mng.m_listNotFinish.empty());
}

TEST_F(Attribution, AnEventThatGetsThroughIsFinished) {
    std::atomic<int> calls = 0;
    server.Respond([&](const testkit::RecordedRequest&) {
        // The counter is raised before the comparison, so calls 1 and 2 get 503 and call 3 gets
        // 200.
        return std::make_shared<const testkit::Reply>(
            testkit::Reply{.status = ++calls < 3 ? 503 : 200, .body = "accepted"});
    });
    AdvSendMng& mng = AdvSendMng::Instance();
    mng.AdvLog("login", "k", 0);
    // The event stays in the list while it waits for a retry, so the list is empty only once the
    // third call has succeeded.
    ASSERT_TRUE(StepSeconds([&] { return mng.m_listNotFinish.empty(); }));
    EXPECT_EQ(calls.load(), 3);
    EXPECT_EQ(Lines("SendAdvRet responseCode=503").size(), 2u);
    EXPECT_EQ(Lines("SendAdvRet responseValue=accepted").size(), 1u);

    // A message in flight is not handed over twice.
    auto msg = std::make_shared<AdvMsg>("x", "k", 0, nullptr);
    // Putting the message into the list by hand makes it look as if it were being sent. Send then
    // logs the error and returns with m_curTime still at 0.
    mng.m_listNotFinish.push_back(msg);
    mng.Send(msg);
    EXPECT_EQ(log.Messages(engine::log::Type::Error), std::vector<std::string>{"m_listNotFinish mutisend"});
    EXPECT_EQ(msg->m_curTime, 0);
}

// ---- what the scripts see ------------------------------------------------------------------------------

TEST_F(Attribution, ScriptsSendEventsAndReadTheFinishedRequest) {
    lua::ScriptReader reader;
    lua::State state(reader);
    lua::BindEngine(state);
    BindServices(state);
    // Direct calls BigdataCommon with a callback of its own; Managed first plays the identifier's
    // answer, so that its event goes out at once and carries "gaid-lua". The odd arguments are
    // deliberate: 2.9 minutes are cut to 2, and with -1 the pair is left out.
    state.DoString(R"(
        local G = KVPublic.GamePlatform
        answer = nil
        function Direct()
            G.BigdataCommon.Instance:AdvLog("direct", "k", 2.9, function(www)
                answer = table.concat({tostring(www.isNetworkError), tostring(www.isHttpError), www.error,
                                       www.responseCode, www.text}, "|")
            end)
        end
        function Managed()
            G.AdvSendMng.Instance:OnAdvertisingIdentifierCb("gaid-lua", true, nil)
            G.AdvSendMng.Instance:AdvLog("managed", nil, -1)
            return G.BigDataBase.IsGoogleAdvIdGetted
        end
        function Answer() return answer or "" end
    )");
    ASSERT_TRUE(state.GetFunction("Direct").Call());
    EXPECT_EQ(state.GetFunction("Managed").Invoke<bool>(), true);
    std::vector<testkit::RecordedRequest> gets = Gets(2);
    ASSERT_EQ(gets.size(), 2u);
    ASSERT_TRUE(StepUntil([&] { return state.GetFunction("Answer").Invoke<std::string>() != ""; }));
    // The empty field between the bars is the error text. It has to be an empty string and not
    // nil, because table.concat raises an error on nil and the answer would never be set.
    EXPECT_EQ(state.GetFunction("Answer").Invoke<std::string>(), "false|false||200|ok");
    // The two requests may arrive in either order; sorting by query puts "action=direct" before
    // "action=managed", so that the indexes below are fixed.
    std::sort(gets.begin(), gets.end(), [](const auto& a, const auto& b) { return a.query < b.query; });
    EXPECT_TRUE(gets[0].query.starts_with("action=direct&")) << gets[0].query;
    EXPECT_NE(gets[0].query.find("&minutes=2&"), std::string::npos) << gets[0].query;  // truncated
    EXPECT_TRUE(gets[1].query.starts_with("action=managed&")) << gets[1].query;
    EXPECT_NE(gets[1].query.find("&gaadid=gaid-lua&"), std::string::npos);
    EXPECT_EQ(gets[1].query.find("minutes"), std::string::npos);
    state.Dispose();
}

}  // namespace
