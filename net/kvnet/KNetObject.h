#pragma once
// KVPublic::KVNet::KNetObject: one client handle of the transport library, turning the host's values
// (integers, texts, byte arrays) into packet fields and back. The network client (NetClient) owns exactly one
// at a time and is its only user.
//
// Every operation checks the handle first; after Destroy (or when the library gave no client) it does nothing
// and answers -1 (ConnectTcp, IsConnected, PacketPrepare, PacketSend, RecvPacket, PacketAddSL), 0
// (UnpackInt), "" (UnpackString) or an empty array (UnpackBinaryS), so a destroyed object is inert, never
// invalid. Texts are UTF-8 bytes as they stand. Readers copy the bytes the library hands back at once.
//
// A packet the library refuses to send (over the size limit, send queue full, no connection) is one engine
// warning naming its command id and size; the results of the other calls are for the caller to ignore.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Bytes.h"

namespace KVPublic::KVNet {

class KNetObject {
public:
    // The library's process-wide settings keys (KNetDll::KNet_SetConfig; the host sets none of them).
    // CONFIG_ALL_CNT is their count, not a key.
    enum class TConfigType : int32_t {
        LIMIT_SENDBUFF_TCPACCEPTSOCKET,
        LIMIT_RECVBUFF_TCPACCEPTSOCKET,
        LIMIT_SENDBUFF_UDPACCEPTSOCKET,
        LIMIT_RECVBUFF_UDPACCEPTSOCKET,
        LIMIT_SENDBUFF_CONNECTSOCKET,
        LIMIT_RECVBUFF_CONNECTSOCKET,
        LIMIT_DISCONNECTDATA,
        LIMIT_RTO,
        LIMIT_DEALDCPPACKET,
        INTERVAL_NET_STAT,
        TIMEOUT_NET_FRAME,
        INTERVAL_FRAMERATIO,
        TIMEOUT_SES_HELLO,
        TIMEOUT_SES_DISCONNECT,
        INTERVAL_SES_RTT,
        INTERVAL_SES_STAT,
        INTERVAL_SES_PING,
        TIMEOUT_SES_PING,
        LIMIT_SES_MAPHASH,
        LIMIT_SES_MAPBUFF,
        LIMIT_SES_SENDCNT,
        LIMIT_SES_TCPSENDCNT,
        LIMIT_SES_RECVCNT,
        LIMIT_SES_RESENDCNT,
        FLAG_COMPRESS_TYPE,
        FLAG_CRYPTO_TYPE,
        FLAG_TCP_NODELAY,
        CONFIG_ALL_CNT,
    };

    // A new client of framing version 1.
    KNetObject();
    // Destroys the handle when Destroy has not.
    ~KNetObject();
    KNetObject(const KNetObject&) = delete;
    KNetObject& operator=(const KNetObject&) = delete;

    // The native handle; null once destroyed.
    void* Handle() const { return pCNetObj; }

    void Destroy();
    // A host text with a NUL byte inside is passed as "" (refused by the library: the attempt fails).
    int32_t ConnectTcp(const std::string& host, uint16_t port);
    int32_t IsConnected();
    void Process();

    int32_t PacketPrepare(int32_t cmd);
    int32_t PacketSend();
    int32_t RecvPacket();
    void PacketAddI(int32_t num, int32_t len);
    void PacketAddLong(int64_t num, int32_t len);
    // The UTF-8 bytes of str in a field exactly len bytes wide.
    void PacketAddS(std::string_view str, int32_t len);
    // lenSize 1 or 2: the byte count n as an unsigned prefix of that width, then the n bytes; n: success. -1
    // and nothing added for another width, a text too long for the prefix (256 bytes or more with 1, 65536 or
    // more with 2) or no handle.
    int32_t PacketAddSL(std::string_view str, int32_t lenSize);
    // A field of width len, or of the array's length when len is 0.
    void PacketAddBinaryS(engine::ByteView data, int32_t len);

    int32_t UnpackInt(int32_t len);
    std::string UnpackString(int32_t len);
    engine::Bytes UnpackBinaryS(int32_t len);

    // The first len bytes of data, raw (len clamped to the array: never more than it holds; negative: none).
    void NakeSend(engine::ByteView data, int32_t len);
    void SetSeed(uint32_t seed);

    // The largest packet, process-wide; the previous value (-1: out of range, nothing changed).
    static int32_t SetClientMaxPackSize(int32_t size);

private:
    // A binary field exactly `width` bytes wide.
    void AddField(engine::ByteView data, int32_t width);

    void* pCNetObj = nullptr;
    // The packet being built, for the warning of a refused send.
    int32_t m_packetCmd = 0;
    int64_t m_packetSize = 0;
};

}  // namespace KVPublic::KVNet
