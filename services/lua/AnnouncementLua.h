#pragma once
// What the Lua scripts see of the notices, the login queue's form glue and customer service:
//
//   AnnouncementManager        New() (no effect); GetNoticeFromWeb(), OnReceiveNormalNotice(isSuccess,
//                              records), OnReceiveUpdateNotice(isSuccess, records), OnReceiveQueueNotice(
//                              isSuccess, records), OnGetUpdateNotice() (static). A record is an ordered map
//                              of notice values, or a list of {key, value} pairs.
//   QueueManager               Init(), GetQueueInfoCB(info), GS2CLeaveQueueCB(info), C2GSCancelQueue(), and
//                              bInit (read and write). info is a table: its values, in order, reach the form.
//   KVPublic.CustomerService   OpenCustomerService(isLogin), GetCustomerServiceUrl(), BuildUrl(url, pairs)
//                              (pairs: an ordered map of texts, or a list of {key, value} pairs, since a
//                              plain table has no order), Byte2Hex(bytes)
//
// The forms the announcements and the queue open are the Lua functions Nexo2UITool.*; a data list reaches
// them as a list object (level, server ids, platform, image address, summary, content, title, start and end
// time). BindServices binds this list. Main thread only.
#include "lua/Lua.h"

void BindAnnouncements(lua::State& state);
