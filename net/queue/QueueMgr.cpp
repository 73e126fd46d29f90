#include "net/queue/QueueMgr.h"

#include <typeinfo>

#include "engine/Log.h"
#include "framework/sdk/ui/PanelManger.h"

namespace KVPublic::VL::Queue {

void QueueMgr::Init(bool bOtherUI) {
    if (!bOtherUI)
        KVPublic::UI::PanelManger::GetInstance().AddPanelPrefab(typeid(QueuePanel), "prefab/QueuePanel", "");
    NetQueue& net = NetQueue::GetInstance();
    if (m_handlersOn == &net) return;
    m_handlersOn = &net;
    net.AddCallback(1, [this](const QueueData& d) { RefreshQueueInfo(d); });
    net.AddCallback(2, [this](const QueueData& d) { LeaveQueue(d); });
    net.AddCallback(4, [this](const QueueData& d) { PingBack(d); });
}

void QueueMgr::RefreshQueueInfo(const QueueData& data) {
    if (GS2CQueueInfoCB) {
        QueueHandler cb = GS2CQueueInfoCB;  // the callback may replace itself
        cb(data);
        return;
    }
    QueuePanel* panel = queuePanel.get();
    if (!panel) {
        panel = KVPublic::UI::PanelManger::GetInstance().OpenPanel<QueuePanel>();
        queuePanel = panel;
    }
    if (!panel) {
        engine::log::Warning("QueueMgr: no queue panel to show the queue position; the message is dropped");
        return;
    }
    panel->RefreshInfo(data.value("iPos", 0), data.value("iSecond", 0));
}

void QueueMgr::LeaveQueue(const QueueData& data) {
    if (GS2CLeaveQueueCB) {
        QueueHandler cb = GS2CLeaveQueueCB;
        cb(data);
        return;
    }
    KVPublic::UI::PanelManger::GetInstance().ClosePanel<QueuePanel>();
}

void QueueMgr::PingBack(const QueueData&) {
    NetQueue::GetInstance().C2GSPing();
}

void QueueMgr::C2GSCancelQueue() {
    NetQueue::GetInstance().C2GSCancelQueue();
}

}  // namespace KVPublic::VL::Queue
