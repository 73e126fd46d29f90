#pragma once
// testkit::FakeGameNet: the game connection in process, at the NetInterface level, for the tests of the
// SDK modules on command 209. Packets are built as the transport library builds them and recorded (the
// bytes after the command id); a packet of command 209 goes to the attached AccountGameServer, whose
// replies wait, with anything Push queues, for the next Pump, which hands each through
// VLPublicProtocol::GS2CPublic with the reads positioned in it. The reads follow the library: integers of 1
// to 3 bytes unsigned, UnpackString the next min(len, remaining) bytes (len 0: all of them). Connected is
// settable; Drop ends the connection and runs the disconnect handlers. Main thread only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Bytes.h"
#include "native/knet/PacketReader.h"
#include "net/vl/NetInterface.h"

namespace testkit {

class AccountGameServer;

class FakeGameNet : public KVPublic::VL::NetInterface {
public:
    struct Sent {
        int32_t cmd = 0;
        engine::Bytes bytes;
    };

    explicit FakeGameNet(AccountGameServer* server = nullptr) : m_server(server) {}

    void SetConnected(bool connected) { m_connected = connected; }
    // Ends the connection: not connected, then the disconnect handlers.
    void Drop();
    // A packet of command 209 (its bytes after the command id) for the next Pump.
    void Push(engine::Bytes packet);
    // Hands every waiting packet to VLPublicProtocol; the count handed.
    size_t Pump();
    size_t Waiting() const { return m_incoming.size(); }
    const std::vector<Sent>& SentPackets() const { return m_sent; }

    void SetServerCommandHandler(ServerCommandHandler callback) override;
    void SetConnectFailHandler(ConnectFailHandler callback) override;
    void SetDisconnectHandler(DisconnectHandler callback) override;
    void SetSeed(int32_t) override {}
    void NakeSendSeed(int32_t) override {}
    void PacketPrepare(int32_t cmd) override;
    void PacketAddI(int32_t value, int32_t len) override;
    void PacketAddS(std::string_view s, int32_t len) override;
    void PacketAddBinaryS(engine::ByteView s, int32_t len) override;
    void PacketSend() override;
    int32_t NakedSendBinaryS(engine::ByteView, int32_t) override { return 0; }
    int32_t UnpackInt(int32_t len) override;
    std::string UnpackString(int32_t len) override;
    std::optional<engine::Bytes> UnpackBinaryString(int32_t len) override;
    void Connect(const std::string&, int32_t) override { m_connected = true; }
    void Disconnect() override { Drop(); }
    bool IsConnected() override { return m_connected; }
    void ProcessServerCommand() override { Pump(); }

    size_t DisconnectHandlers() const { return m_onDisconnect.size(); }

private:
    AccountGameServer* m_server;
    bool m_connected = true;
    std::optional<Sent> m_building;
    std::vector<Sent> m_sent;
    std::deque<engine::Bytes> m_incoming;
    engine::Bytes m_current;
    knet::PacketReader m_reader;
    std::vector<ServerCommandHandler> m_onCommand;
    std::vector<DisconnectHandler> m_onDisconnect;
};

}  // namespace testkit
