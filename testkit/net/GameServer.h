#pragma once
// testkit::GameServer: a game server on loopback that speaks the knet framing through the library's own
// codec, on a thread of its own. Tests script it: frames sent when a connection is accepted, answers per
// command id and, for the public command 209, per sub id, echo modes, and faults (a reset, a frame cut short,
// impossible headers, control frames nobody knows, negative command ids, garbage, one byte at a time, many
// frames in one write, bursts, a delay before each reply, no pongs, a server that stops reading). It records
// every accepted connection, every frame received, every send and every close with who closed.
//
//   testkit::GameServer server;
//   server.OnPacket(1000, [](auto& c, const auto& p) { c.Send(testkit::Frame(1000, p.fields)); });
//   server.OnPublic(224, [](auto& c, const auto& p) { ... p.AfterSub() ... });
//   int port = server.Start();
//
// Handlers run on the server's thread and may use the Connection they are given; the test thread reaches the
// connections through SendToAll, CloseAll and ResetAll, and reads the records at any time. It binds to
// 127.0.0.1 only. A client that sends bytes the codec cannot frame is closed and recorded. Stop (also the
// destructor) closes everything and joins the thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/Bytes.h"
#include "native/knet/PacketReader.h"

namespace testkit {

// Fields written as the library writes them.
class Fields {
public:
    Fields& I(int32_t value, int32_t len);          // an integer field of len bytes
    Fields& L(int64_t value, int32_t len);          // a long field of len bytes
    Fields& S(std::string_view text, int32_t len);  // a fixed-width field (cut, or padded with zero bytes)
    Fields& SL(std::string_view text, int32_t prefix = 1);  // a byte count of `prefix` bytes, then the bytes
    Fields& Raw(engine::ByteView bytes);
    const engine::Bytes& Bytes() const { return m_bytes; }

private:
    engine::Bytes m_bytes;
};

// Whole frames: a command id and its fields.
engine::Bytes Frame(int32_t cmd, engine::ByteView fields = {});
engine::Bytes Frame(int32_t cmd, const Fields& fields);
// A frame of the public command 209: the sub id, then the fields.
engine::Bytes PublicFrame(uint8_t sub, const Fields& fields = {});
// A control frame (command 0): its type and a sequence number.
engine::Bytes ControlFrame(uint8_t type, uint32_t seq);
// A bare header with any len (for impossible ones).
engine::Bytes Header(uint32_t len, int32_t cmd);
// `count` frames of command `cmd` with `size` bytes of fields each, the first four being the frame's index.
engine::Bytes Burst(int32_t cmd, size_t count, size_t size);

class GameServer {
public:
    enum class Echo { None, Raw, Frames };

    // How connections accepted from then on behave.
    struct Behaviour {
        Echo echo = Echo::None;  // Raw: every byte back unchanged, unparsed; Frames: each frame re-framed
        bool answerPings = true;
        std::chrono::milliseconds replyDelay{0};  // before every send
        bool oneByteAtATime = false;              // every send written one byte per write
        bool readNothing = false;                 // never read (the client's send queue fills)
    };

    struct Packet {
        uint64_t connection = 0;
        int32_t cmd = 0;
        engine::Bytes fields;
        knet::PacketReader Reader() const { return {fields.data(), fields.size()}; }
        // For command 209: the sub id, and a reader after it.
        int32_t Sub() const { return fields.empty() ? -1 : fields[0]; }
        knet::PacketReader AfterSub() const { return {fields.data(), fields.size(), 1}; }
    };

    struct Record {
        enum class Kind { Accepted, Received, Sent, Closed };
        Kind kind;
        uint64_t connection;
        std::chrono::steady_clock::time_point time;
        int32_t cmd = 0;       // Received
        engine::Bytes bytes;   // Received: the fields; Sent: the bytes handed to Send
        std::string closedBy;  // Closed: "client", "server", "reset", "bad frame", "stopped"
    };

    // A connection, as the handlers see it on the server's thread.
    class Connection {
    public:
        uint64_t Id() const;
        // Queued and written as the behaviour says.
        void Send(engine::ByteView bytes);
        // Closes once what is queued has left.
        void Close();
        // Closes at once with a reset (SO_LINGER 0), dropping what is queued.
        void Reset();
        // Stops or resumes reading.
        void ReadNothing(bool on);

    private:
        friend class GameServer;
        explicit Connection(void* impl) : m_impl(impl) {}
        void* m_impl;
    };

    using AcceptHandler = std::function<void(Connection&)>;
    using PacketHandler = std::function<void(Connection&, const Packet&)>;

    GameServer();
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Listens on 127.0.0.1 at `port` (0: a free one) and starts the thread; the port. An engine::IoError when
    // it cannot listen there.
    int Start(int port = 0);
    void Stop();
    int Port() const { return m_port; }

    // ---- the script (any thread, any time; a handler set again replaces the earlier one)
    void SetBehaviour(const Behaviour& behaviour);
    void OnAccept(AcceptHandler handler);
    void OnPacket(int32_t cmd, PacketHandler handler);
    void OnPublic(uint8_t sub, PacketHandler handler);
    // Every packet no handler of its own took (before the echo).
    void OnAnyPacket(PacketHandler handler);

    // ---- from the test thread, carried out on the server's thread
    void SendToAll(engine::ByteView bytes);
    void CloseAll();
    void ResetAll();

    // ---- records
    std::vector<Record> Records() const;
    std::vector<Packet> Received() const;
    size_t AcceptedCount() const;
    size_t OpenCount() const;
    // Bytes received (all modes, the raw echo included).
    uint64_t BytesReceived() const;

    // The server's state (GameServer.cpp).
    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
    int m_port = 0;
};

}  // namespace testkit
