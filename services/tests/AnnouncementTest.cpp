// The announcement and login-queue glue: which notices reach which Lua form, in which order and shape, the
// URL set chosen for the environment, and the queue form's open and update steps; the Lua forms are
// recorders in a test state that stands for the Lua host's main state.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/device/Clock.h"
#include "engine/text/Format.h"
#include "framework/Secrets.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "lua/EngineLua.h"
#include "lua/Lua.h"
#include "net/queue/QueueMgr.h"
#include "services/AnnouncementManager.h"
#include "services/LuaMainState.h"
#include "services/Notice.h"
#include "services/QueueManager.h"
#include "services/lua/ServicesLua.h"
#include "testkit/HttpServer.h"
#include "testkit/framework/PubInterfaceFixture.h"

using KVPublic::Notice::Notice;
using KVPublic::Notice::NoticeRecord;
using KVPublic::Notice::NoticeValue;
using VAvivozozo::Secrets;

namespace {

// Every form call as "<function>(<arguments>);", lists as [a,b], nil as nil.
constexpr const char* kRecorder = R"(
    formCalls = ""
    local function describe(v)
        if type(v) == "cdata" then
            local parts = {}
            for i = 0, v.Count - 1 do parts[#parts + 1] = describe(v[i]) end
            return "[" .. table.concat(parts, ",") .. "]"
        end
        return tostring(v)
    end
    Nexo2UITool = {}
    for _, name in ipairs({"OpenAnnouncementMaintainForm", "OpenAnnouncementQueueForm",
                           "UpdateAnnouncementQueueForm", "LeaveQueue", "SetUpdateAnnounceData",
                           "OpenAnnouncementForm"}) do
        Nexo2UITool[name] = function(...)
            local args = {}
            for i = 1, select("#", ...) do args[i] = describe((select(i, ...))) end
            formCalls = formCalls .. name .. "(" .. table.concat(args, ",") .. ");"
        end
    end
)";

// Builds a full record. The forms receive its values in another order: level, server ids,
// platform, image address, summary, content, title, start and end. The title is therefore at index
// 6, and "roll" is set but not passed on.
NoticeRecord MakeNotice(int32_t platform, int32_t level, int64_t start, int64_t end,
                        const std::string& title) {
    NoticeRecord r;
    r.Set("startTime", NoticeValue(start));
    r.Set("endTime", NoticeValue(end));
    r.Set("serverIds", NoticeValue(std::vector<int32_t>{0}));
    r.Set("platform", NoticeValue(platform));
    // The title is worked into the address so that the expected texts also show which record a
    // value came from.
    r.Set("imgurl", NoticeValue(std::string("https://i/") + title));
    r.Set("level", NoticeValue(level));
    r.Set("summary", NoticeValue(std::string("s")));
    r.Set("content", NoticeValue(std::string("c")));
    r.Set("title", NoticeValue(title));
    r.Set("roll", NoticeValue(false));
    return r;
}

// Runs the managers against a Lua state whose form functions only record their calls. The notice
// store, the update list, the queue flag, the clock and the Lua source are all static, so they are
// reset both before and after each test.
class Announcements : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        Notice::ResetForTest();
        AnnouncementManager::updateNoticeList.clear();
        QueueManager::bInit = false;
        // A fixed zone makes the local times in the expected texts independent of the machine.
        engine::clock::TimeZone("UTC+08:00");
        lua::BindEngine(state);
        BindServices(state);
        state.DoString(kRecorder, "recorder");
        // The managers fetch the main state through this source, so a test can take the state away
        // later by setting an empty one.
        LuaMainState::SetSource([this] { return &state; });
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&pub);
    }
    void TearDown() override {
        // The source captures this fixture and its Lua state, so it is dropped before either is
        // destroyed.
        LuaMainState::SetSource({});
        Notice::ResetForTest();
        AnnouncementManager::updateNoticeList.clear();
        QueueManager::bInit = false;
        engine::clock::TimeZone("UTC");
        engine::clock::UseSystemClock();
        NetTest::TearDown();
    }
    // Returns what the forms were called with since the last call and empties the record, so each
    // check covers only the steps after the previous one. A missing variable gives "?", which
    // matches no expected text.
    std::string FormCalls() {
        std::string calls = state.GetTable("_G").Get<std::string>("formCalls").value_or("?");
        state.DoString("formCalls = ''");
        return calls;
    }

    nettest::StandInPub pub;
    // Declared before the state, which is constructed with it and must be destroyed first.
    lua::ScriptReader reader;
    lua::State state{reader};
};

