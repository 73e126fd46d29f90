#include "net/queue/NetQueue.h"

#include <string>
#include <utility>

#include "engine/Log.h"
#include "net/VLPublicProtocol.h"
#include "net/vl/NetClientMgr.h"

namespace KVPublic::VL::Queue {

namespace {

enum MessageType : int32_t { kQueueInfo = 1, kLeaveQueue = 2, kCancel = 1, kPingReply = 2, kPing = 4 };

}  // namespace

void NetQueue::Init() {
    VLPublicProtocol::GetInstance().RegisterMsgHandler(VLPublicMsgType::GS2C_QUEUE,
                                                       [this](NetInterface* netObj) { GS2CQueue(netObj); });
    QueueHandlers.clear();
    QueueUnpackFuncs = {
        {kQueueInfo, [this] { return GS2CQueueInfo(); }},
        {kLeaveQueue, [this] { return GS2CLeaveQueue(); }},
        {kPing, [this] { return GS2CPing(); }},
    };
}

void NetQueue::UnInit() {
    VLPublicProtocol::GetInstance().UnRegisterMsgHandler(VLPublicMsgType::GS2C_QUEUE);
    QueueHandlers.clear();
}

void NetQueue::AddCallback(int32_t handlerType, QueueHandler callback) {
    if (!callback) return;
    auto it = QueueHandlers.find(handlerType);
    if (it == QueueHandlers.end() || !it->second) {
        QueueHandlers[handlerType] = std::move(callback);
        return;
    }
    it->second = [first = std::move(it->second), second = std::move(callback)](const QueueData& data) {
        first(data);
        second(data);
    };
}

void NetQueue::DoCallback(int32_t type, const QueueData& data) {
    auto it = QueueHandlers.find(type);
    if (it == QueueHandlers.end() || !it->second) return;
    QueueHandler handler = it->second;  // a handler may add handlers
    handler(data);
}

void NetQueue::GS2CQueue(NetInterface* netObj) {
    if (!netObj) return;
    const int32_t type = netObj->UnpackInt(1);
    engine::log::Info("收到Vardel排队相关的协议，子协议号: " + std::to_string(type));
    auto it = QueueUnpackFuncs.find(type);
    if (it == QueueUnpackFuncs.end() || !it->second) return;
    NetInterface* outer = std::exchange(m_reading, netObj);
    QueueData data;
    try {
        data = it->second();
    } catch (...) {
        m_reading = outer;
        throw;
    }
    m_reading = outer;
    DoCallback(type, data);
}

int32_t NetQueue::ReadInt(int32_t len) {
    return m_reading ? m_reading->UnpackInt(len) : 0;
}

QueueData NetQueue::GS2CQueueInfo() {
    QueueData data = QueueData::object();
    data["iType"] = ReadInt(1);
    data["iPos"] = ReadInt(2);
    data["iSecond"] = ReadInt(1);
    const int32_t n = ReadInt(1);
    data["sServerName"] = m_reading && n > 0 ? m_reading->UnpackString(n) : std::string();
    return data;
}

QueueData NetQueue::GS2CLeaveQueue() {
    QueueData data = QueueData::object();
    data["iErr"] = ReadInt(1);
    return data;
}

QueueData NetQueue::GS2CPing() {
    return QueueData::object();
}

void NetQueue::C2GSCancelQueue() {
    Send(kCancel);
}

void NetQueue::C2GSPing() {
    Send(kPingReply);
}

void NetQueue::Send(int32_t type) {
    const std::shared_ptr<NetInterface>& net = NetClientMgr::GetInstance().GetNetInstance();
    if (!net) {
        engine::log::Warning("发送Vardel排队协议，未联网");
        return;
    }
    net->PacketPrepare(GS2C_GAME_PUBLIC);
    net->PacketAddI(C2GS_QUEUE, 1);
    net->PacketAddI(type, 1);
    net->PacketSend();
}

}  // namespace KVPublic::VL::Queue
