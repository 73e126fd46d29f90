// The notice client: the file's reading into buckets, the show filters, and the manager's cache, queue and
// watchdog against a loopback server on a fixed clock.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/device/Clock.h"
#include "framework/sdk/webutil/HttpClient.h"
#include "services/Notice.h"
#include "testkit/HttpServer.h"
#include "testkit/framework/PubInterfaceFixture.h"

using KVPublic::Notice::Notice;
using KVPublic::Notice::NoticeBuckets;
using KVPublic::Notice::NoticeInfo;
using KVPublic::Notice::NoticeRecord;
using KVPublic::Notice::NoticeValue;
using namespace std::chrono_literals;

namespace {

// One item of type 0 with no limit at either end of its time, for platform bit 1 and servers 3 and
// 0. The manager tests serve it as the good reply, so a normal ask gets one record and an update
// ask gets none.
constexpr const char* kMinimal =
    R"({"ext_data":{"items":[{"startDate":0,"endDate":0,"serverIds":"3|0","platform":2,"title":"t","type":0}]}})";

NoticeRecord Record(std::initializer_list<std::pair<std::string, NoticeValue>> entries) {
    NoticeRecord r;
    for (const auto& [k, v] : entries)
        r.Set(k, v);
    return r;
}

TEST(NoticeFile, ServerIdsKeepTheDecimalPiecesOfZeroOrMoreInOrder) {
    struct Case {
        const char* text;
        std::vector<int32_t> ids;
    };
    // A piece may have spaces around it and a plus sign, so " 5" gives 5 and "+4 " gives 4.
    // Negative, fractional and hexadecimal pieces are dropped, as is 2147483648, one above the
    // int32_t maximum. A dropped piece does not stop the reading, and duplicates stay.
    const Case cases[] = {
        {"3|x|-2| 5|0", {3, 5, 0}}, {"", {}}, {"|", {}}, {"7|7", {7, 7}}, {"+4 |2147483648|1", {4, 1}},
        {"1.5|0x10|9", {9}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Notice::ParseHelper::ParseServerID(c.text), c.ids) << c.text;
}

TEST(NoticeFile, ItemsGoToTheBucketOfTheirTypeAsTenKeyRecords) {
    const NoticeBuckets b = Notice::ParseHelper::ParseNotices(
        R"({"Code":1,"ext_data":{"records":3,"items":[)"
        R"({"startDate":10,"endDate":20,"serverIds":"3|x|0","platform":2,"imgurl":"http://i/p.png","level":1,)"
        R"("summary":"s","content":"c","title":"t","roll":true,"type":2,"unknown":5},)"
        R"({"type":7},{"title":null}]}})");
    std::vector<int32_t> order;
    for (const auto& [type, list] : b)
        order.push_back(type);
    // All four buckets are there although no item has type 1 or 3, and type 7 adds no bucket of
    // its own.
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3}));
    ASSERT_EQ(b.Find(2)->size(), 1u);
    EXPECT_TRUE(b.Find(1)->empty());
    // The file's startDate and endDate become startTime and endTime, and neither type nor the
    // unknown key is kept. The integer widths matter: a variant holding int32_t never equals one
    // holding int64_t, even for the same number.
    const NoticeRecord expected = Record({{"startTime", int64_t{10}},
                                          {"endTime", int64_t{20}},
                                          {"serverIds", std::vector<int32_t>{3, 0}},
                                          {"platform", int32_t{2}},
                                          {"imgurl", std::string("http://i/p.png")},
                                          {"level", int32_t{1}},
                                          {"summary", std::string("s")},
                                          {"content", std::string("c")},
                                          {"title", std::string("t")},
                                          {"roll", true}});
    EXPECT_TRUE(b.Find(2)->front() == expected);
    // The item of type 7 is in no bucket; one with nothing but a null takes every default.
    ASSERT_EQ(b.Find(0)->size(), 1u);
    // The default platform 7 has bits 0 to 2 set, so it passes the platform filter, but a start of
    // -1 is the value that the filter tests below expect to hide a notice.
    const NoticeRecord& defaults = b.Find(0)->front();
    EXPECT_EQ(std::get<int64_t>(*defaults.Find("startTime")), -1);
    EXPECT_EQ(std::get<int32_t>(*defaults.Find("platform")), 7);
    EXPECT_EQ(std::get<std::string>(*defaults.Find("title")), "");
    EXPECT_TRUE(std::get<std::vector<int32_t>>(*defaults.Find("serverIds")).empty());
}

