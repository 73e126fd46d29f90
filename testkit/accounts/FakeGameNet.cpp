/*
 * Outgoing packets grow field by field in m_building; PacketSend moves the finished one to the
 * record and, for command 209, straight into the attached server, whose replies join the queue
 * that Push fills. Nothing is delivered until Pump takes that queue from the front, sets m_reader
 * on one packet and runs the handlers, which read it through the Unpack methods.
 */
#include "testkit/accounts/FakeGameNet.h"

#include <algorithm>
#include <utility>

#include "net/VLPublicProtocol.h"
#include "testkit/accounts/AccountGameServer.h"
#include "testkit/net/GameServer.h"

namespace testkit {

namespace {

constexpr int32_t kPublic = 209;

// Writes exactly `width` bytes, cutting longer data and padding shorter data with zeros: "abc"
// gives 61 62 63 00 00 at width 5 and 61 62 at width 2.
void AddField(engine::Bytes& out, engine::ByteView data, int32_t width) {
    const size_t n = std::min(data.size(), static_cast<size_t>(width));
    out.insert(out.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    out.insert(out.end(), static_cast<size_t>(width) - n, uint8_t{0});
}

}  // namespace

void FakeGameNet::Drop() {
    m_connected = false;
    // Iterates over a copy, so a handler may register another one without invalidating the loop.
    const auto handlers = m_onDisconnect;
    for (const auto& h : handlers)
        if (h) h();
}

void FakeGameNet::Push(engine::Bytes packet) {
    m_incoming.push_back(std::move(packet));
}

size_t FakeGameNet::Pump() {
    size_t handed = 0;
    // A handler that sends appends the server's replies to this queue, so they are handed out, and
    // counted, in the same call.
    while (!m_incoming.empty()) {
        m_current = std::move(m_incoming.front());
        m_incoming.pop_front();
        m_reader = knet::PacketReader(m_current.data(), m_current.size());
        ++handed;
        for (const auto& h : m_onCommand)
            if (h) h(kPublic);
        VLPublicProtocol::GetInstance().GS2CPublic(this);
    }
    return handed;
}

void FakeGameNet::SetServerCommandHandler(ServerCommandHandler callback) {
    m_onCommand.push_back(std::move(callback));
}
void FakeGameNet::SetConnectFailHandler(ConnectFailHandler) {}
void FakeGameNet::SetDisconnectHandler(DisconnectHandler callback) {
    m_onDisconnect.push_back(std::move(callback));
}

void FakeGameNet::PacketPrepare(int32_t cmd) {
    m_building = Sent{cmd, {}};
}

void FakeGameNet::PacketAddI(int32_t value, int32_t len) {
    if (!m_building || len < 1 || len > 8) return;
    const Fields f = Fields().I(value, len);
    m_building->bytes.insert(m_building->bytes.end(), f.Bytes().begin(), f.Bytes().end());
}

void FakeGameNet::PacketAddS(std::string_view s, int32_t len) {
    if (!m_building || len <= 0) return;
    AddField(m_building->bytes, engine::ByteView(reinterpret_cast<const uint8_t*>(s.data()), s.size()), len);
}

void FakeGameNet::PacketAddBinaryS(engine::ByteView s, int32_t len) {
    if (!m_building) return;
    // Length 0 writes the data whole and unpadded, whereas PacketAddS adds nothing for 0.
    AddField(m_building->bytes, s, len == 0 ? static_cast<int32_t>(s.size()) : len);
}

void FakeGameNet::PacketSend() {
    if (!m_building) return;
    Sent packet = std::move(*m_building);
    m_building.reset();
    // The builder is already cleared here, so a packet finished while disconnected is dropped:
    // neither recorded nor answered.
    if (!m_connected) return;
    m_sent.push_back(packet);
    if (m_server && packet.cmd == kPublic)
        for (auto& reply : m_server->Handle(packet.bytes))
            m_incoming.push_back(std::move(reply));
}

int32_t FakeGameNet::UnpackInt(int32_t len) {
    return m_reader.UnpackInt(len);
}

std::string FakeGameNet::UnpackString(int32_t len) {
    const auto bytes = m_reader.UnpackBinary(len);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::optional<engine::Bytes> FakeGameNet::UnpackBinaryString(int32_t len) {
    const auto bytes = m_reader.UnpackBinary(len);
    return engine::Bytes(bytes.begin(), bytes.end());
}

}  // namespace testkit
