// The C entry points: handles are knet::Client objects; the process-wide settings live in native/knet/Config.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>

#include "native/knet/Client.h"
#include "native/knet/Config.h"
#include "native/knet/Wire.h"
#include "native/knet/knet.h"

namespace {

bool g_initialised = false;

#ifndef NDEBUG
// Debug builds know every live handle, so a handle the library did not give out (or has freed) is answered
// as no client instead of being used.
std::unordered_set<const void*>& LiveHandles() {
    // Allocated once and not deleted, so the set is still usable if a client is destroyed while
    // static objects are being torn down at exit.
    static auto* live = new std::unordered_set<const void*>();
    return *live;
}
#endif

// Each entry point that uses its handle goes through here and treats nullptr as "no client".
// Release builds test only for null, so callers must pass a handle that KNet_NewNetClient returned
// and that has not been destroyed.
knet::Client* C(KNetHandle h) {
    if (!h) return nullptr;
#ifndef NDEBUG
    if (!LiveHandles().count(h)) {
        std::fputs("knet: a handle that is not a live client was passed; taken as no client\n", stderr);
        return nullptr;
    }
#endif
    return static_cast<knet::Client*>(h);
}

}  // namespace

extern "C" {

void KNet_Init(void) {
    if (g_initialised) return;
    // Set before the file is looked for, so an unset variable or unreadable file is not tried
    // again by a later call.
    g_initialised = true;
    const char* path = std::getenv("KNET_CONFIG");
    if (!path || !*path) return;
    // Binary mode can leave a '\r' at the end of each line, which ApplyIni trims.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // This reaches a hook only if one was set before KNet_Init ran.
        knet::Diagnose(std::string("knet: settings file ") + path + " cannot be read; the defaults stand");
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary string lives until the call returns, which is long enough because ApplyIni
    // keeps no view of it.
    knet::ApplyIni(text.str());
}

int32_t KNet_SetClientMaxPackSize(int32_t size) {
    // The bounds keep the casts between signed and unsigned lossless. Starting from the default, a
    // size of 1024 returns 524288, and a size of 8 then returns -1 and leaves 1024 in place.
    if (size < knet::kMinMaxPackSize || size > knet::kMaxMaxPackSize) return -1;
    const auto previous = static_cast<int32_t>(knet::Configured().maxPackSize);
    knet::Configured().maxPackSize = static_cast<uint32_t>(size);
    return previous;
}

// The caller owns the new client and must release it with KNet_DestroyNetClient.
KNetHandle KNet_NewNetClient(int32_t version) {
    if (version != 1) return nullptr;
    auto* c = new knet::Client();
#ifndef NDEBUG
    LiveHandles().insert(c);
#endif
    return c;
}

void KNet_DestroyNetClient(KNetHandle h) {
    knet::Client* c = C(h);
    if (!c) return;
#ifndef NDEBUG
    // Removed before the delete, so the set does not keep a freed address.
    LiveHandles().erase(c);
#endif
    delete c;
}

int32_t KNet_ConnectTcp(KNetHandle h, const char* host, uint16_t port) {
    knet::Client* c = C(h);
    return c ? c->Connect(host, port) : -1;
}

void KNet_Process(KNetHandle h) {
    if (knet::Client* c = C(h)) c->Process();
}

int32_t KNet_IsConnected(KNetHandle h) {
    knet::Client* c = C(h);
    return c ? c->State() : -1;
}

int32_t KNet_SendPacketBegin(KNetHandle h, int32_t cmd) {
    knet::Client* c = C(h);
    return c ? c->Begin(cmd) : -1;
}

int32_t KNet_PacketAddI(KNetHandle h, int32_t num, int32_t len) {
    knet::Client* c = C(h);
    // The call goes straight to the writer, which itself answers -1 when no packet is open.
    return c ? c->Writer().AddInt(num, len) : -1;
}

int32_t KNet_PacketAddLong(KNetHandle h, int64_t num, int32_t len) {
    knet::Client* c = C(h);
    return c ? c->Writer().AddLong(num, len) : -1;
}

int32_t KNet_PacketAddBinaryS(KNetHandle h, const uint8_t* data, int32_t dataLen, int32_t len) {
    knet::Client* c = C(h);
    return c ? c->Writer().AddBinary(data, dataLen, len) : -1;
}

int32_t KNet_SendPacketEnd(KNetHandle h) {
    knet::Client* c = C(h);
    return c ? c->End() : -1;
}

int32_t KNet_RecvPacket(KNetHandle h) {
    knet::Client* c = C(h);
    // Without a client the answer is 0, the same as for no packet waiting, so a loop that reads
    // until 0 ends.
    return c ? c->Receive() : 0;
}

int32_t KNet_UnpackInt(KNetHandle h, int32_t len) {
    knet::Client* c = C(h);
    // Current() is used only after HasCurrent(). A result of 0 may be a real value, a missing
    // packet, a refused width or too few bytes; the caller cannot tell them apart from it.
    return c && c->HasCurrent() ? c->Current().UnpackInt(len) : 0;
}

const uint8_t* KNet_UnpackBinaryS(KNetHandle h, int32_t len, int32_t* dataLen) {
    // Cleared first, so each early return below leaves a count of 0 beside the null pointer.
    if (dataLen) *dataLen = 0;
    knet::Client* c = C(h);
    if (!c || !c->HasCurrent()) return nullptr;
    std::span<const uint8_t> bytes = c->Current().UnpackBinary(len);
    if (bytes.empty()) return nullptr;
    if (dataLen) *dataLen = static_cast<int32_t>(bytes.size());
    return bytes.data();
}

int32_t KNet_NakeSend(KNetHandle h, const uint8_t* data, int32_t dataLen) {
    knet::Client* c = C(h);
    return c ? c->NakeSend(data, dataLen) : -1;
}

int32_t KNet_SetSeed(KNetHandle h, uint32_t seed) {
    knet::Client* c = C(h);
    if (!c) return -1;
    c->Seed(seed);
    return 0;
}

int64_t KNet_UnpackLong(KNetHandle h, int32_t len) {
    knet::Client* c = C(h);
    return c && c->HasCurrent() ? c->Current().UnpackLong(len) : 0;
}

int32_t KNet_ConnectUdp(KNetHandle, const char*, uint16_t) {
    return -1;
}

void KNet_SetProxy(KNetHandle, const char*, uint16_t) {}

int32_t KNet_SendAll(KNetHandle h) {
    knet::Client* c = C(h);
    return c ? c->SendAll() : -1;
}

int32_t KNet_RecvAll(KNetHandle h) {
    knet::Client* c = C(h);
    return c ? c->ReceiveAll() : -1;
}

int32_t KNet_SetTcpNoDelay(KNetHandle h, int32_t nodelay) {
    knet::Client* c = C(h);
    if (!c) return -1;
    // Any non-zero value, negative ones included, turns the option on.
    c->NoDelay(nodelay != 0);
    return 0;
}

int32_t KNet_SetPingInterval(KNetHandle h, uint32_t interval) {
    knet::Client* c = C(h);
    if (!c) return -1;
    c->PingInterval(interval);
    return 0;
}

int32_t KNet_GetRttList(KNetHandle h, int32_t* list, int32_t listSize) {
    knet::Client* c = C(h);
    return c ? c->Rtts(list, listSize) : 0;
}

const uint8_t* KNet_GetPacketData(KNetHandle h, int32_t* dataLen) {
    if (dataLen) *dataLen = 0;
    knet::Client* c = C(h);
    if (!c || !c->HasCurrent()) return nullptr;
    // All() ignores the read cursor and does not move it, so the full fields come back even after
    // some were unpacked.
    std::span<const uint8_t> all = c->Current().All();
    // A packet that is only a command id has no fields and also gives null.
    if (all.empty()) return nullptr;
    if (dataLen) *dataLen = static_cast<int32_t>(all.size());
    return all.data();
}

void KNet_SetConfig(int32_t type, uint32_t value) {
    // The result is dropped, so a refused key or value changes nothing and the caller is not told.
    knet::SetConfig(type, value);
}

void KNet_SetLogFunc(FnLog fn) {
    // Passing null switches this hook off; Diagnose then falls back to the print hook if that is
    // set.
    knet::CurrentHooks().log = fn;
}

void KNet_SetLogPrintFunc(FnLogPrint fn) {
    knet::CurrentHooks().print = fn;
}

void KNet_SetAssertFunc(FnAssert fn) {
    knet::CurrentHooks().assert = fn;
}

}  // extern "C"
