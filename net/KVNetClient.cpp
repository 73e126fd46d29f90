/*
 * Forwards packet, event and connection calls to the transport object inside one NetClient. The
 * object is looked up again on every call, so a client destroyed or dropped in between is noticed.
 * The Lua binary texts are built from two plain fields, the byte count and then the bytes, and
 * read back in that order, so both ends must agree on the prefix width. Their size check runs
 * before the first field is added.
 */
#include "net/KVNetClient.h"

#include <algorithm>
#include <utility>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "net/vl/VLInterfaceMgr.h"

using KVPublic::KVNet::KNetObject;
using KVPublic::KVNet::NetClient;

// The cast gives null when the registered object is not a NetClient, which leaves this object
// without a client from the start.
KVNetClient::KVNetClient()
    : KVNetClient(dynamic_cast<NetClient*>(KVPublic::VL::VLInterfaceMgr::GetInstance().GetNetInstance())) {}

KVNetClient::KVNetClient(NetClient* client) : m_NetObj(client) {}

// Null covers two states: the client is gone, or it lives but has dropped its transport. Callers
// use the pointer within one call and do not store it.
KNetObject* KVNetClient::Net() const {
    NetClient* c = m_NetObj.get();
    return c ? c->netObj.get() : nullptr;
}

void KVNetClient::SetServerCommandHandler(ServerCommandHandler callback) {
    // Without a transport the callback is discarded, not kept for a later client. An empty
    // callback is still added, and the test inside the lambda keeps it from throwing
    // std::bad_function_call.
    if (NetClient* c = m_NetObj.get(); c && c->netObj)
        c->onCommand.Add([callback = std::move(callback)](int32_t cmd) {
            if (callback) callback(cmd);
        });
}

void KVNetClient::SetConnectFailHandler(ConnectFailHandler callback) {
    if (NetClient* c = m_NetObj.get(); c && c->netObj)
        c->onConnectFail.Add([callback = std::move(callback)] {
            if (callback) callback();
        });
}

void KVNetClient::SetDisconnectHandler(DisconnectHandler callback) {
    if (NetClient* c = m_NetObj.get(); c && c->netObj)
        c->onDisconnect.Add([callback = std::move(callback)] {
            if (callback) callback();
        });
}

void KVNetClient::SetSeed(int32_t seed) {
    if (KNetObject* n = Net()) n->SetSeed(static_cast<uint32_t>(seed));
}

void KVNetClient::PacketPrepare(int32_t cmd) {
    if (KNetObject* n = Net()) n->PacketPrepare(cmd);
}

void KVNetClient::PacketAddI(int32_t value, int32_t len) {
    if (KNetObject* n = Net()) n->PacketAddI(value, len);
}

void KVNetClient::PacketAddS(std::string_view s, int32_t len) {
    if (KNetObject* n = Net()) n->PacketAddS(s, len);
}

void KVNetClient::PacketAddBinaryS(engine::ByteView s, int32_t len) {
    if (KNetObject* n = Net()) n->PacketAddBinaryS(s, len);
}

void KVNetClient::PacketSend() {
    if (KNetObject* n = Net()) n->PacketSend();
}

int32_t KVNetClient::NakedSendBinaryS(engine::ByteView s, int32_t len) {
    if (KNetObject* n = Net()) n->NakeSend(s, len);  // clamped to the array there
    // The result is 0 whether or not anything was sent, so callers cannot use it as a byte count.
    return 0;
}

int32_t KVNetClient::UnpackInt(int32_t len) {
    KNetObject* n = Net();
    return n ? n->UnpackInt(len) : 0;
}

std::string KVNetClient::UnpackString(int32_t len) {
    KNetObject* n = Net();
    return n ? n->UnpackString(len) : std::string();
}

std::optional<engine::Bytes> KVNetClient::UnpackBinaryString(int32_t len) {
    KNetObject* n = Net();
    // None means there is no transport; with one, the result holds a value even if the bytes are
    // empty.
    if (!n) return std::nullopt;
    return n->UnpackBinaryS(len);
}

void KVNetClient::Connect(const std::string& ip, int32_t port) {
    KNetObject* n = Net();
    if (!n) return;
    if (port < 0 || port > 0xFFFF)
        engine::log::Warning("KVNetClient.Connect: port " + std::to_string(port) +
                             " is out of range; its low 16 bits (" + std::to_string(port & 0xFFFF) +
                             ") are used");
    // Port 65537 becomes 1 and port -1 becomes 65535.
    n->ConnectTcp(ip, static_cast<uint16_t>(port & 0xFFFF));
}

