#pragma once
// KVNetClient: the game's implementation of the SDK's game connection (KVPublic::VL::NetInterface) over one
// network client (NetClient), with the packet operations the scripts call besides.
//
// It works on the NetClient registered with VLInterfaceMgr when it is made (none when that holds something
// else), through a handle that compares as absent once the client is destroyed. Every operation takes the
// client's transport object first; without one (no client, a dropped client) it does nothing and a reading
// answers 0, "" or none. The SDK modules, the purchase manager's adapter and the scripts may keep the object
// past the next network set-up: it then stays inert.
//
// Changes against the plain forwarding, each closing a fault:
// - NakedSendBinaryS sends at most the array's bytes (a larger length would read past it; negative: none).
// - PacketAddLuaBinaryS and PacketJson refuse a text whose byte count does not fit the prefix width (or a
// width
//   outside 1..8) with an engine::ArgumentError naming both, and add nothing: a cut prefix would misalign
//   every later field.
// - Connect with a port outside 0..65535 uses its low 16 bits, as the game expects, with one warning.
// - PacketAddSL leaves a refused text out (as the game expects) with one warning naming its byte count;
//   PacketAddLuaS warns when the text's UTF-8 form is longer than its width (its character count).
// Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "net/kvnet/NetClient.h"
#include "net/vl/NetInterface.h"

class KVNetClient : public KVPublic::VL::NetInterface {
public:
    // On the NetClient VLInterfaceMgr holds now.
    KVNetClient();
    explicit KVNetClient(KVPublic::KVNet::NetClient* client);

    KVPublic::KVNet::NetClient* Client() const { return m_NetObj.get(); }

    // ---- KVPublic::VL::NetInterface
    void SetServerCommandHandler(ServerCommandHandler callback) override;
    void SetConnectFailHandler(ConnectFailHandler callback) override;
    void SetDisconnectHandler(DisconnectHandler callback) override;
    void SetSeed(int32_t seed) override;
    void NakeSendSeed(int32_t seed) override {}
    void PacketPrepare(int32_t cmd) override;
    void PacketAddI(int32_t value, int32_t len) override;
    void PacketAddS(std::string_view s, int32_t len) override;
    void PacketAddBinaryS(engine::ByteView s, int32_t len) override;
    void PacketSend() override;
    int32_t NakedSendBinaryS(engine::ByteView s, int32_t len) override;
    int32_t UnpackInt(int32_t len) override;
    std::string UnpackString(int32_t len) override;
    std::optional<engine::Bytes> UnpackBinaryString(int32_t len) override;
    void Connect(const std::string& ip, int32_t port) override;
    void Disconnect() override;
    bool IsConnected() override;
    void ProcessServerCommand() override {}

    // ---- what the scripts call besides
    // value widened with its sign to a long field of len bytes (the scripts' numbers reach 64-bit ids).
    void PacketAddLong(int64_t value, int32_t len);
    // A length-prefixed text (prefix 1 or 2 bytes wide).
    void PacketAddSL(std::string_view s, int32_t len = 1);
    // A prefix of sizeLen bytes read as n; n > 0: the next n bytes as text; otherwise "".
    std::string UnpackSL(int32_t sizeLen = 1);
    // The byte count of s in sizeLen bytes, then its bytes.
    void PacketAddLuaBinaryS(std::string_view s, int32_t sizeLen = 1);
    // A prefix of sizeLen bytes read as n, then n bytes as text; n <= 0 gives "" without reading.
    std::string UnPacketLuaBinaryS(int32_t sizeLen = 1);
    void PacketJson(std::string_view s, int32_t sizeLen = 1) { PacketAddLuaBinaryS(s, sizeLen); }
    std::string UnPacketJson(int32_t sizeLen = 1) { return UnPacketLuaBinaryS(sizeLen); }
    // A fixed-width text whose width is its count of UTF-16 code units.
    void PacketAddLuaS(std::string_view str);

    // The UTF-16 code units of a UTF-8 text (a byte that starts no valid sequence counts as one).
    static int32_t Utf16Length(std::string_view utf8);

private:
    KVPublic::KVNet::KNetObject* Net() const;

    engine::Ref<KVPublic::KVNet::NetClient> m_NetObj;
};