TEST(NoticeFile, ATextThatDoesNotMapIsMalformedAndLoggedShort) {
    engine::log::Capture log;
    const std::string longTitle(400, 'x');
    // Besides texts that are not JSON objects, these are values of the wrong kind: a word for a
    // time, a fraction for an integer, 4294967296, which does not fit in int32_t, and an object
    // where the item array belongs.
    const char* const malformed[] = {
        "not json",
        "null",
        "[]",
        R"({"ext_data":{"items":[{"startDate":"x"}]}})",
        R"({"ext_data":{"items":[{"level":1.5}]}})",
        R"({"ext_data":{"items":[{"platform":4294967296}]}})",
        R"({"ext_data":{"items":{}}})",
    };
    for (const char* text : malformed) {
        log.Clear();
        EXPECT_FALSE(Notice::ParseHelper::TryParseNotices(text).has_value()) << text;
        EXPECT_TRUE(log.Contains(std::string("解析公告内容失败，被解析的字符串为：") + text)) << text;
        // The plain form turns the same failure into a result with no buckets at all, where the
        // valid file above has four.
        EXPECT_TRUE(Notice::ParseHelper::ParseNotices(text).empty());
    }
    log.Clear();
    // The prefix is 12 bytes, so the text has 312, and its unclosed brackets make it malformed.
    // The log must hold the first 256 bytes and then the full size, "(312 bytes)".
    const std::string big = R"({"ext_data":)" + std::string(300, '[');
    EXPECT_FALSE(Notice::ParseHelper::TryParseNotices(big).has_value());
    EXPECT_TRUE(log.Contains("解析公告内容失败，被解析的字符串为：" + big.substr(0, 256) + " … (" +
                             std::to_string(big.size()) + " bytes)"));
}

TEST(NoticeFilters, PlatformTimeAndServerDecideInThatOrder) {
    struct Case {
        NoticeRecord record;
        std::optional<int32_t> server;
        int64_t now;
        bool shown;
    };
    // Builds a record with only the keys a row gives. An empty value (monostate) leaves its key
    // out, and nullopt leaves out the server list, which is a different case from setting an empty
    // list.
    auto rec = [](NoticeValue platform, NoticeValue start, NoticeValue end,
                  std::optional<std::vector<int32_t>> servers) {
        NoticeRecord r;
        if (!std::holds_alternative<std::monostate>(platform)) r.Set("platform", platform);
        if (!std::holds_alternative<std::monostate>(start)) r.Set("startTime", start);
        if (!std::holds_alternative<std::monostate>(end)) r.Set("endTime", end);
        if (servers) r.Set("serverIds", *servers);
        return r;
    };
    const std::vector<int32_t> s35{3, 5}, s30{3, 0}, none{};
    // Platform 5 is binary 101 and lacks bit 1, while 2 (010) and 7 (111) have it. A time of 0
    // sets no limit, but -1 at either end hides the notice. Server 12 is in neither list: it
    // passes with {3, 0} because a listed 0 admits every server, and fails with {3, 5} and with an
    // empty list. Asking with server 0 or with no server passes even an empty list.
    const Case cases[] = {
        {rec(int32_t{5}, int64_t{0}, int64_t{0}, s30), std::nullopt, 100, false},  // bit 1 not set
        {rec(int32_t{2}, int64_t{0}, int64_t{0}, s30), std::nullopt, 100, true},
        {rec(int32_t{7}, int64_t{0}, int64_t{0}, s30), std::nullopt, 100, true},
        {rec({}, int64_t{0}, int64_t{0}, s30), std::nullopt, 100, false},  // no platform: 0
        {rec(int32_t{2}, int64_t{-1}, int64_t{0}, s30), std::nullopt, 100, false},
        {rec(int32_t{2}, int64_t{0}, int64_t{-1}, s30), std::nullopt, 100, false},
        {rec(int32_t{2}, {}, int64_t{0}, s30), std::nullopt, 100, false},             // no start: -1
        {rec(int32_t{2}, int64_t{100}, int64_t{200}, s30), std::nullopt, 100, true},  // both ends inclusive
        {rec(int32_t{2}, int64_t{100}, int64_t{200}, s30), std::nullopt, 200, true},
        {rec(int32_t{2}, int64_t{100}, int64_t{200}, s30), std::nullopt, 99, false},
        {rec(int32_t{2}, int64_t{100}, int64_t{200}, s30), std::nullopt, 201, false},
        {rec(int32_t{2}, int64_t{-5}, int64_t{0}, s30), std::nullopt, 1, true},       // negative: no limit
        {rec(int32_t{2}, int32_t{100}, int32_t{200}, s30), std::nullopt, 150, true},  // Lua's 32-bit times
        {rec(int32_t{2}, int64_t{0}, int64_t{0}, s35), 12, 100, false},
        {rec(int32_t{2}, int64_t{0}, int64_t{0}, s30), 12, 100, true},
        {rec(int32_t{2}, int64_t{0}, int64_t{0}, none), 12, 100, false},
        {rec(int32_t{2}, int64_t{0}, int64_t{0}, none), 0, 100, true},
        {rec(int32_t{2}, int64_t{0}, int64_t{0}, none), std::nullopt, 100, true},
        {rec(int32_t{2}, int64_t{0}, int64_t{0}, std::nullopt), 12, 100, true},  // no server list at all
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Notice::IsShowNotice(cases[i].server, cases[i].record, cases[i].now), cases[i].shown)
            << "case " << i;
}

