/*
 * Fetches announcements from the web and hands them to Lua forms. GetNoticeFromWeb picks the
 * addresses for the current environment and starts two requests, whose answers come back to
 * OnReceiveNormalNotice and OnReceiveUpdateNotice. Records that may be shown now are flattened by
 * DictToDataList into lists read by position, not by key. A normal or queue notice passes on only
 * the first such record, while update notices are gathered in updateNoticeList, sorted and passed
 * on together.
 */
#include "services/AnnouncementManager.h"

#include <algorithm>
#include <utility>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/device/Clock.h"
#include "engine/text/Format.h"
#include "framework/Secrets.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "lua/Lua.h"
#include "services/LuaMainState.h"

using KVPublic::Notice::Notice;
using KVPublic::Notice::NoticeInfo;
using KVPublic::Notice::NoticeRecord;
using KVPublic::Notice::NoticeValue;

namespace {

// The order here is the layout of every NoticeDataList: DictToDataList writes one slot per key,
// and the index constants below point into the same order. Moving a key means changing those
// constants and whatever Lua code reads the slots.
constexpr const char* kDataKeys[] = {"level",   "serverIds", "platform",  "imgurl", "summary",
                                     "content", "title",     "startTime", "endTime"};
constexpr size_t kLevel = 0;
constexpr size_t kStartTime = 7;
constexpr size_t kEndTime = 8;

// An integer of either width, else the default.
int64_t IntegerOf(const NoticeValue& v, int64_t fallback) {
    // The 32-bit case is widened; a value of another type, or an empty one, gives the fallback.
    if (const int32_t* i = std::get_if<int32_t>(&v)) return *i;
    if (const int64_t* l = std::get_if<int64_t>(&v)) return *l;
    return fallback;
}

// The records of a notice answer (the element holding every bucket, which only TYPE_ALL gives, is passed
// over).
std::vector<NoticeRecord> RecordsOf(const std::vector<NoticeInfo>& infos) {
    std::vector<NoticeRecord> records;
    records.reserve(infos.size());
    for (const NoticeInfo& info : infos)
        if (const NoticeRecord* r = std::get_if<NoticeRecord>(&info)) records.push_back(*r);
    return records;
}

// The first record shown for no particular server, now.
const NoticeRecord* FirstShown(const std::vector<NoticeRecord>& records) {
    // The result points into the caller's vector, so it must not outlive it.
    for (const NoticeRecord& r : records)
        if (Notice::IsShowNotice(std::nullopt, r)) return &r;
    return nullptr;
}

template <class... A>
void CallForm(const char* name, const A&... args) {
    // Without a Lua state the call is dropped silently. The function is looked up by name on each
    // call and its handle released afterwards, so none is kept between calls.
    lua::State* state = LuaMainState::Get();
    if (!state) return;
    lua::Function f = state->GetFunction(name);
    f.Call(args...);
    f.Release();
}

std::string Counted(bool isSuccess, size_t count) {
    // The two parts are joined without a space: a successful answer with no records gives "True0".
    return std::string(isSuccess ? "True" : "False") + std::to_string(count);
}

}  // namespace

std::map<std::string, std::string> AnnouncementManager::PickUrlSet(bool innerNet, bool outTest) {
    struct Entry {
        const char* key;
        const char* setting;
    };
    static const std::vector<Entry> inner = {{"ch", "NoticeUrlInnerCh"}, {"en", "NoticeUrlInnerEn"}};
    static const std::vector<Entry> outTestSet = {
        {"ch", "NoticeUrlOutTestCh"}, {"en", "NoticeUrlOutTestEn"}, {"big5", "NoticeUrlOutTestBig5"}};
    static const std::vector<Entry> official = {{"ch", "NoticeUrlOfficialCh"},
                                                {"big5", "NoticeUrlOfficialBig5"}};
    // innerNet wins over outTest, and the official set applies when neither is true. The inner set
    // has no "big5" entry.
    const std::vector<Entry>& set = innerNet ? inner : outTest ? outTestSet : official;
    std::map<std::string, std::string> urls;
    for (const Entry& e : set)
        if (std::optional<std::string> url = VAvivozozo::Secrets::Find(e.setting)) urls[e.key] = *url;
    return urls;
}

void AnnouncementManager::GetNoticeFromWeb() {
    KVPublic::IPubInterface* pub = KVPublic::PubInterfaceMgr::GetInstance().GetPubInterface();
    if (!pub) {
        engine::log::Error("AnnouncementManager: no host interface, no notices asked for");
        return;
    }
    const bool inner = pub->IsInnerNet();
    // The addresses are set before the two requests below are made. IsOutTest is not asked on the
    // inner network, where its answer would not matter.
    Notice::SetUrlConfig(PickUrlSet(inner, !inner && pub->IsOutTest()));
    Notice::GetNoticeInfo(
        Notice::TYPE_NORMAL, "ch",
        [](bool ok, const std::vector<NoticeInfo>& infos) { OnReceiveNormalNotice(ok, RecordsOf(infos)); },
        true);
    Notice::GetNoticeInfo(
        Notice::TYPE_UPDATENOTICE, "ch",
        [](bool ok, const std::vector<NoticeInfo>& infos) { OnReceiveUpdateNotice(ok, RecordsOf(infos)); },
        true);
}