TEST_F(Announcements, TheMaintainFormGetsTheFirstShownNoticeWithItsEndAsLocalMinutes) {
    const int64_t end = engine::text::ToUnixSeconds({2024, 5, 1, 5, 5, 40});  // 13:05 at UTC+8
    // The clock stands one hour before the end, so the notices with that end are still running.
    engine::clock::SetForTest(std::chrono::system_clock::time_point(std::chrono::seconds(end - 3600)));
    // The record with platform 5 comes first but is passed over, so the form must get the second
    // one.
    const std::vector<NoticeRecord> notices = {MakeNotice(5, 0, 0, end, "hidden"),
                                               MakeNotice(2, 3, 0, end, "second"),
                                               MakeNotice(7, 0, 0, 0, "third")};
    AnnouncementManager::OnReceiveNormalNotice(true, notices);
    // The end 05:05:40 UTC becomes 13:05 local; the seconds are cut off, not rounded. The start
    // stays a number.
    EXPECT_EQ(FormCalls(),
              "OpenAnnouncementMaintainForm([3,[0],2,https://i/second,s,c,second,0,2024-05-01 13:05]);");
    // The cached record keeps its number.
    EXPECT_EQ(std::get<int64_t>(*notices[1].Find("endTime")), end);

    // Nothing shown: an empty list; no end limit: the epoch's local time.
    AnnouncementManager::OnReceiveNormalNotice(true, {MakeNotice(1, 0, 0, 0, "x")});
    AnnouncementManager::OnReceiveNormalNotice(true, {MakeNotice(2, 0, 0, 0, "y")});
    // An end of 0 means no limit, but it is still formatted, which at UTC+8 gives eight in the
    // morning of the epoch's first day.
    EXPECT_EQ(FormCalls(),
              "OpenAnnouncementMaintainForm([]);"
              "OpenAnnouncementMaintainForm([0,[0],2,https://i/y,s,c,y,0,1970-01-01 08:00]);");

    // Failed or empty answers reach no form.
    log.Clear();
    AnnouncementManager::OnReceiveNormalNotice(false, notices);
    AnnouncementManager::OnReceiveNormalNotice(true, {});
    AnnouncementManager::OnReceiveUpdateNotice(false, {});
    AnnouncementManager::OnReceiveQueueNotice(false, notices);
    EXPECT_EQ(FormCalls(), "");
    // The log text ends with the success flag and the number of notices: a failed answer with
    // three records gives False3, a successful empty one True0.
    EXPECT_TRUE(log.Contains("请求公告失败或没有公告False3"));
    EXPECT_TRUE(log.Contains("请求公告失败或没有公告True0"));
    EXPECT_TRUE(log.Contains("请求更新公告失败或没有更新公告False0"));
}

