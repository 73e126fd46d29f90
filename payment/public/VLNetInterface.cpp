/*
 * Forwards each packet operation to the connection the adapter holds at that moment. The adapter
 * is asked anew on every call, so a connection replaced between two calls is picked up without
 * rebuilding the link, and a missing one turns writes into no-ops.
 */
#include "payment/public/VLNetInterface.h"

#include "engine/text/Text.h"
#include "net/standins/IAPMgr.h"

namespace KVPublic::Purchasing::Public {

bool VLNetObjLink::HasConnection() const {
    const auto& net = m_adapter.NetObj();
    return net && net->IsConnected();
}

void VLNetObjLink::PacketPrepare(int32_t cmd) {
    if (const auto& net = m_adapter.NetObj()) net->PacketPrepare(cmd);
}

void VLNetObjLink::PacketSend() {
    if (const auto& net = m_adapter.NetObj()) net->PacketSend();
}

void VLNetObjLink::PacketAddI(int32_t value, int32_t len) {
    if (const auto& net = m_adapter.NetObj()) net->PacketAddI(value, len);
}

void VLNetObjLink::PacketAddS(std::string_view s, int32_t len) {
    if (const auto& net = m_adapter.NetObj()) net->PacketAddS(s, len);
}

void VLNetObjLink::PacketAddBinaryS(engine::ByteView s, int32_t len) {
    if (const auto& net = m_adapter.NetObj()) net->PacketAddBinaryS(s, len);
}

int32_t VLNetObjLink::UnpackInt(int32_t len) {
    const auto& net = m_adapter.NetObj();
    return net ? net->UnpackInt(len) : 0;
}

std::string VLNetObjLink::UnpackString(int32_t len) {
    const auto& net = m_adapter.NetObj();
    // The bytes come from the network, so they are made valid UTF-8 before any caller sees them.
    return net ? engine::text::ToValidUtf8(engine::AsBytes(net->UnpackString(len))) : std::string();
}

}  // namespace KVPublic::Purchasing::Public