void KVNetClient::Disconnect() {
    // Goes to the client and not through Net(), so the request still reaches a client whose
    // transport is already gone.
    if (NetClient* c = m_NetObj.get()) c->DestroyNetClient();
}

bool KVNetClient::IsConnected() {
    NetClient* c = m_NetObj.get();
    return c && c->netObj && c->bConnected;
}

void KVNetClient::PacketAddLong(int64_t value, int32_t len) {
    if (KNetObject* n = Net()) n->PacketAddLong(value, len);
}

void KVNetClient::PacketAddSL(std::string_view s, int32_t len) {
    KNetObject* n = Net();
    // A negative result is the transport's refusal, and is what triggers the warning.
    if (n && n->PacketAddSL(s, len) < 0)
        engine::log::Warning("KVNetClient.PacketAddSL: a text of " + std::to_string(s.size()) +
                             " bytes does not fit a length prefix of " + std::to_string(len) +
                             " bytes; it is left out");
}

std::string KVNetClient::UnpackSL(int32_t sizeLen) {
    KNetObject* n = Net();
    if (!n) return {};
    const int32_t size = n->UnpackInt(sizeLen);
    return size > 0 ? n->UnpackString(size) : std::string();
}

void KVNetClient::PacketAddLuaBinaryS(std::string_view s, int32_t sizeLen) {
    KNetObject* n = Net();
    if (!n) return;
    // One prefix byte takes up to 255 bytes of text and two take up to 65535. Testing sizeLen >= 4
    // first keeps the shift below the width of size_t, since shifting by the full width is
    // undefined. The INT32_MAX limit protects the cast to int32_t below.
    const bool fits = sizeLen >= 1 && sizeLen <= 8 &&
                      (sizeLen >= 4 || s.size() < (size_t{1} << (8 * sizeLen))) &&
                      s.size() <= static_cast<size_t>(INT32_MAX);
    if (!fits)
        throw engine::ArgumentError("a text of " + std::to_string(s.size()) +
                                    " bytes does not fit a length prefix of " + std::to_string(sizeLen) +
                                    " bytes; nothing was added");
    const auto size = static_cast<int32_t>(s.size());
    n->PacketAddI(size, sizeLen);
    n->PacketAddS(s, size);
}

std::string KVNetClient::UnPacketLuaBinaryS(int32_t sizeLen) {
    KNetObject* n = Net();
    if (!n) return {};
    const int32_t size = n->UnpackInt(sizeLen);
    if (size <= 0) return {};
    engine::Bytes bytes = n->UnpackBinaryS(size);
    return engine::ToText(bytes);
}

void KVNetClient::PacketAddLuaS(std::string_view str) {
    KNetObject* n = Net();
    if (!n) return;
    const int32_t width = Utf16Length(str);
    // The width can't exceed the byte count, so a smaller width means non-ASCII text: "é" has 2
    // bytes but a width of 1.
    if (static_cast<size_t>(width) < str.size())
        engine::log::Warning("KVNetClient.PacketAddLuaS: the text's " + std::to_string(str.size()) +
                             " UTF-8 bytes are cut to its width of " + std::to_string(width));
    n->PacketAddS(str, width);
}

int32_t KVNetClient::Utf16Length(std::string_view s) {
    int64_t units = 0;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length: 110 means 2, 1110 means 3, 11110
        // means 4. A continuation byte or other lead gives 0, which marks it invalid.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // The bounds test comes before the loop, so a sequence cut off at the end of the text is
        // rejected without reading past it.
        bool valid = len > 0 && i + len <= s.size();
        for (size_t k = 1; valid && k < len; ++k)
            valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        // Stepping over one byte guarantees progress, as a length of 0 would loop forever, and
        // lets the scan pick up at the next byte.
        if (!valid) len = 1;
        // A four-byte sequence is a surrogate pair in UTF-16. "A", "é" and one emoji of four bytes
        // make 7 bytes and 1 + 1 + 2 = 4 units.
        units += valid && len == 4 ? 2 : 1;
        i += len;
    }
    return static_cast<int32_t>(std::min<int64_t>(units, INT32_MAX));
}