TEST_F(Announcements, UpdateNoticesAreSortedByLevelGroupThenStartAndAccumulate) {
    // The starts are chosen so that sorting by start alone would give a different order from
    // sorting by group first. The record with platform 4 must not enter the list.
    const std::vector<NoticeRecord> notices = {
        MakeNotice(2, 2, 30, 0, "a"), MakeNotice(2, 0, 10, 0, "b"),     MakeNotice(2, 1, 20, 0, "c"),
        MakeNotice(2, 5, 5, 0, "d"),  MakeNotice(4, 9, 1, 0, "hidden"), MakeNotice(2, 5, 30, 0, "e")};
    AnnouncementManager::OnReceiveUpdateNotice(true, notices);
    std::string titles;
    for (const auto& l : AnnouncementManager::updateNoticeList)
        titles += std::get<std::string>(l[6]);
    // Other levels by start (d 5, then a and e at 30 in their order), then level 1, then level 0.
    EXPECT_EQ(titles, "daecb");
    // Unlike the maintain form, this one gets the end as the raw number.
    EXPECT_NE(FormCalls().find("SetUpdateAnnounceData([[5,[0],2,https://i/d,s,c,d,5,0],"), std::string::npos);
    // A second answer appends its notices again: the list is never emptied.
    AnnouncementManager::OnReceiveUpdateNotice(true, {MakeNotice(2, 1, 1, 0, "f")});
    titles.clear();
    for (const auto& l : AnnouncementManager::updateNoticeList)
        titles += std::get<std::string>(l[6]);
    // The new notice has level 1 and start 1, so it goes before c with start 20. The whole list is
    // sorted again after appending; otherwise f would stand last.
    EXPECT_EQ(titles, "daefcb");
}

TEST_F(Announcements, QueueNoticesFromLuaMayLackKeys) {
    // Scripts pass each record as a list of key and value pairs. The first record has platform 1
    // and is left out, and the record without a platform counts as not shown too. The end
    // 5000000000 does not fit in 32 bits and must arrive unchanged.
    state.DoString(R"(
        AnnouncementManager.OnReceiveQueueNotice(true, {
            {{"platform", 1}, {"startTime", 0}, {"endTime", 0}},
            {{"platform", 2}, {"startTime", 0}, {"endTime", 5000000000}, {"title", "q"}, {"serverIds", {3}}},
        })
        AnnouncementManager.OnReceiveQueueNotice(true, {{{"title", "no platform"}}})
        AnnouncementManager.OnGetUpdateNotice()
        AnnouncementManager()
    )");
    // Missing keys arrive as nil in their own places, so the later values do not move up. The last
    // two script lines add only the opening of the announcement form.
    EXPECT_EQ(FormCalls(),
              "OpenAnnouncementQueueForm([nil,[3],2,nil,nil,nil,q,0,5000000000]);"
              "OpenAnnouncementQueueForm([]);OpenAnnouncementForm();");
}