TEST(NoticeFile, TheTypedModelNeedsEveryKeyOfItsKind) {
    engine::log::Capture log;
    // The record is copied out because the parsed buckets are a temporary that ends with this
    // statement; a reference would dangle.
    NoticeRecord r = Notice::ParseHelper::ParseNotices(kMinimal).Find(0)->front();
    std::optional<KVPublic::Notice::NoticeModel> m = KVPublic::Notice::NoticeModel::Parse(r);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->Title, "t");
    EXPECT_EQ(m->Platform, 2);
    EXPECT_EQ(m->ServerIds, (std::vector<int32_t>{3, 0}));
    // The parsed record has no key for this field, so the model falls back to 0 instead of
    // failing.
    EXPECT_EQ(m->MailID, 0);
    r.Set("level", NoticeValue(std::string("high")));
    EXPECT_FALSE(KVPublic::Notice::NoticeModel::Parse(r).has_value());
    // Level gets a valid integer again, so that the missing title alone causes the second failure.
    r.Set("level", NoticeValue(int32_t{1}));
    r.Erase("title");
    EXPECT_FALSE(KVPublic::Notice::NoticeModel::Parse(r).has_value());
    EXPECT_TRUE(log.Contains("解析NoticeModel失败"));
}

// What one callback received.
struct Answer {
    bool ok = false;
    // Holds one NoticeRecord per notice when a single type is asked for, or one NoticeBuckets with
    // everything for TYPE_ALL.
    std::vector<NoticeInfo> infos;
};

