#pragma once
// KVPublic::VL::Queue::QueueMgr: the login queue's logic. Once initialised it answers every ping at once, and
// hands queue positions and leave notices to the callbacks the game set or, for a message whose callback is
// unset, to the default panel (QueuePanel): a position opens the panel once and refreshes its texts, a leave
// notice closes it. A stored panel is not opened again: after the exit button or a leave notice has hidden
// it, later positions update its texts while it stays hidden.
//
// Changes against the queue as the game describes it, each closing a fault:
// - Init adds its three handlers to NetQueue once per NetQueue instance, not once per call: every call added
//   them again, so two calls answered each ping twice and ran every callback twice. A further Init only
//   repeats the panel's registration, which keeps its first one anyway.
// - A position without a callback and without a panel to fill (Init(true), or no template) is one engine
//   warning and dropped.
// Main thread only.
#include "engine/Object.h"
#include "framework/sdk/Singleton.h"
#include "net/queue/NetQueue.h"
#include "net/queue/QueuePanel.h"

namespace KVPublic::VL::Queue {

class QueueMgr : public KVPublic::Singleton<QueueMgr> {
public:
    using KVPublic::Singleton<QueueMgr>::Init;

    // The default panel once opened; a destroyed one counts as none.
    engine::Ref<QueuePanel> queuePanel;
    QueueHandler GS2CQueueInfoCB;
    QueueHandler GS2CLeaveQueueCB;

    // bOtherUI false registers the default panel ("prefab/QueuePanel", a built-in resource); then the
    // handlers: type 1 → RefreshQueueInfo, 2 → LeaveQueue, 4 → PingBack.
    void Init(bool bOtherUI);
    void RefreshQueueInfo(const QueueData& data);
    void LeaveQueue(const QueueData& data);
    // Sends the ping reply, whatever callbacks are set.
    void PingBack(const QueueData& data);
    void C2GSCancelQueue();
    void BindQueueInfoCB(QueueHandler callback) { GS2CQueueInfoCB = std::move(callback); }
    void BindLeaveQueueCB(QueueHandler callback) { GS2CLeaveQueueCB = std::move(callback); }

private:
    const NetQueue* m_handlersOn = nullptr;  // the NetQueue instance holding our handlers
};

}  // namespace KVPublic::VL::Queue
