#pragma once
// VLNetObj: the purchase manager's connection adapter, the packet interface the payment transport writes and
// reads through. Each operation goes to the adapter's current game connection; without one, writes do
// nothing and reads give 0 and "". Widths are numbers of bytes; integers are little-endian and read
// unsigned; a string read of width 0 returns every byte left in the packet being handled, and a read past
// the end returns the bytes present (missing integer bytes read 0); invalid UTF-8 read becomes U+FFFD.
// HasConnection is the connection's IsConnected (false without one). The operations are virtual so that a
// packet sink can stand in for the connection (benchmarks).
//
// The network set-up (NetworkMgr::Init) points the adapter its owner registered with SetFollowed at every new
// game connection; the owner is the purchase manager (payment), which the connection's folder never sees.
// SetNetObj with another connection than the current one calls the change hook (the payment's order broker
// then fails the requests that waited on the old connection). An adapter destroyed while registered is
// forgotten. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Bytes.h"
#include "net/vl/NetInterface.h"

class VLNetObj {
public:
    VLNetObj() = default;
    VLNetObj(const VLNetObj&) = delete;
    VLNetObj& operator=(const VLNetObj&) = delete;
    virtual ~VLNetObj();

    void SetNetObj(std::shared_ptr<KVPublic::VL::NetInterface> netObj);
    const std::shared_ptr<KVPublic::VL::NetInterface>& NetObj() const { return m_NetObj; }
    // Called after SetNetObj changed the connection (not when it was given the current one again).
    void SetChangeHook(std::function<void()> hook) { m_onChanged = std::move(hook); }

    // Whether a game connection stands behind the adapter; without one nothing may be written.
    virtual bool HasConnection() const;
    virtual void PacketPrepare(int32_t cmd);
    virtual void PacketSend();
    virtual void PacketAddI(int32_t value, int32_t len);
    virtual void PacketAddS(std::string_view s, int32_t len);
    virtual void PacketAddBinaryS(engine::ByteView s, int32_t len);
    virtual int32_t UnpackInt(int32_t len);
    virtual std::string UnpackString(int32_t len);

    // The adapter the network set-up re-points (none: the set-up touches no adapter).
    static void SetFollowed(VLNetObj* adapter) { s_followed = adapter; }
    static VLNetObj* Followed() { return s_followed; }

private:
    std::shared_ptr<KVPublic::VL::NetInterface> m_NetObj;
    std::function<void()> m_onChanged;
    static inline VLNetObj* s_followed = nullptr;
};