class NoticeManager : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The manager is shared by the whole process, so its cache, queue and flags are cleared
        // both before and after each test.
        Notice::ResetForTest();
        // With the clock fixed, the age of the cache changes only where a test calls Advance.
        engine::clock::SetForTest(std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000)));
        server.Start();
        server.Answer("/notice", testkit::Reply{.status = 200, .body = kMinimal});
        // Only "ch" has an address. A test that asks with another key takes the path without a
        // URL.
        Notice::SetUrlConfig({{"ch", server.Url("/notice")}});
    }
    void TearDown() override {
        server.Stop();
        Notice::ResetForTest();
        // A static setting that one test shortens; it is put back here so that the change does not
        // outlive that test.
        Notice::NoticeMgr::RequestTimeoutSeconds = 30;
        engine::clock::UseSystemClock();
        NetTest::TearDown();
    }
    // Asks and records the answers in `answers`, in order.
    void Ask(int32_t type, bool force = false, const std::string& key = "ch") {
        Notice::GetNoticeInfo(
            type, key,
            [this](bool ok, const std::vector<NoticeInfo>& infos) {
                // The list is copied, so an answer stays as it was received when later replies
                // change the manager's buckets.
                answers.push_back({ok, infos});
            },
            force);
    }
    bool Answered(size_t n) {
        // Here n is the total of answers since the test began, not the number of new ones.
        return StepUntil([&] { return answers.size() >= n; });
    }
    size_t Requests() const { return server.Requests().size(); }

    testkit::HttpServer server;
    std::vector<Answer> answers;
};

