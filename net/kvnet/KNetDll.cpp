/*
 * Forwards calls to the transport library through one process-wide table of entry points found by
 * name. A single macro list produces the table's members, the registration of the linked-in
 * functions and the full lookup, so a name added there reaches all three. The forwarders take the
 * table from E(), which runs KNet_Init before handing it out. RegisterBuiltin does not touch the
 * table, so it can run before the library is initialised.
 */
#include "net/kvnet/KNetDll.h"

#include <mutex>

#include "engine/device/NativeLibrary.h"

namespace KVPublic::KVNet {
namespace {

// Every entry point of the library, once: the registration of the linked-in library and the bindings both
// come from this list.
#define KNET_ENTRY_POINTS(X)     \
    X(KNet_Init)                 \
    X(KNet_SetClientMaxPackSize) \
    X(KNet_NewNetClient)         \
    X(KNet_DestroyNetClient)     \
    X(KNet_ConnectTcp)           \
    X(KNet_Process)              \
    X(KNet_IsConnected)          \
    X(KNet_SendPacketBegin)      \
    X(KNet_PacketAddI)           \
    X(KNet_PacketAddLong)        \
    X(KNet_PacketAddBinaryS)     \
    X(KNet_SendPacketEnd)        \
    X(KNet_RecvPacket)           \
    X(KNet_UnpackInt)            \
    X(KNet_UnpackBinaryS)        \
    X(KNet_NakeSend)             \
    X(KNet_SetSeed)              \
    X(KNet_UnpackLong)           \
    X(KNet_ConnectUdp)           \
    X(KNet_SetProxy)             \
    X(KNet_SendAll)              \
    X(KNet_RecvAll)              \
    X(KNet_SetTcpNoDelay)        \
    X(KNet_SetPingInterval)      \
    X(KNet_GetRttList)           \
    X(KNet_GetPacketData)        \
    X(KNet_SetConfig)            \
    X(KNet_SetLogFunc)           \
    X(KNet_SetLogPrintFunc)      \
    X(KNet_SetAssertFunc)

struct Entries {
    // Must stay the first member: members are constructed in declaration order, and the entries
    // below are built from this library.
    engine::NativeLibrary library{KNetDll::KNET_DLL};
// The type comes from the library's own declaration and the lookup text from the same token, so
// signature and name cannot drift apart.
#define KNET_DECLARE(name) engine::NativeEntry<decltype(::name)> name{library, #name};
    KNET_ENTRY_POINTS(KNET_DECLARE)
#undef KNET_DECLARE
};

// The table without the initialisation step. Only E() should use it, since a call made through it
// directly could reach the library before KNet_Init.
Entries& Raw() {
    static auto* entries = new Entries();  // never destroyed: handles may be dropped during static teardown
    return *entries;
}

// The entry points, with the library initialised before the first of them is used.
Entries& E() {
    static std::once_flag once;
    // The lambda goes through Raw() because calling E() here would enter call_once again on the
    // same flag and hang. If KNet_Init cannot be found, the exception leaves the flag unset, so
    // the next call tries again.
    std::call_once(once, [] { Raw().KNet_Init(); });
    return Raw();
}

}  // namespace

void KNetDll::RegisterBuiltin() {
    // The leading :: in the macro matters: inside this member function a plain KNet_SendAll would
    // name the KNetDll wrapper, not the library's function.
    engine::NativeLibrary::Register(KNET_DLL, {
#define KNET_REGISTER(name) {#name, engine::NativeLibrary::Function(&::name)},
                                                  KNET_ENTRY_POINTS(KNET_REGISTER)
#undef KNET_REGISTER
                                              });
}

// E() has already looked up and run KNet_Init, so a library lacking it fails there. The rest
// follow in list order, and the first exception ends the walk.
void KNetDll::BindAll() {
    Entries& e = E();
#define KNET_LOOK_UP(name) e.name.Get();
    KNET_ENTRY_POINTS(KNET_LOOK_UP)
#undef KNET_LOOK_UP
}

// Takes no handle, so it may come before any client exists; E() then initialises the library on
// the way.
int32_t KNetDll::KNet_SetClientMaxPackSize(int32_t size) {
    return E().KNet_SetClientMaxPackSize(size);
}
KNetHandle KNetDll::KNet_NewNetClient(int32_t version) {
    return E().KNet_NewNetClient(version);
}
void KNetDll::KNet_DestroyNetClient(KNetHandle h) {
    E().KNet_DestroyNetClient(h);
}
int32_t KNetDll::KNet_ConnectTcp(KNetHandle h, const char* host, uint16_t port) {
    return E().KNet_ConnectTcp(h, host, port);
}
void KNetDll::KNet_Process(KNetHandle h) {
    E().KNet_Process(h);
}
int32_t KNetDll::KNet_IsConnected(KNetHandle h) {
    return E().KNet_IsConnected(h);
}
// The add calls name only the handle, not a packet, so they belong between this call and
// KNet_SendPacketEnd on the same handle.
int32_t KNetDll::KNet_SendPacketBegin(KNetHandle h, int32_t cmd) {
    return E().KNet_SendPacketBegin(h, cmd);
}
int32_t KNetDll::KNet_PacketAddI(KNetHandle h, int32_t num, int32_t len) {
    return E().KNet_PacketAddI(h, num, len);
}
int32_t KNetDll::KNet_PacketAddLong(KNetHandle h, int64_t num, int32_t len) {
    return E().KNet_PacketAddLong(h, num, len);
}
int32_t KNetDll::KNet_PacketAddBinaryS(KNetHandle h, const uint8_t* data, int32_t dataLen, int32_t len) {
    return E().KNet_PacketAddBinaryS(h, data, dataLen, len);
}
int32_t KNetDll::KNet_SendPacketEnd(KNetHandle h) {
    return E().KNet_SendPacketEnd(h);
}
int32_t KNetDll::KNet_RecvPacket(KNetHandle h) {
    return E().KNet_RecvPacket(h);
}
int32_t KNetDll::KNet_UnpackInt(KNetHandle h, int32_t len) {
    return E().KNet_UnpackInt(h, len);
}
const uint8_t* KNetDll::KNet_UnpackBinaryS(KNetHandle h, int32_t len, int32_t* dataLen) {
    // Cleared before E() runs, so the caller reads 0 even if the lookup throws or the library
    // leaves the count alone. A null dataLen is passed on as it is.
    if (dataLen) *dataLen = 0;
    return E().KNet_UnpackBinaryS(h, len, dataLen);
}
int32_t KNetDll::KNet_NakeSend(KNetHandle h, const uint8_t* data, int32_t dataLen) {
    return E().KNet_NakeSend(h, data, dataLen);
}
int32_t KNetDll::KNet_SetSeed(KNetHandle h, uint32_t seed) {
    return E().KNet_SetSeed(h, seed);
}
int64_t KNetDll::KNet_UnpackLong(KNetHandle h, int32_t len) {
    return E().KNet_UnpackLong(h, len);
}
int32_t KNetDll::KNet_ConnectUdp(KNetHandle h, const char* host, uint16_t port) {
    return E().KNet_ConnectUdp(h, host, port);
}
void KNetDll::KNet_SetProxy(KNetHandle h, const char* addr, uint16_t port) {
    E().KNet_SetProxy(h, addr, port);
}
int32_t KNetDll::KNet_SendAll(KNetHandle h) {
    return E().KNet_SendAll(h);
}
int32_t KNetDll::KNet_RecvAll(KNetHandle h) {
    return E().KNet_RecvAll(h);
}
int32_t KNetDll::KNet_SetTcpNoDelay(KNetHandle h, bool nodelay) {
    return E().KNet_SetTcpNoDelay(h, nodelay ? 1 : 0);
}
int32_t KNetDll::KNet_SetPingInterval(KNetHandle h, uint32_t interval) {
    return E().KNet_SetPingInterval(h, interval);
}
int32_t KNetDll::KNet_GetRttList(KNetHandle h, int32_t* list, int32_t listSize) {
    return E().KNet_GetRttList(h, list, listSize);
}
const uint8_t* KNetDll::KNet_GetPacketData(KNetHandle h, int32_t* dataLen) {
    // Same rule as in KNet_UnpackBinaryS: the count is 0 until the library writes one.
    if (dataLen) *dataLen = 0;
    return E().KNet_GetPacketData(h, dataLen);
}
void KNetDll::KNet_SetConfig(int32_t type, uint32_t value) {
    E().KNet_SetConfig(type, value);
}
void KNetDll::KNet_SetLogFunc(FnLog fn) {
    E().KNet_SetLogFunc(fn);
}
void KNetDll::KNet_SetLogPrintFunc(FnLogPrint fn) {
    E().KNet_SetLogPrintFunc(fn);
}
void KNetDll::KNet_SetAssertFunc(FnAssert fn) {
    E().KNet_SetAssertFunc(fn);
}

}  // namespace KVPublic::KVNet
