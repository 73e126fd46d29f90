#pragma once
// KVPublic::VL::NetInterface: the game connection as the SDK's modules see it (the login and queue protocols,
// the account bridge, the purchase manager): handlers for the connection's events, packets built field by
// field and sent by command id, the fields of the packet being handled read in order, connect and disconnect.
// The game's implementation is KVNetClient; NetClientMgr holds the current one. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Bytes.h"

namespace KVPublic::VL {

class NetInterface {
public:
    using ServerCommandHandler = std::function<void(int32_t cmd)>;
    using ConnectFailHandler = std::function<void()>;
    using DisconnectHandler = std::function<void()>;

    virtual ~NetInterface();

    // Each adds a handler; the handlers of an event run in the order added.
    virtual void SetServerCommandHandler(ServerCommandHandler callback) = 0;
    virtual void SetConnectFailHandler(ConnectFailHandler callback) = 0;
    virtual void SetDisconnectHandler(DisconnectHandler callback) = 0;
    // The session seed of the server's hello, taken as unsigned.
    virtual void SetSeed(int32_t seed) = 0;
    virtual void NakeSendSeed(int32_t seed) = 0;
    virtual void PacketPrepare(int32_t cmd) = 0;
    // An integer field of len bytes.
    virtual void PacketAddI(int32_t value, int32_t len) = 0;
    // s as a fixed-width field of len bytes.
    virtual void PacketAddS(std::string_view s, int32_t len) = 0;
    // A binary field of len bytes (0: the whole array).
    virtual void PacketAddBinaryS(engine::ByteView s, int32_t len) = 0;
    virtual void PacketSend() = 0;
    // len bytes of s sent raw, outside any packet; 0.
    virtual int32_t NakedSendBinaryS(engine::ByteView s, int32_t len) = 0;
    virtual int32_t UnpackInt(int32_t len) = 0;
    // The next len bytes as they stand (len 0: every byte left). Fewer when the packet holds fewer, none past
    // its end: a shorter text than asked tells a reader that the packet ended first.
    virtual std::string UnpackString(int32_t len) = 0;
    // None without a connection object.
    virtual std::optional<engine::Bytes> UnpackBinaryString(int32_t len) = 0;
    virtual void Connect(const std::string& ip, int32_t port) = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() = 0;
    virtual void ProcessServerCommand() = 0;
};

}  // namespace KVPublic::VL