void AnnouncementManager::OnReceiveNormalNotice(bool isSuccess,
                                                const std::vector<NoticeRecord>& noticeInfos) {
    if (!isSuccess || noticeInfos.empty()) {
        engine::log::Info("请求公告失败或没有公告" + Counted(isSuccess, noticeInfos.size()));
        return;
    }
    // If records came but none may be shown now, the list stays empty and the form is still opened
    // with it.
    NoticeDataList data;
    if (const NoticeRecord* shown = FirstShown(noticeInfos)) {
        data = DictToDataList(*shown);
        const int64_t end = KVPublic::Notice::DictHelper<int64_t>::GetValue(*shown, "endTime", 0);
        try {
            // Replaces the raw number in slot 8 with text. The slot exists because DictToDataList
            // fills all nine, even for keys the record lacks.
            data[kEndTime] = FormatEndTime(end);
        } catch (const engine::Error& e) {
            // A time beyond the calendar's range keeps its number.
            engine::log::Warning(std::string("AnnouncementManager: end time not shown as a date: ") +
                                 e.what());
        }
    }
    CallForm("Nexo2UITool.OpenAnnouncementMaintainForm", data);
}

void AnnouncementManager::OnReceiveQueueNotice(bool isSuccess, const std::vector<NoticeRecord>& noticeInfos) {
    if (!isSuccess || noticeInfos.empty()) return;
    NoticeDataList data;
    // Here the end time keeps the value from the record; only the normal notice turns it into a
    // date.
    if (const NoticeRecord* shown = FirstShown(noticeInfos)) data = DictToDataList(*shown);
    CallForm("Nexo2UITool.OpenAnnouncementQueueForm", data);
}

void AnnouncementManager::OnReceiveUpdateNotice(bool isSuccess,
                                                const std::vector<NoticeRecord>& noticeInfos) {
    if (!isSuccess || noticeInfos.empty()) {
        engine::log::Info("请求更新公告失败或没有更新公告" + Counted(isSuccess, noticeInfos.size()));
        return;
    }
    for (const NoticeRecord& r : noticeInfos)
        if (Notice::IsShowNotice(std::nullopt, r)) updateNoticeList.push_back(DictToDataList(r));
    // The sorter copies its input into new lists, so its result can be assigned back to the
    // argument.
    updateNoticeList = SortListForLevel(updateNoticeList);
    CallForm("Nexo2UITool.SetUpdateAnnounceData", updateNoticeList);
}

void AnnouncementManager::OnGetUpdateNotice() {
    // Passes no data: the update list reaches Lua separately, through OnReceiveUpdateNotice.
    CallForm("Nexo2UITool.OpenAnnouncementForm");
}

AnnouncementManager::NoticeDataList AnnouncementManager::DictToDataList(const NoticeRecord& record) {
    NoticeDataList data;
    data.reserve(std::size(kDataKeys));
    for (const char* key : kDataKeys) {
        const NoticeValue* v = record.Find(key);
        // A missing key still takes a slot, holding a default value, so the later keys keep their
        // positions.
        data.push_back(v ? *v : NoticeValue{});
    }
    return data;
}

std::vector<AnnouncementManager::NoticeDataList> AnnouncementManager::SortListForLevel(
    const std::vector<NoticeDataList>& lists) {
    // Level only chooses the group: first all levels other than 0 and 1, then 1, then 0. Within a
    // group the start time decides. Levels 2, 0, 1, 3 with starts 50, 10, 30, 20 come out as 3, 2,
    // 1, 0, the 3 leading because it starts earlier than the 2. A missing or non-integer level
    // counts as 0 and goes last.
    std::vector<NoticeDataList> others, one, zero;
    for (const NoticeDataList& l : lists) {
        const int64_t level = l.size() > kLevel ? IntegerOf(l[kLevel], 0) : 0;
        (level == 0 ? zero : level == 1 ? one : others).push_back(l);
    }
    auto byStart = [](const NoticeDataList& a, const NoticeDataList& b) {
        auto start = [](const NoticeDataList& l) {
            // A start time that is missing or not an integer counts as 0, ahead of positive times
            // in its group.
            return l.size() > kStartTime ? IntegerOf(l[kStartTime], 0) : 0;
        };
        return start(a) < start(b);
    };
    std::vector<NoticeDataList> sorted;
    sorted.reserve(lists.size());
    for (std::vector<NoticeDataList>* group : {&others, &one, &zero}) {
        // A stable sort keeps notices with equal start times in the order they came in.
        std::stable_sort(group->begin(), group->end(), byStart);
        for (NoticeDataList& l : *group)
            sorted.push_back(std::move(l));
    }
    return sorted;
}

std::string AnnouncementManager::FormatEndTime(int64_t seconds) {
    // The date is in local time, so the same number of seconds can read differently on devices in
    // different zones. Seconds within the minute are dropped, since the pattern ends at minutes.
    const engine::clock::LocalTime t = engine::clock::ToLocal(seconds);
    engine::text::DateParts parts;
    parts.year = t.year;
    parts.month = t.month;
    parts.day = t.day;
    parts.hour = t.hour;
    parts.minute = t.minute;
    return engine::text::FormatDate(parts, "yyyy-MM-dd HH:mm");
}
