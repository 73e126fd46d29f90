/*
 * Wraps one transport handle, checking it before use and turning host values into packet fields.
 * Sending runs PacketPrepare, the add calls, then PacketSend; receiving runs RecvPacket, then the
 * unpack calls in field order. Alongside the library's packet the object keeps its own command id
 * and byte count, which serve only the warning of a refused send.
 */
#include "net/kvnet/KNetObject.h"

#include <algorithm>

#include "engine/Log.h"
#include "net/kvnet/KNetDll.h"

namespace KVPublic::KVNet {

namespace {
constexpr int32_t kVersion = 1;
// Where the byte count of a new packet starts, before its fields are added.
constexpr int64_t kHeaderBytes = 8;
}  // namespace

KNetObject::KNetObject() : pCNetObj(KNetDll::KNet_NewNetClient(kVersion)) {}

KNetObject::~KNetObject() {
    if (pCNetObj) KNetDll::KNet_DestroyNetClient(pCNetObj);
}

void KNetObject::Destroy() {
    if (!pCNetObj) return;
    // The member is cleared before the library call, so a second Destroy or the destructor finds
    // null and the handle is not destroyed twice.
    void* h = pCNetObj;
    pCNetObj = nullptr;
    KNetDll::KNet_DestroyNetClient(h);
}

int32_t KNetObject::ConnectTcp(const std::string& host, uint16_t port) {
    if (!pCNetObj) return -1;
    // The library reads a NUL-terminated text: one cut short at an inner NUL could name another address.
    const char* text = host.find('\0') == std::string::npos ? host.c_str() : "";
    return KNetDll::KNet_ConnectTcp(pCNetObj, text, port);
}

int32_t KNetObject::IsConnected() {
    return pCNetObj ? KNetDll::KNet_IsConnected(pCNetObj) : -1;
}

void KNetObject::Process() {
    if (pCNetObj) KNetDll::KNet_Process(pCNetObj);
}

int32_t KNetObject::PacketPrepare(int32_t cmd) {
    if (!pCNetObj) return -1;
    m_packetCmd = cmd;
    m_packetSize = kHeaderBytes;
    return KNetDll::KNet_SendPacketBegin(pCNetObj, cmd);
}

int32_t KNetObject::PacketSend() {
    if (!pCNetObj) return -1;
    // Any result other than 0 counts as a refusal and is logged, then returned unchanged.
    const int32_t r = KNetDll::KNet_SendPacketEnd(pCNetObj);
    if (r != 0)
        engine::log::Warning(
            "KNetObject.PacketSend: the packet of command " + std::to_string(m_packetCmd) + " (" +
            std::to_string(m_packetSize) +
            " bytes) was not sent: over the size limit, send queue full, not connected or no "
            "packet begun");
    // Reset after success and failure alike; the command id stays until the next PacketPrepare.
    m_packetSize = kHeaderBytes;
    return r;
}

int32_t KNetObject::RecvPacket() {
    return pCNetObj ? KNetDll::KNet_RecvPacket(pCNetObj) : -1;
}

void KNetObject::PacketAddI(int32_t num, int32_t len) {
    if (!pCNetObj) return;
    // A negative width adds nothing to the count, though the library still receives it as given.
    // The count is 64-bit, so adding int32 widths does not overflow it.
    m_packetSize += std::max(0, len);
    KNetDll::KNet_PacketAddI(pCNetObj, num, len);
}

void KNetObject::PacketAddLong(int64_t num, int32_t len) {
    if (!pCNetObj) return;
    m_packetSize += std::max(0, len);
    KNetDll::KNet_PacketAddLong(pCNetObj, num, len);
}

void KNetObject::PacketAddS(std::string_view str, int32_t len) {
    AddField(engine::AsBytes(str), len);
}

int32_t KNetObject::PacketAddSL(std::string_view str, int32_t lenSize) {
    // The handle is tested here as well, because the add calls below return nothing and could not
    // report -1.
    if ((lenSize != 1 && lenSize != 2) || !pCNetObj) return -1;
    const size_t n = str.size();
    // The prefix must hold the count: 255 bytes fit a one-byte prefix, 256 do not. This also keeps
    // the cast to int32 below exact.
    if ((lenSize == 1 && n >= 256) || (lenSize == 2 && n >= 65536)) return -1;
    const auto width = static_cast<int32_t>(n);
    // For "abc" with lenSize 1 this adds the number 3 in one byte, then a 3-byte field: a fresh
    // packet's count goes from 8 to 12 and the result is 3. An empty text gives 0, which is still
    // success.
    PacketAddI(width, lenSize);
    AddField(engine::AsBytes(str), width);
    return width;
}

void KNetObject::PacketAddBinaryS(engine::ByteView data, int32_t len) {
    AddField(data, len == 0 ? static_cast<int32_t>(std::min<size_t>(data.size(), INT32_MAX)) : len);
}

void KNetObject::AddField(engine::ByteView data, int32_t width) {
    if (!pCNetObj) return;
    m_packetSize += std::max(0, width);
    // The library takes an int32 count, so a longer array is cut to INT32_MAX instead of wrapping
    // to a negative number.
    const auto size = static_cast<int32_t>(std::min<size_t>(data.size(), INT32_MAX));
    KNetDll::KNet_PacketAddBinaryS(pCNetObj, size ? data.data() : nullptr, size, width);
}

int32_t KNetObject::UnpackInt(int32_t len) {
    return pCNetObj ? KNetDll::KNet_UnpackInt(pCNetObj, len) : 0;
}

std::string KNetObject::UnpackString(int32_t len) {
    if (!pCNetObj) return {};
    int32_t n = 0;
    const uint8_t* p = KNetDll::KNet_UnpackBinaryS(pCNetObj, len, &n);
    if (!p || n <= 0) return {};
    return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
}

engine::Bytes KNetObject::UnpackBinaryS(int32_t len) {
    // A negative len ends here, whereas UnpackString passes it on to the library.
    if (!pCNetObj || len < 0) return {};
    int32_t n = 0;
    const uint8_t* p = KNetDll::KNet_UnpackBinaryS(pCNetObj, len, &n);
    if (!p || n <= 0) return {};
    return engine::Bytes(p, p + n);
}

void KNetObject::NakeSend(engine::ByteView data, int32_t len) {
    if (!pCNetObj) return;
    // With 4 bytes of data, a len of 10 gives 4 and a len of -3 gives 0. Comparing in 64 bits
    // keeps a large array size from wrapping.
    const auto n =
        static_cast<int32_t>(std::min<int64_t>(std::max(0, len), static_cast<int64_t>(data.size())));
    KNetDll::KNet_NakeSend(pCNetObj, n ? data.data() : nullptr, n);
}

void KNetObject::SetSeed(uint32_t seed) {
    if (pCNetObj) KNetDll::KNet_SetSeed(pCNetObj, seed);
}

int32_t KNetObject::SetClientMaxPackSize(int32_t size) {
    return KNetDll::KNet_SetClientMaxPackSize(size);
}

}  // namespace KVPublic::KVNet
