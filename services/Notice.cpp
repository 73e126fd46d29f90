/*
 * Answers callers with notice records from a cached, parsed copy of a JSON text fetched over HTTP.
 * GetNoticeInfo queues the callback, then either serves it from the cache or starts a request; the
 * reply or the watchdog timer ends that request and serves the whole queue through OnReceiveCB.
 * ParseHelper sorts the text into buckets of records, which the validity checks read back through
 * DictHelper. IsRequest holds further requests back while one is open, and a generation number
 * ties a reply or timeout to its request. SetUrlConfig has to come first, since a URL type without
 * an entry starts no request.
 */
#include "services/Notice.h"

#include <chrono>
#include <limits>
#include <tuple>
#include <utility>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/http/WebRequest.h"
#include "engine/text/Format.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"
#include "framework/sdk/TimerManager.h"
#include "framework/sdk/webutil/HttpClient.h"

namespace KVPublic::Notice {

namespace {

// The notice file's three records; a member absent from the text keeps the default given here.
struct SingleNoticeData {
    // IsTimeValid takes -1 as a missing time, so an item that lacks either date is not shown.
    int64_t startDate = -1;
    int64_t endDate = -1;
    std::string serverIds;
    // 7 has the bit 2 that IsPlatformValid tests, so an item without a platform passes there.
    int32_t platform = 7;
    std::string imgurl;
    int32_t level = 0;
    std::string summary;
    std::string content;
    std::string title;
    bool roll = false;
    // Picks the bucket in TryParseNotices and is not copied into the record; an item without a
    // type lands in bucket 0, TYPE_NORMAL.
    int32_t type = 0;
    static auto Fields() {
        using engine::json::Field;
        using S = SingleNoticeData;
        return std::tuple{Field("startDate", &S::startDate),
                          Field("endDate", &S::endDate),
                          Field("serverIds", &S::serverIds),
                          Field("platform", &S::platform),
                          Field("imgurl", &S::imgurl),
                          Field("level", &S::level),
                          Field("summary", &S::summary),
                          Field("content", &S::content),
                          Field("title", &S::title),
                          Field("roll", &S::roll),
                          Field("type", &S::type)};
    }
};

struct ExtData {
    int32_t records = 0;
    std::vector<SingleNoticeData> items;
    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("records", &ExtData::records), Field("items", &ExtData::items)};
    }
};

struct NoticeData {
    int32_t Code = 0;
    bool RetSucceed = false;
    ExtData ext_data;
    std::string Message = "获取失败";
    bool Succeed = false;
    static auto Fields() {
        using engine::json::Field;
        using N = NoticeData;
        return std::tuple{Field("Code", &N::Code), Field("RetSucceed", &N::RetSucceed),
                          Field("ext_data", &N::ext_data), Field("Message", &N::Message),
                          Field("Succeed", &N::Succeed)};
    }
};

constexpr size_t kLoggedCharacters = 256;

// The first kLoggedCharacters characters (code points) of the text, and " … (<n> bytes)" when there was more.
std::string LoggedBody(std::string_view text) {
    size_t at = 0;
    for (size_t chars = 0; at < text.size() && chars < kLoggedCharacters; ++chars) {
        // Steps over one lead byte and then over its continuation bytes (10xxxxxx), so the cut
        // cannot fall inside a UTF-8 character: for the bytes C3 A9, at goes from 0 to 1 to 2 and
        // one character is counted.
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    // A text of exactly 256 characters ends here and gets no suffix. The number in the suffix is
    // the size of the whole text: 300 ASCII bytes give 256 characters and " … (300 bytes)".
    if (at >= text.size()) return std::string(text);
    return std::string(text.substr(0, at)) + " … (" + std::to_string(text.size()) + " bytes)";
}

// The dates change their names to startTime and endTime here, the keys that IsTimeValid reads. The
// integer widths matter as well: NoticeModel::Parse accepts the times only as int64_t, and
// platform and level only as int32_t.
NoticeRecord ToRecord(const SingleNoticeData& item) {
    NoticeRecord r;
    r.Set("startTime", NoticeValue(item.startDate));
    r.Set("endTime", NoticeValue(item.endDate));
    r.Set("serverIds", NoticeValue(Notice::ParseHelper::ParseServerID(item.serverIds)));
    r.Set("platform", NoticeValue(item.platform));
    r.Set("imgurl", NoticeValue(item.imgurl));
    r.Set("level", NoticeValue(item.level));
    r.Set("summary", NoticeValue(item.summary));
    r.Set("content", NoticeValue(item.content));
    r.Set("title", NoticeValue(item.title));
    r.Set("roll", NoticeValue(item.roll));
    return r;
}

// The timer and reply functions of RequestNotice hold a bare pointer to their manager and compare
// it with this slot before they use it. A later manager may get the same address, which is why the
// generation is compared as well.
std::unique_ptr<Notice::NoticeMgr>& ManagerSlot() {
    static std::unique_ptr<Notice::NoticeMgr> manager;
    return manager;
}

}  // namespace

