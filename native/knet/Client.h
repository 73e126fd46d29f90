#pragma once
// knet::Client: one client handle of the library, a non-blocking TCP connection with the knet framing.
//
// Life: fresh -> connecting (Connect) -> connected (the TCP connection is established) -> lost (peer close or
// reset, a frame header outside the limits, silence); or connecting -> failed (refused, unreachable, no
// connection within the connect time-out). Failed and lost are final.
//
// Sending: packets and raw bytes go into one queue in call order; it is flushed without blocking by Process
// (and at once when the queue was empty and the connection is up). Before Connect and after the end nothing
// is queued; while connecting everything waits for the connection (and is dropped if it fails). The queue is
// bounded (Settings::sendQueueLimit): past it a packet is refused.
//
// Receiving: Process reads at most kReadBudget bytes a call while fewer than Settings::receiveQueueLimit
// bytes of whole frames wait, so a flooding peer is slowed down by TCP instead of growing the client. Every
// header is checked before its frame is kept. Control frames are answered or recorded as they arrive; frames
// with a negative command id are dropped and counted. Received packets stay readable after the loss was seen:
// State() answers 1 until the last one has been handed out.
//
// Keep-alive: once the peer has sent a frame, a ping leaves whenever nothing was sent for the ping interval;
// its pong gives a round trip. Nothing received for the silence time-out ends the connection.
//
// One thread calls everything; nothing blocks.
#include <chrono>
#include <cstdint>
#include <deque>
#include <span>

#include "native/knet/ByteQueue.h"
#include "native/knet/FrameReader.h"
#include "native/knet/PacketReader.h"
#include "native/knet/PacketWriter.h"
#include "native/knet/Wire.h"

namespace knet {

class Client {
public:
    enum class Phase { Fresh, Connecting, Connected, Failed, Lost };
    static constexpr size_t kReadBudget = 1u << 20;
    static constexpr size_t kRttEntries = 10;

    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    int32_t Connect(const char* host, uint16_t port);
    void Process();
    // 1, 0, -1 or -2 (knet.h, KNet_IsConnected).
    int32_t State() const;
    Phase GetPhase() const { return m_phase; }

    int32_t Begin(int32_t cmd);
    PacketWriter& Writer() { return m_writer; }
    int32_t End();
    int32_t NakeSend(const uint8_t* data, int32_t size);

    // Makes the next received packet current: its command id, or 0.
    int32_t Receive();
    PacketReader& Current() { return m_current; }
    bool HasCurrent() const { return m_hasCurrent; }

    // One flush: the bytes still queued.
    int32_t SendAll();
    // One read pass: the packets waiting.
    int32_t ReceiveAll();
    void NoDelay(bool on);
    void PingInterval(uint32_t ms) { m_pingIntervalMs = ms; }
    int32_t Rtts(int32_t* list, int32_t size) const;
    void Seed(uint32_t seed) { m_seed = seed; }
    uint32_t Seed() const { return m_seed; }

    // Frames with a negative command id dropped so far.
    uint64_t Dropped() const { return m_dropped; }
    size_t QueuedToSend() const { return m_out.Size() - m_outHead; }
    // Bytes the client holds for received data (whole frames and the partial one).
    size_t QueuedReceived() const { return m_in.Size(); }

private:
    using Clock = std::chrono::steady_clock;

    void Establish();
    void Fail(const char* why);
    void Lose(const char* why);
    void CloseSocket();
    bool Sendable() const;
    void Queue(const uint8_t* data, size_t size);
    void Flush();
    void Read();
    void ScanReceived();
    // Points the current packet at its bytes again after the received bytes moved.
    void Rebase();
    void OnControl(const Frame& frame);
    void SendControl(Control type, uint32_t seq);
    void KeepAlive(Clock::time_point now);
    void Drain();

    int m_fd = -1;
    Phase m_phase = Phase::Fresh;
    Clock::time_point m_connectStart{};
    Clock::time_point m_lastReceived{};
    Clock::time_point m_lastSent{};
    bool m_peerSpoke = false;
    bool m_noDelay;
    uint32_t m_pingIntervalMs;
    uint32_t m_seed = 0;

    PacketWriter m_writer;
    ByteQueue m_out;
    size_t m_outHead = 0;

    // Received bytes: [m_keep, m_next) the current packet's frame, [m_next, m_scan) whole frames not yet
    // handed out, [m_scan, size) the start of the next frame.
    ByteQueue m_in;
    size_t m_keep = 0;
    size_t m_next = 0;
    size_t m_scan = 0;
    size_t m_waiting = 0;  // application packets in [m_next, m_scan)
    PacketReader m_current;
    bool m_hasCurrent = false;
    uint64_t m_dropped = 0;

    struct Ping {
        uint32_t seq;
        Clock::time_point sent;
    };
    std::deque<Ping> m_pings;
    uint32_t m_nextPing = 1;
    int32_t m_rtts[kRttEntries] = {};
    size_t m_rttCount = 0;
};

}  // namespace knet
