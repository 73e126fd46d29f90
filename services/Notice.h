#pragma once
// KVPublic::Notice: the notice client. It fetches the game's notice file (JSON over HTTP, docs/formats.md,
// "Notice file"), keeps the parsed notices for 600 s, sorts them into four buckets by notice type and answers
// every caller through a callback; IsShowNotice decides whether one notice is shown on this platform, now,
// for a game server. The announcement glue (services/AnnouncementManager.h) is its caller.
//
// Notice (static) is the facade, Notice::NoticeMgr (one, made on first use) the cache and the queue of
// waiting callers, Notice::ParseHelper the file's reader. A notice record is an insertion-ordered map from
// key to value (32-bit, 64-bit, flag, text or list of 32-bit server ids), as Lua sees it.
//
// Changes against the notice client as the game describes it, each closing a fault:
// - The manager has a watchdog (RequestTimeoutSeconds, 30 s, counted in frames by KVPublic::TimerManager): a
//   request still open then is given up, the waiting callers are served with isSuccess false and the buckets
//   they had, and a reply of that request arriving later changes nothing (each request has a generation).
//   Only the reply cleared the requesting state, so a reply that never came left every later caller queued
//   for the rest of the run.
// - A file that does not parse is a failure (isSuccess false, the previous buckets kept), as an empty body
//   is; it was reported as a success with empty buckets.
// - The log line of a file that does not parse holds the first 256 characters of the text, then " … (<n>
//   bytes)" when there was more, not the whole text: a large or hostile body flooded the uploadable log.
// A callback that asks again while the waiting callers are served is queued for the next answer (the queue
// is taken out before it is walked), or served at once by its own call when the cache answers.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/device/Clock.h"
#include "lua/OrderedMap.h"

namespace engine {
class WebRequest;
}

namespace KVPublic {
class PubTimer;
}

namespace KVPublic::Notice {

// One value of a notice record; none (nil in Lua) only in lists made from records that lack a key.
using NoticeValue = std::variant<std::monostate, int32_t, int64_t, bool, std::string, std::vector<int32_t>>;
// "startTime", "endTime", "serverIds", "platform", "imgurl", "level", "summary", "content", "title", "roll".
using NoticeRecord = OrderedMap<std::string, NoticeValue>;
// Bucket number → its records, in file order.
using NoticeBuckets = OrderedMap<int32_t, std::vector<NoticeRecord>>;
// What a caller receives: records, or for TYPE_ALL one element holding every bucket.
using NoticeInfo = std::variant<NoticeRecord, NoticeBuckets>;
using NoticeCallBack = std::function<void(bool isSuccess, const std::vector<NoticeInfo>& noticeInfos)>;

// GetValue(record, key, default): the value under the key, or the default when the key is absent or holds a
// value of another kind; integers of either width are read as TValue when it holds them.
template <class TValue>
struct DictHelper {
    static TValue GetValue(const NoticeRecord& record, std::string_view key, TValue defaultValue);
};

class Notice {
public:
    static constexpr int32_t TYPE_NORMAL = 0;
    static constexpr int32_t TYPE_QUEUE = 1;
    static constexpr int32_t TYPE_UPDATENOTICE = 2;
    static constexpr int32_t TYPE_SERVERSTATE = 3;
    static constexpr int32_t TYPE_ALL = 99;

    class NoticeMgr {
    public:
        static constexpr int64_t INTERVAL_TIME = 600;
        // Seconds after which an open request is given up.
        static inline double RequestTimeoutSeconds = 30;

        struct NoticeRequest {
            NoticeCallBack callbackFunc;
            int32_t infoType = 0;
        };

        NoticeBuckets AllNotice;
        std::vector<NoticeRequest> ReceiveCallbacks;
        int64_t LastTime = 0;
        bool IsRequest = false;
        bool IsRequestSuccess = true;

        void GetNoticeInfo(int32_t infoType, const std::string& urlType, NoticeCallBack callbackFunc,
                           bool isForce);
        void RequestNotice(const std::string& urlType, bool isForce);
        std::optional<std::string> GetNoticeURL(const std::string& urlType) const;
        bool IsTimeToAsk() const;
        void OnReceiveNotice(engine::WebRequest& request);
        void OnReceiveCB();

    private:
        void OnReply(uint64_t generation, engine::WebRequest& request);
        void OnTimeout(uint64_t generation);
        void StopWatchdog();

        uint64_t m_generation = 0;  // of the request in flight, or of the last one (unique in the run)
        std::shared_ptr<PubTimer> m_watchdog;
    };

    class ParseHelper {
    public:
        // The bucket map of a notice file: exactly buckets 0 to 3, in that order; none when the text does not
        // parse (logged).
        static std::optional<NoticeBuckets> TryParseNotices(std::string_view jsonText);
        // The same with an empty map for a text that does not parse.
        static NoticeBuckets ParseNotices(std::string_view jsonText);
        // "3|x|-2| 5|0" → 3, 5, 0: the pieces that are decimal 32-bit integers of 0 or more, in order.
        static std::vector<int32_t> ParseServerID(std::string_view allServerIDStr);
    };

    static inline std::map<std::string, std::string> PubNoticeUrl;

    static void SetUrlConfig(std::map<std::string, std::string> noticeUrl);
    static void GetNoticeInfo(int32_t infoType, const std::string& urlType, NoticeCallBack callbackFunc,
                              bool isForce);
    static bool IsShowNotice(std::optional<int32_t> serverID, const NoticeRecord& noticeInfo,
                             std::optional<int64_t> curTime = std::nullopt);
    static bool IsPlatformValid(const NoticeRecord& noticeInfo);
    static bool IsTimeValid(const NoticeRecord& noticeInfo, std::optional<int64_t> curTime);
    static bool IsServerVaild(const NoticeRecord& noticeInfo, std::optional<int32_t> serverID);
    // Whole UTC seconds since 1970 (engine::clock, so tests may fix it).
    static int64_t GetNowTime();
    static NoticeMgr& GetNoticeMgr();
    // Forgets the manager and the URLs (tests).
    static void ResetForTest();
};

// A typed notice; nothing in the game makes one.
class NoticeModel {
public:
    int32_t MailID = 0;
    bool IsRead = false;
    int32_t Level = 0;
    std::optional<std::vector<int32_t>> ServerIds;
    int32_t Platform = 0;
    std::string ImageUrl;
    std::string Summary;
    std::string Content;
    std::string Title;
    int64_t StartTime = 0;
    int64_t EndTime = 0;

    // The model of a record; none, with the error "解析NoticeModel失败" logged, when a key is missing or
    // holds another kind ("serverIds" may be missing).
    static std::optional<NoticeModel> Parse(const NoticeRecord& record);
    // 1970-01-01 00:00:00 UTC plus the seconds, in the device's zone.
    static engine::clock::LocalTime GetDateTime(int64_t seconds);
    engine::clock::LocalTime GetStartTime() const { return GetDateTime(StartTime); }
    engine::clock::LocalTime GetEndTime() const { return GetDateTime(EndTime); }
};

}  // namespace KVPublic::Notice
