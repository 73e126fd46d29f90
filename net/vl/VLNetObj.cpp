/*
 * Each packet call tests m_NetObj anew and forwards to it, so the connection may be swapped or
 * dropped between any two calls.
 */
#include "net/vl/VLNetObj.h"

#include "engine/text/Text.h"

VLNetObj::~VLNetObj() {
    // Destroying an adapter that is not the registered one leaves the registration alone.
    if (s_followed == this) s_followed = nullptr;
}

void VLNetObj::SetNetObj(std::shared_ptr<KVPublic::VL::NetInterface> netObj) {
    if (netObj == m_NetObj) return;
    m_NetObj = std::move(netObj);
    // The hook runs from a copy, so it may replace itself, and it already sees the new connection.
    if (auto hook = m_onChanged) hook();
}

bool VLNetObj::HasConnection() const {
    return m_NetObj && m_NetObj->IsConnected();
}

void VLNetObj::PacketPrepare(int32_t cmd) {
    if (m_NetObj) m_NetObj->PacketPrepare(cmd);
}

void VLNetObj::PacketSend() {
    if (m_NetObj) m_NetObj->PacketSend();
}

void VLNetObj::PacketAddI(int32_t value, int32_t len) {
    if (m_NetObj) m_NetObj->PacketAddI(value, len);
}

void VLNetObj::PacketAddS(std::string_view s, int32_t len) {
    if (m_NetObj) m_NetObj->PacketAddS(s, len);
}

void VLNetObj::PacketAddBinaryS(engine::ByteView s, int32_t len) {
    if (m_NetObj) m_NetObj->PacketAddBinaryS(s, len);
}

int32_t VLNetObj::UnpackInt(int32_t len) {
    return m_NetObj ? m_NetObj->UnpackInt(len) : 0;
}

std::string VLNetObj::UnpackString(int32_t len) {
    // Repair can lengthen the text: a lone byte 0xFF becomes the three bytes of U+FFFD.
    return m_NetObj ? engine::text::ToValidUtf8(engine::AsBytes(m_NetObj->UnpackString(len))) : std::string();
}