// ---- DictHelper

template <class TValue>
TValue DictHelper<TValue>::GetValue(const NoticeRecord& record, std::string_view key, TValue defaultValue) {
    const NoticeValue* v = record.Find(key);
    if (!v) return defaultValue;
    if (const TValue* same = std::get_if<TValue>(v)) return *same;
    // bool is an integral type in C++, so it is excluded by name; otherwise a number could be read
    // as a flag.
    if constexpr (std::is_integral_v<TValue> && !std::is_same_v<TValue, bool>) {
        // Lua hands small numbers over as 32-bit and large ones as 64-bit, whatever the key.
        if (const int32_t* i = std::get_if<int32_t>(v)) return static_cast<TValue>(*i);
        // A 64-bit value is narrowed only when it fits: read as int32_t, 5 gives 5, while
        // 3000000000 lies above 2147483647 and gives the default.
        if (const int64_t* l = std::get_if<int64_t>(v))
            if (*l >= std::numeric_limits<TValue>::min() && *l <= std::numeric_limits<TValue>::max())
                return static_cast<TValue>(*l);
    }
    return defaultValue;
}

// The template's body is in this source file, so other files can link only against the types
// instantiated here. A new TValue needs its own line and must be one of the kinds a NoticeValue
// can hold.
template struct DictHelper<int32_t>;
template struct DictHelper<int64_t>;
template struct DictHelper<std::string>;
template struct DictHelper<std::vector<int32_t>>;

// ---- Notice

void Notice::SetUrlConfig(std::map<std::string, std::string> noticeUrl) {
    // Replaces the whole table rather than merging into it; notices already cached stay as they
    // are.
    PubNoticeUrl = std::move(noticeUrl);
}

void Notice::GetNoticeInfo(int32_t infoType, const std::string& urlType, NoticeCallBack callbackFunc,
                           bool isForce) {
    GetNoticeMgr().GetNoticeInfo(infoType, urlType, std::move(callbackFunc), isForce);
}

bool Notice::IsShowNotice(std::optional<int32_t> serverID, const NoticeRecord& noticeInfo,
                          std::optional<int64_t> curTime) {
    return IsPlatformValid(noticeInfo) && IsTimeValid(noticeInfo, curTime) &&
           IsServerVaild(noticeInfo, serverID);
}

bool Notice::IsPlatformValid(const NoticeRecord& noticeInfo) {
    // Tests one bit, so combined values work: 7 & 2 is 2 and passes, 5 & 2 is 0 and fails. A
    // record without the key reads as 0 and fails, unlike a file item without it, which got 7.
    return (DictHelper<int32_t>::GetValue(noticeInfo, "platform", 0) & 2) != 0;
}

bool Notice::IsTimeValid(const NoticeRecord& noticeInfo, std::optional<int64_t> curTime) {
    const int64_t start = DictHelper<int64_t>::GetValue(noticeInfo, "startTime", -1);
    const int64_t end = DictHelper<int64_t>::GetValue(noticeInfo, "endTime", -1);
    // -1 on either side rejects the notice, while 0 leaves that side open. Both limits are
    // inclusive: with start 0 and end 100 the notice is valid at 100 and no longer at 101.
    if (start == -1 || end == -1) return false;
    const int64_t now = curTime ? *curTime : GetNowTime();
    if (start > 0 && now < start) return false;
    if (end > 0 && now > end) return false;
    return true;
}

bool Notice::IsServerVaild(const NoticeRecord& noticeInfo, std::optional<int32_t> serverID) {
    // Without a server there is nothing to filter by. For server 7, a record with no id list
    // passes, as does the list 3, 0, because 0 stands for every server; the list 3 fails, and so
    // does an empty list.
    if (!serverID || *serverID == 0) return true;
    const NoticeValue* v = noticeInfo.Find("serverIds");
    const auto* ids = v ? std::get_if<std::vector<int32_t>>(v) : nullptr;
    if (!ids) return true;
    for (int32_t id : *ids)
        if (id == 0 || id == *serverID) return true;
    return false;
}

int64_t Notice::GetNowTime() {
    return std::chrono::duration_cast<std::chrono::seconds>(engine::clock::UtcNow().time_since_epoch())
        .count();
}

Notice::NoticeMgr& Notice::GetNoticeMgr() {
    auto& slot = ManagerSlot();
    if (!slot) slot = std::make_unique<NoticeMgr>();
    return *slot;
}

void Notice::ResetForTest() {
    ManagerSlot().reset();
    PubNoticeUrl.clear();
}

