#pragma once
// KVPublic::KVNet::KNetDll: the entry points of the transport library "knet" (native/knet/knet.h), bound by
// name through engine::NativeEntry. Each entry point is looked up at its first call and kept; a missing one
// fails that call with engine::NotFound naming it. KNet_Init runs once per process, before the first other
// entry point (whichever is called first), and nothing shuts the library down.
//
// Texts cross as NUL-terminated copies made for the call, byte arrays as a pointer (null for none) and a
// count, booleans as int32. Main thread only, as the library asks.
#include <cstdint>

#include "native/knet/knet.h"

namespace KVPublic::KVNet {

class KNetDll {
public:
    static constexpr const char* KNET_DLL = "knet";

    // Registers the library linked into this program (native/knet) under "knet". The host calls it at start,
    // before the transport is first used.
    static void RegisterBuiltin();

    static int32_t KNet_SetClientMaxPackSize(int32_t size);
    static KNetHandle KNet_NewNetClient(int32_t version);
    static void KNet_DestroyNetClient(KNetHandle h);
    static int32_t KNet_ConnectTcp(KNetHandle h, const char* host, uint16_t port);
    static void KNet_Process(KNetHandle h);
    static int32_t KNet_IsConnected(KNetHandle h);
    static int32_t KNet_SendPacketBegin(KNetHandle h, int32_t cmd);
    static int32_t KNet_PacketAddI(KNetHandle h, int32_t num, int32_t len);
    static int32_t KNet_PacketAddLong(KNetHandle h, int64_t num, int32_t len);
    static int32_t KNet_PacketAddBinaryS(KNetHandle h, const uint8_t* data, int32_t dataLen, int32_t len);
    static int32_t KNet_SendPacketEnd(KNetHandle h);
    static int32_t KNet_RecvPacket(KNetHandle h);
    static int32_t KNet_UnpackInt(KNetHandle h, int32_t len);
    // The bytes and their count (0 and null when there are none).
    static const uint8_t* KNet_UnpackBinaryS(KNetHandle h, int32_t len, int32_t* dataLen);
    static int32_t KNet_NakeSend(KNetHandle h, const uint8_t* data, int32_t dataLen);
    static int32_t KNet_SetSeed(KNetHandle h, uint32_t seed);

    // Bound and never called by the host.
    static int64_t KNet_UnpackLong(KNetHandle h, int32_t len);
    static int32_t KNet_ConnectUdp(KNetHandle h, const char* host, uint16_t port);
    static void KNet_SetProxy(KNetHandle h, const char* addr, uint16_t port);
    static int32_t KNet_SendAll(KNetHandle h);
    static int32_t KNet_RecvAll(KNetHandle h);
    static int32_t KNet_SetTcpNoDelay(KNetHandle h, bool nodelay);
    static int32_t KNet_SetPingInterval(KNetHandle h, uint32_t interval);
    static int32_t KNet_GetRttList(KNetHandle h, int32_t* list, int32_t listSize);
    static const uint8_t* KNet_GetPacketData(KNetHandle h, int32_t* dataLen);
    static void KNet_SetConfig(int32_t type, uint32_t value);
    static void KNet_SetLogFunc(FnLog fn);
    static void KNet_SetLogPrintFunc(FnLogPrint fn);
    static void KNet_SetAssertFunc(FnAssert fn);

    // Looks up every entry point now (the library initialised first); throws engine::NotFound naming the
    // first one missing.
    static void BindAll();
};

}  // namespace KVPublic::KVNet
