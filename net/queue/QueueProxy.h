#pragma once
// KVPublic::VL::Queue::QueueProxy: the login queue as the game uses it: set-up (the singleton's Init, which
// creating the instance runs; QueueMgr.Init(false)), the callbacks for queue positions and leave notices
// (none brings the default panel back for that message), and the cancel. Main thread only.
#include "framework/sdk/Singleton.h"
#include "net/queue/QueueMgr.h"

namespace KVPublic::VL::Queue {

class QueueProxy : public KVPublic::Singleton<QueueProxy> {
public:
    void Init() override { QueueMgr::GetInstance().Init(false); }
    void SetGetQueueInfoCallback(QueueHandler callback) {
        QueueMgr::GetInstance().GS2CQueueInfoCB = std::move(callback);
    }
    void SetGS2CLeaveQueueCallback(QueueHandler callback) {
        QueueMgr::GetInstance().GS2CLeaveQueueCB = std::move(callback);
    }
    void CancelQueue() { QueueMgr::GetInstance().C2GSCancelQueue(); }
};

}  // namespace KVPublic::VL::Queue