// ---- NoticeMgr

void Notice::NoticeMgr::GetNoticeInfo(int32_t infoType, const std::string& urlType,
                                      NoticeCallBack callbackFunc, bool isForce) {
    // Queued before anything is decided, so that the cache, a reply and a timeout all serve
    // callers the same way. A null callback is not queued but can still start a request.
    if (callbackFunc) ReceiveCallbacks.push_back({std::move(callbackFunc), infoType});
    // The caller joins the open request and gets its answer; its own urlType and isForce play no
    // part.
    if (IsRequest) return;
    if (IsTimeToAsk() || isForce) {
        RequestNotice(urlType, isForce);
        return;
    }
    // The cache answers within this call, so the callback has run before GetNoticeInfo returns. It
    // is told the outcome of the last request, which may be a failure.
    OnReceiveCB();
}

void Notice::NoticeMgr::RequestNotice(const std::string& urlType, bool) {
    std::optional<std::string> url = GetNoticeURL(urlType);
    // Leaves before any state changes: IsRequest stays false and LastTime keeps its value, so the
    // next call may try again at once. Callers already queued stay queued.
    if (!url) {
        engine::log::Info("请给出请求的链接: " + urlType);
        return;
    }
    // The flag, the generation and the timer are set before Get is called. Were a reply to come
    // inside that call, OnReply would otherwise drop it for lack of an open request, or the timer
    // would start after its request had ended.
    IsRequest = true;
    // Taken at the start of the request, not at its success. After a failure, unforced callers are
    // therefore served from the old buckets until INTERVAL_TIME has passed since this moment.
    LastTime = GetNowTime();
    // Numbered across managers, so that no reply of a manager a test has reset matches a later one.
    static uint64_t lastGeneration = 0;
    const uint64_t generation = m_generation = ++lastGeneration;
    StopWatchdog();
    // A timeout of zero or less means that no watchdog is set.
    if (RequestTimeoutSeconds > 0)
        m_watchdog = TimerManager::Instance()->AddTimer(static_cast<float>(RequestTimeoutSeconds), false,
                                                        [this, generation] {
                                                            if (ManagerSlot().get() == this)
                                                                OnTimeout(generation);
                                                        });
    WebUtil::HttpClient::Get(*url, [this, generation](engine::WebRequest& request) {
        // The manager lives for the run; one reset by a test is gone, and its replies with it.
        if (ManagerSlot().get() == this) OnReply(generation, request);
    });
}

std::optional<std::string> Notice::NoticeMgr::GetNoticeURL(const std::string& urlType) const {
    auto it = PubNoticeUrl.find(urlType);
    if (it == PubNoticeUrl.end()) return std::nullopt;
    return it->second;
}

bool Notice::NoticeMgr::IsTimeToAsk() const {
    // LastTime starts at 0, so with a present-day clock the first call asks. With LastTime at
    // 1000, a call at 1599 uses the cache and one at 1600 asks again.
    return GetNowTime() - LastTime >= INTERVAL_TIME;
}

void Notice::NoticeMgr::OnReceiveNotice(engine::WebRequest& request) {
    // Takes the reply as one to the current request; OnReply ignores it when none is open.
    OnReply(m_generation, request);
}

void Notice::NoticeMgr::OnReply(uint64_t generation, engine::WebRequest& request) {
    // A reply of a request the watchdog gave up, or of one before it, changes nothing.
    if (generation != m_generation || !IsRequest) return;
    // Cleared before the callbacks run, so that a forced GetNoticeInfo made inside one can start a
    // new request instead of joining this finished one.
    IsRequest = false;
    StopWatchdog();
    // A network error is turned into an empty body, so both take the same failure path below.
    const std::string body = request.IsNetworkError() ? std::string() : request.Text();
    std::optional<NoticeBuckets> parsed;
    if (body.empty())
        engine::log::Info("请求公告失败");
    else
        parsed = ParseHelper::TryParseNotices(body);
    IsRequestSuccess = parsed.has_value();
    if (parsed) AllNotice = std::move(*parsed);
    OnReceiveCB();
}

void Notice::NoticeMgr::OnTimeout(uint64_t generation) {
    m_watchdog.reset();
    if (generation != m_generation || !IsRequest) return;
    engine::log::Warning("请求公告超时");
    IsRequest = false;
    IsRequestSuccess = false;
    OnReceiveCB();
}

void Notice::NoticeMgr::StopWatchdog() {
    if (!m_watchdog) return;
    if (TimerManager::HasInstance()) TimerManager::Instance()->RemoveTimer(m_watchdog);
    m_watchdog.reset();
}

