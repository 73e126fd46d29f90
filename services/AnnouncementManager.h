#pragma once
// AnnouncementManager (static): the game's announcements. It picks the notice URL set for the network
// environment, asks the notice client (services/Notice.h) for the normal and the update notices, keeps the
// notices that pass the show filters, turns each into a flat list of nine values and hands them to the Lua
// forms (Nexo2UITool.OpenAnnouncementMaintainForm, OpenAnnouncementQueueForm, SetUpdateAnnounceData,
// OpenAnnouncementForm) through the Lua host's main state (services/LuaMainState.h); with no main state
// nothing is called.
//
// The URL of every set and key is a setting (VAvivozozo::Secrets, "NoticeUrl<set><key>", read at each
// GetNoticeFromWeb), so a deployment can move its notices to HTTPS; a missing setting leaves its key out of
// the set. Only the key "ch" is asked.
//
// Choices and changes against the glue as the game describes it:
// - Without a host interface the environment cannot be asked: one engine error and no request.
// - A missing Lua function is logged by the Lua layer at the call and changes nothing else.
// - A record that lacks a key gives nil at that place of its data list (records made by Lua).
// - SortListForLevel is stable: equal start times keep their order, so the update list does not reorder
//   itself between runs.
// - updateNoticeList is never emptied, as the game has it: every GetNoticeFromWeb appends the shown update
//   notices again.
// Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "services/Notice.h"

class AnnouncementManager {
public:
    // One notice's values in order: "level", "serverIds", "platform", "imgurl", "summary", "content",
    // "title", "startTime", "endTime".
    using NoticeDataList = std::vector<KVPublic::Notice::NoticeValue>;

    static inline std::vector<NoticeDataList> updateNoticeList;

    static void GetNoticeFromWeb();
    static void OnReceiveNormalNotice(bool isSuccess,
                                      const std::vector<KVPublic::Notice::NoticeRecord>& noticeInfos);
    static void OnReceiveUpdateNotice(bool isSuccess,
                                      const std::vector<KVPublic::Notice::NoticeRecord>& noticeInfos);
    static void OnReceiveQueueNotice(bool isSuccess,
                                     const std::vector<KVPublic::Notice::NoticeRecord>& noticeInfos);
    static void OnGetUpdateNotice();

    static NoticeDataList DictToDataList(const KVPublic::Notice::NoticeRecord& record);
    // Other levels first, then level 1, then level 0; each group by start time, ascending.
    static std::vector<NoticeDataList> SortListForLevel(const std::vector<NoticeDataList>& lists);
    // "yyyy-MM-dd HH:mm" of 1970-01-01 00:00:00 UTC plus the seconds, in the device's zone.
    static std::string FormatEndTime(int64_t seconds);
    // The URL set for the environment: inner network, else outer test, else official.
    static std::map<std::string, std::string> PickUrlSet(bool innerNet, bool outTest);
};