TEST_F(Announcements, GetNoticeFromWebAsksTheEnvironmentsSetAndOneReplyServesBothForms) {
    testkit::HttpServer server;
    server.Start();
    // The addresses are set before the first request, so each environment's lookup leads to its
    // own path on the local server.
    Secrets::Set("NoticeUrlInnerCh", server.Url("/inner"));
    Secrets::Set("NoticeUrlOutTestCh", server.Url("/outtest"));
    Secrets::Set("NoticeUrlOfficialCh", server.Url("/official"));
    // One reply carries both kinds: the item of type 0 goes to the maintain form and the item of
    // type 2 to the update form. Keys left out here arrive as empty texts, an empty list or level
    // 0.
    const std::string body =
        R"({"ext_data":{"items":[{"startDate":0,"endDate":0,"platform":2,"title":"n","type":0},)"
        R"({"startDate":0,"endDate":0,"platform":2,"title":"u","level":1,"type":2}]}})";
    for (const char* path : {"/inner", "/outtest", "/official"})
        server.Answer(path, testkit::Reply{.status = 200, .body = body});
    struct Case {
        bool inner;
        bool outTest;
        const char* path;
    };
    // The first row sets both flags and expects the inner address, so that flag wins over the test
    // one; with neither set the official address is used.
    const Case cases[] = {{true, true, "/inner"}, {false, true, "/outtest"}, {false, false, "/official"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        pub.inner = c.inner;
        pub.outTest = c.outTest;
        server.ClearRequests();
        AnnouncementManager::GetNoticeFromWeb();
        // The reply arrives while the player is stepped. The update list grows by one notice per
        // reply and is not cleared between cases, so its size tells when reply i + 1 has been
        // handled.
        ASSERT_TRUE(StepUntil([&] { return AnnouncementManager::updateNoticeList.size() == i + 1; }))
            << c.path;
        // Exactly one request must have filled both forms; a second would mean the notices were
        // fetched twice.
        ASSERT_EQ(server.Requests().size(), 1u) << c.path;
        EXPECT_EQ(server.Requests()[0].path, c.path);
        // The update list grows by the same notice at every answer.
        std::string updates;
        for (size_t k = 0; k <= i; ++k)
            updates += std::string(k ? "," : "") + "[1,[],2,,,,u,0,0]";
        // The maintain form is called before the update form. In the third case the update list
        // holds the same notice three times.
        EXPECT_EQ(FormCalls(),
                  "OpenAnnouncementMaintainForm([0,[],2,,,,n,0,1970-01-01 08:00]);"
                  "SetUpdateAnnounceData([" +
                      updates + "]);")
            << c.path;
    }

    // Without a host interface nothing is asked.
    KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
    server.ClearRequests();
    log.Clear();
    AnnouncementManager::GetNoticeFromWeb();
    // One step gives a request that was wrongly queued the chance to go out before the server's
    // list is checked.
    player.Step(1.0 / 60);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(log.Contains("AnnouncementManager: no host interface"));
    server.Stop();
}

TEST_F(Announcements, TheQueueFormOpensOnceThenUpdatesUntilLuaResetsIt) {
    QueueManager::Init();
    auto& queue = KVPublic::VL::Queue::QueueMgr::GetInstance();
    // Init must have installed both callbacks; the test stops here if not, since it calls them
    // directly below.
    ASSERT_TRUE(queue.GS2CQueueInfoCB && queue.GS2CLeaveQueueCB);
    const engine::Json info = engine::json::Parse(R"({"iType":1,"iPos":5,"iSecond":30,"sServerName":"S1"})");
    queue.GS2CQueueInfoCB(info);
    EXPECT_TRUE(QueueManager::bInit);
    // The values are passed in the order of the message's keys, not in a fixed order: iPos stands
    // first here, so the form gets 4 before 1. The nested array stays one list argument.
    queue.GS2CQueueInfoCB(engine::json::Parse(R"({"iPos":4,"iType":1,"extra":[1,2]})"));
    // The leave message's content is not passed on; the form function is called without arguments.
    queue.GS2CLeaveQueueCB(engine::json::Parse(R"({"iErr":3})"));
    // Clearing the flag from Lua makes the next queue message open the form again instead of
    // updating it.
    state.DoString("QueueManager.bInit = false; QueueManager.GetQueueInfoCB({9, 'S2'})");
    EXPECT_EQ(FormCalls(),
              "OpenAnnouncementQueueForm([1,5,30,S1]);UpdateAnnouncementQueueForm([4,1,[1,2]]);"
              "LeaveQueue();OpenAnnouncementQueueForm([9,S2]);");
    // Lua and C++ share one flag: the opening just above has set it again, and the script side
    // sees that.
    EXPECT_TRUE(state.GetTable("QueueManager").Get<bool>("bInit").value_or(false));

    // Without a main state nothing is called and the flag stays.
    LuaMainState::SetSource({});
    QueueManager::bInit = false;
    queue.GS2CQueueInfoCB(info);
    queue.GS2CLeaveQueueCB(info);
    EXPECT_FALSE(QueueManager::bInit);
    // A missing form is logged; the flag was set before the call.
    LuaMainState::SetSource([this] { return &state; });
    state.DoString("Nexo2UITool.OpenAnnouncementQueueForm = nil");
    log.Clear();
    queue.GS2CQueueInfoCB(info);
    EXPECT_TRUE(QueueManager::bInit);
    EXPECT_TRUE(log.Contains("Lua function 'Nexo2UITool.OpenAnnouncementQueueForm' does not exist"));
    // The missing function is only logged, and nothing else is called in its place.
    EXPECT_EQ(FormCalls(), "");
    // The queue manager is a single shared instance, so callbacks left in it would still be there
    // for later tests.
    queue.GS2CQueueInfoCB = nullptr;
    queue.GS2CLeaveQueueCB = nullptr;
}

}  // namespace