void Notice::NoticeMgr::OnReceiveCB() {
    if (ReceiveCallbacks.empty()) return;
    // Taken out first: a caller added by a callback waits for the next answer.
    std::vector<NoticeRequest> waiting;
    waiting.swap(ReceiveCallbacks);
    // Copied so that the callers of this round are told one result, even if a callback changes the
    // field.
    const bool success = IsRequestSuccess;
    // One list per bucket for this round, so that the callers of one bucket see the same list.
    std::map<int32_t, std::vector<NoticeInfo>> lists;
    for (const NoticeRequest& r : waiting) {
        // Only the first caller of a bucket builds its list. For callers asking 0, 99 and 0, the
        // third gets the list made for the first, and the 99 list has one element. A number
        // without a bucket, such as 7, gives an empty list.
        auto [it, added] = lists.try_emplace(r.infoType);
        if (added) {
            if (r.infoType == TYPE_ALL) {
                it->second.emplace_back(AllNotice);
            } else if (const auto* records = AllNotice.Find(r.infoType)) {
                it->second.reserve(records->size());
                for (const NoticeRecord& rec : *records)
                    it->second.emplace_back(rec);
            }
        }
        r.callbackFunc(success, it->second);
    }
}

// ---- ParseHelper

std::optional<NoticeBuckets> Notice::ParseHelper::TryParseNotices(std::string_view jsonText) {
    NoticeData data;
    try {
        // Parsing and filling the structs share one try, so an engine::Error from either rejects
        // the whole text and no partial result gets out.
        engine::json::FromJson(engine::json::Parse(jsonText), data);
    } catch (const engine::Error&) {
        engine::log::Info("解析公告内容失败，被解析的字符串为：" + LoggedBody(jsonText));
        return std::nullopt;
    }
    NoticeBuckets buckets;
    // Made up front so that an empty bucket is still present in a TYPE_ALL answer. The set also
    // acts as the filter below: an item of type 5 finds no bucket and is dropped.
    for (int32_t type : {TYPE_NORMAL, TYPE_QUEUE, TYPE_UPDATENOTICE, TYPE_SERVERSTATE})
        buckets.Set(type, std::vector<NoticeRecord>{});
    for (const SingleNoticeData& item : data.ext_data.items)
        if (auto* list = buckets.Find(item.type)) list->push_back(ToRecord(item));
    return buckets;
}

NoticeBuckets Notice::ParseHelper::ParseNotices(std::string_view jsonText) {
    std::optional<NoticeBuckets> parsed = TryParseNotices(jsonText);
    // A text that parses has four buckets even without notices, so an empty map still marks a
    // failure.
    return parsed ? std::move(*parsed) : NoticeBuckets{};
}

std::vector<int32_t> Notice::ParseHelper::ParseServerID(std::string_view allServerIDStr) {
    std::vector<int32_t> ids;
    if (allServerIDStr.empty()) return ids;
    // "12|-1|abc|7" gives 12 and 7. 0 is kept because IsServerVaild matches it with every server.
    for (const std::string& piece : engine::text::SplitText(allServerIDStr, '|'))
        if (std::optional<int32_t> id = engine::text::TryParseInt32(piece); id && *id >= 0)
            ids.push_back(*id);
    return ids;
}

// ---- NoticeModel

std::optional<NoticeModel> NoticeModel::Parse(const NoticeRecord& record) {
    // Demands the exact kind, with no change of integer width as in DictHelper: a startTime held
    // as int32_t fails. The exception ends in the catch below, so the first bad key discards the
    // whole model.
    auto need = [&record]<class T>(std::string_view key, T& out) {
        const NoticeValue* v = record.Find(key);
        const T* typed = v ? std::get_if<T>(v) : nullptr;
        if (!typed)
            throw engine::FormatError("notice record: \"" + std::string(key) +
                                      "\" missing or of another kind");
        out = *typed;
    };
    try {
        NoticeModel m;
        need("level", m.Level);
        // An absent or empty value leaves ServerIds unset, while one of another kind still fails
        // in need. The local list is there because need matches the plain vector type, not the
        // optional member.
        if (const NoticeValue* ids = record.Find("serverIds");
            ids && !std::holds_alternative<std::monostate>(*ids)) {
            std::vector<int32_t> list;
            need("serverIds", list);
            m.ServerIds = std::move(list);
        }
        need("platform", m.Platform);
        need("imgurl", m.ImageUrl);
        need("summary", m.Summary);
        need("content", m.Content);
        need("title", m.Title);
        need("startTime", m.StartTime);
        need("endTime", m.EndTime);
        return m;
    } catch (const engine::Error& e) {
        engine::log::Write(engine::log::Type::Error, "解析NoticeModel失败", e.what());
        return std::nullopt;
    }
}

engine::clock::LocalTime NoticeModel::GetDateTime(int64_t seconds) {
    return engine::clock::ToLocal(seconds);
}

}  // namespace KVPublic::Notice
