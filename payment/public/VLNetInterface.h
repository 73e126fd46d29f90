#pragma once
// KVPublic::Purchasing::Public::VLNetInterface: the small packet interface the payment transport
// (VLNetWrapper) writes and reads through. Widths are numbers of bytes; integers are little-endian and read
// unsigned; a string read of width 0 returns every byte left in the packet being handled, and a read past
// the end returns the bytes present (missing integer bytes read 0). VLNetObjLink is the implementation over
// the game connection. Main thread only.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Bytes.h"

class VLNetObj;

namespace KVPublic::Purchasing::Public {

class VLNetInterface {
public:
    virtual ~VLNetInterface() = default;
    // Whether a game connection stands behind the interface; without one nothing may be written.
    virtual bool HasConnection() const = 0;
    virtual void PacketPrepare(int32_t cmd) = 0;
    virtual void PacketSend() = 0;
    virtual void PacketAddI(int32_t value, int32_t len) = 0;
    virtual void PacketAddS(std::string_view s, int32_t len) = 0;
    virtual void PacketAddBinaryS(engine::ByteView s, int32_t len) = 0;
    virtual int32_t UnpackInt(int32_t len) = 0;
    // Invalid UTF-8 becomes U+FFFD.
    virtual std::string UnpackString(int32_t len) = 0;
};

// The interface over the purchase manager's connection adapter (VLNetObj, which every network set-up points
// at the new game connection): each operation goes to the adapter's current connection; without one writes
// do nothing and reads give 0 and "". HasConnection is the connection's IsConnected (false without one).
class VLNetObjLink final : public VLNetInterface {
public:
    explicit VLNetObjLink(::VLNetObj& adapter) : m_adapter(adapter) {}

    bool HasConnection() const override;
    void PacketPrepare(int32_t cmd) override;
    void PacketSend() override;
    void PacketAddI(int32_t value, int32_t len) override;
    void PacketAddS(std::string_view s, int32_t len) override;
    void PacketAddBinaryS(engine::ByteView s, int32_t len) override;
    int32_t UnpackInt(int32_t len) override;
    std::string UnpackString(int32_t len) override;

private:
    ::VLNetObj& m_adapter;
};

}  // namespace KVPublic::Purchasing::Public
