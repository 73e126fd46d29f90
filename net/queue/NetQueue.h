#pragma once
// KVPublic::VL::Queue::NetQueue: the wire side of the login queue, the sub-protocol 92 of the public command
// 209. A full game server keeps a logging-in client informed: its place in the queue with the expected wait
// (type 1), a notice when it leaves the queue (type 2) and pings (type 4), which the client answers. Each
// message is read into a dictionary of named values and handed to the handlers added for its type; the client
// sends the cancel (1) and the ping reply (2).
//
// Server to client, after the sub id and the one-byte type (integers unsigned, little-endian):
//   1  iType 1, iPos 2, iSecond 1, n 1, sServerName n bytes  → {"iType", "iPos", "iSecond", "sServerName"}
//   2  iErr 1                                                → {"iErr"}
//   4  nothing                                               → {}
// Other types are logged and left unread. A dictionary is an engine::Json object whose values (int32 or text)
// come in insertion order, the order consumers that take them as a list rely on.
//
// Creating the instance registers the handler of sub id 92 with VLPublicProtocol; UnInit (DestroyInstance)
// removes it again. Replies go out on the connection registered in NetClientMgr at that moment; messages are
// read from the connection that delivered them. Main thread only.
#include <cstdint>
#include <functional>
#include <map>

#include "engine/text/Json.h"
#include "framework/sdk/Singleton.h"
#include "net/vl/NetInterface.h"

namespace KVPublic::VL::Queue {

// One queue message's values, by name, in the order read.
using QueueData = engine::Json;
using GS2CUnpackFunc = std::function<QueueData()>;
using QueueHandler = std::function<void(const QueueData& data)>;

class NetQueue : public KVPublic::Singleton<NetQueue> {
public:
    static constexpr int32_t GS2C_GAME_PUBLIC = 209;  // the command of the messages it sends
    static constexpr int32_t C2GS_QUEUE = 92;         // the sub id it writes

    // Message type → the function reading its fields.
    std::map<int32_t, GS2CUnpackFunc> QueueUnpackFuncs;
    // Message type → its handler (several added for one type run in the order added).
    std::map<int32_t, QueueHandler> QueueHandlers;

    void Init() override;
    void UnInit() override;

    // Stores the handler, or chains it after the one the type has.
    void AddCallback(int32_t handlerType, QueueHandler callback);
    // The type's handler with data; nothing when it has none.
    void DoCallback(int32_t type, const QueueData& data);

    // The handler of sub id 92: reads the type, logs "收到Vardel排队相关的协议，子协议号: <type>", unpacks
    // the fields of a known type and hands them on.
    void GS2CQueue(NetInterface* netObj);
    // The unpack functions: each reads from the connection whose message is being handled (nothing read,
    // zeros and "", outside GS2CQueue).
    QueueData GS2CQueueInfo();
    QueueData GS2CLeaveQueue();
    QueueData GS2CPing();

    // The cancel (209, 92, 1) and the ping reply (209, 92, 2); without a registered connection the warning
    // "发送Vardel排队协议，未联网" and nothing sent.
    void C2GSCancelQueue();
    void C2GSPing();

private:
    void Send(int32_t type);
    int32_t ReadInt(int32_t len);

    NetInterface* m_reading = nullptr;  // the connection of the message being handled
};

}  // namespace KVPublic::VL::Queue
