#pragma once
// QueueManager (static): the login queue's glue to the Lua announcement-queue form. Init sets the queue up
// (KVPublic::VL::Queue::QueueProxy) and takes its queue-position and leave notices from the default panel:
// the first position opens the form (Nexo2UITool.OpenAnnouncementQueueForm), later ones update it
// (UpdateAnnouncementQueueForm), a leave notice calls Nexo2UITool.LeaveQueue; Lua may set bInit back to open
// the form again. A notice's values go to Lua as one list in the order the notice holds them (for a position:
// type, position, expected wait in seconds, server name), unchecked. Without a Lua main state
// (services/LuaMainState.h) nothing is called and bInit stays; a missing Lua function is logged by the Lua
// layer at the call, bInit having been set before it. Main thread only.
#include <vector>

#include "engine/text/Json.h"
#include "services/Notice.h"

class QueueManager {
public:
    static inline bool bInit = false;

    static void Init();
    static void GetQueueInfoCB(const engine::Json& info);
    static void GS2CLeaveQueueCB(const engine::Json& info);
    static void C2GSCancelQueue();

    // The values of an object (in insertion order) or an array: integers as 32-bit when they fit, else
    // 64-bit; texts, flags, lists of 32-bit integers; anything else nil.
    static std::vector<KVPublic::Notice::NoticeValue> ValuesOf(const engine::Json& info);
};