TEST_F(NoticeManager, TheFirstAskRequestsAndAllWaitingCallersShareTheReply) {
    // All four asks are made before any step, so the first starts the request and the others join
    // its queue. Their answers come in the order of asking.
    Ask(Notice::TYPE_NORMAL);
    Ask(Notice::TYPE_UPDATENOTICE);
    Ask(Notice::TYPE_ALL);
    Ask(5);
    ASSERT_TRUE(Answered(4));
    EXPECT_EQ(Requests(), 1u);
    for (const Answer& a : answers)
        EXPECT_TRUE(a.ok);
    ASSERT_EQ(answers[0].infos.size(), 1u);
    EXPECT_EQ(std::get<std::string>(*std::get<NoticeRecord>(answers[0].infos[0]).Find("title")), "t");
    EXPECT_TRUE(answers[1].infos.empty());
    ASSERT_EQ(answers[2].infos.size(), 1u);
    EXPECT_EQ(std::get<NoticeBuckets>(answers[2].infos[0]).size(), 4u);
    // No bucket has type 5, yet the ask still succeeds, with an empty list.
    EXPECT_TRUE(answers[3].infos.empty());
    EXPECT_EQ(Notice::GetNoticeMgr().LastTime, 1'700'000'000);
}

TEST_F(NoticeManager, TheCacheAnswersForSixHundredSecondsUnlessForced) {
    Ask(Notice::TYPE_NORMAL);
    ASSERT_TRUE(Answered(1));
    engine::clock::Advance(599s);
    Ask(Notice::TYPE_NORMAL);  // answered inside the call
    // No step has run since the ask, so the second answer can only have come from inside the call,
    // at a cache age of 599 seconds.
    EXPECT_EQ(answers.size(), 2u);
    Ask(Notice::TYPE_NORMAL, true);
    ASSERT_TRUE(Answered(3));
    EXPECT_EQ(Requests(), 2u);
    // This is exactly 600 seconds after the forced reply, and the cache already counts as too old:
    // the next ask is not answered at once and sends a third request.
    engine::clock::Advance(600s);
    Ask(Notice::TYPE_NORMAL);
    EXPECT_EQ(answers.size(), 3u);
    ASSERT_TRUE(Answered(4));
    EXPECT_EQ(Requests(), 3u);
}

TEST_F(NoticeManager, FailedAndMalformedRepliesKeepTheLastGoodBuckets) {
    Ask(Notice::TYPE_NORMAL);
    ASSERT_TRUE(Answered(1));
    struct Case {
        testkit::Reply reply;
        const char* logged;
    };
    const Case cases[] = {
        {testkit::Reply{.status = 200, .body = ""}, "请求公告失败"},
        {testkit::Reply{.status = 200, .body = "{broken"}, "解析公告内容失败，被解析的字符串为：{broken"},
        {testkit::Reply{.status = 200, .body = "x", .closeUnanswered = true}, "请求公告失败"},
    };
    for (const Case& c : cases) {
        server.Answer("/notice", c.reply);
        log.Clear();
        // Forced, because the clock stands still and the first reply's cache would otherwise
        // answer.
        Ask(Notice::TYPE_NORMAL, true);
        // The total is read after the ask, so this relies on a forced ask never being answered
        // inside its own call.
        ASSERT_TRUE(Answered(answers.size() + 1));
        EXPECT_FALSE(answers.back().ok) << c.logged;
        // The callback gets the failure together with the record from the first reply, so a caller
        // must look at the flag to tell old data from new.
        EXPECT_EQ(answers.back().infos.size(), 1u) << c.logged;
        EXPECT_TRUE(log.Contains(c.logged));
    }
    // The next good reply succeeds again.
    server.Answer("/notice", testkit::Reply{.status = 200, .body = R"({"ext_data":{}})"});
    Ask(Notice::TYPE_NORMAL, true);
    ASSERT_TRUE(Answered(answers.size() + 1));
    EXPECT_TRUE(answers.back().ok);
    // A file without items is a good reply, so it replaces the kept record with nothing, unlike
    // the failures above.
    EXPECT_TRUE(answers.back().infos.empty());
}

TEST_F(NoticeManager, WithoutAUrlNothingIsSentAndCallersWait) {
    Ask(Notice::TYPE_NORMAL, false, "en");
    EXPECT_TRUE(log.Contains("请给出请求的链接: en"));
    // The flag must stay clear, or the later ask would wait for a request that was never sent.
    EXPECT_FALSE(Notice::GetNoticeMgr().IsRequest);
    player.Step(1.0 / 60);
    EXPECT_TRUE(answers.empty());
    // The next request's reply serves it too.
    Ask(Notice::TYPE_UPDATENOTICE);
    ASSERT_TRUE(Answered(2));
    // The first caller asked under "en" but is served from the reply for "ch": the queue does not
    // separate callers by key, only the answer is picked by type.
    EXPECT_EQ(answers[0].infos.size(), 1u);
}

TEST_F(NoticeManager, ARequestThatNeverEndsIsGivenUpAndItsLateReplyIgnored) {
    Ask(Notice::TYPE_NORMAL);
    ASSERT_TRUE(Answered(1));
    // Shorter than the 1500 ms stall below, so the watchdog gives up well before the reply
    // arrives. It is set before the ask that it must govern.
    Notice::NoticeMgr::RequestTimeoutSeconds = 0.3;
    server.Answer("/notice",
                  testkit::Reply{.status = 200, .body = R"({"ext_data":{}})", .stallBeforeHead = 1500ms});
    Ask(Notice::TYPE_NORMAL, true);
    ASSERT_TRUE(Answered(2));
    EXPECT_FALSE(answers[1].ok);
    EXPECT_EQ(answers[1].infos.size(), 1u);  // the buckets it had
    EXPECT_FALSE(Notice::GetNoticeMgr().IsRequest);
    // The stalled reply arrives later and changes nothing: the cache still holds the first file.
    ASSERT_TRUE(StepUntil([] { return PendingRequests() == 0; }));
    // The late reply is itself a valid file without items. Had it been accepted, this flag would
    // be true and the normal bucket empty.
    EXPECT_FALSE(Notice::GetNoticeMgr().IsRequestSuccess);
    EXPECT_EQ(Notice::GetNoticeMgr().AllNotice.Find(0)->size(), 1u);
    // The waiting caller was answered once by the watchdog and must not be called again by the
    // late reply.
    EXPECT_EQ(answers.size(), 2u);
}

TEST_F(NoticeManager, ACallbackAskingAgainWaitsForTheNextAnswer) {
    Notice::GetNoticeInfo(
        Notice::TYPE_NORMAL, "ch",
        [this](bool, const std::vector<NoticeInfo>&) {
            // Recorded before the nested ask, so the outer answer comes first. It is left blank
            // because only the number of answers matters here.
            answers.push_back({});
            // Inside the reply: the cache is fresh, so this one is answered by its own call.
            Ask(Notice::TYPE_NORMAL);
        },
        false);
    ASSERT_TRUE(Answered(2));
    EXPECT_EQ(Requests(), 1u);
    // The nested ask must leave nothing in the queue, or its callback would run again with a later
    // reply.
    EXPECT_TRUE(Notice::GetNoticeMgr().ReceiveCallbacks.empty());
}

}  // namespace
