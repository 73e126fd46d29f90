/*
 * Drives one non-blocking TCP connection as a state machine that moves when its owner calls in,
 * mainly through Process. Outgoing frames collect in m_out, with m_outHead marking how far the
 * kernel has taken them; incoming bytes land in m_in, are split into frames by ScanReceived and
 * are handed out by Receive. Any send or receive can end in Lose, which closes the socket and
 * changes m_phase, so loops and callers test the phase again after such a step. Fail does the same
 * for an attempt that never got connected.
 */
#include "native/knet/Client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "native/knet/Config.h"
#include "native/knet/FrameReader.h"
#include "native/knet/Wire.h"

namespace knet {
namespace {

constexpr size_t kReadChunk = 64u << 10;
constexpr size_t kMaxPendingPings = 16;
constexpr size_t kDrainBudget = 4u << 20;

int64_t MillisecondsBetween(std::chrono::steady_clock::time_point a,
                            std::chrono::steady_clock::time_point b) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

}  // namespace

// Starting values come from the settings; NoDelay and PingInterval can later override the first
// two for this client alone.
Client::Client()
    : m_noDelay(Configured().noDelay),
      m_pingIntervalMs(Configured().pingIntervalMs),
      m_writer(Configured().maxPackSize) {}

Client::~Client() {
    if (m_fd < 0) return;
    if (m_phase == Phase::Connected) {
        // One last attempt to hand queued bytes to the kernel; what it does not take at once is
        // dropped with the client.
        Flush();
        // Closing a TCP socket with unread input makes the kernel send a reset, which can destroy
        // data still on its way to the peer. Reading the input away first lets the last packets
        // arrive.
        Drain();
        ::shutdown(m_fd, SHUT_WR);
    }
    CloseSocket();
}

// ------------------------------------------------------------------------------------------- connection

int32_t Client::Connect(const char* host, uint16_t port) {
    // A client makes one attempt in its life; even a malformed address moves it to Failed.
    if (m_phase != Phase::Fresh) return -1;
    sockaddr_storage addr{};
    socklen_t size = 0;
    if (host && port != 0) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
        // Host names are not resolved, since a lookup could block. A size still 0 after both
        // parses means the text was no address.
        if (::inet_pton(AF_INET, host, &v4->sin_addr) == 1) {
            v4->sin_family = AF_INET;
            v4->sin_port = htons(port);
            size = sizeof *v4;
        } else if (::inet_pton(AF_INET6, host, &v6->sin6_addr) == 1) {
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(port);
            size = sizeof *v6;
        }
    }
    if (size == 0) {
        Fail("not a numeric address and port");
        return -1;
    }
    m_connectStart = Clock::now();
    m_fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        Fail("no socket");
        // Returns 0 although the attempt is over: from here on failures are reported through
        // State, and -1 is kept for a refused call.
        return 0;
    }
    NoDelay(m_noDelay);
    m_phase = Phase::Connecting;
    // EINPROGRESS and EINTR both leave the attempt running in the kernel. Even an immediate
    // success stays in Connecting until Process sees the socket writable.
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), size) != 0 && errno != EINPROGRESS &&
        errno != EINTR)
        Fail(std::strerror(errno));
    return 0;
}

void Client::Establish() {
    m_phase = Phase::Connected;
    // Both timers start here; left at their zero values, the silence check could end the
    // connection on its first pass.
    m_lastReceived = m_lastSent = Clock::now();
}

void Client::Fail(const char* why) {
    Diagnose(std::string("knet: connection attempt failed: ") + why);
    m_phase = Phase::Failed;
    CloseSocket();
    m_out.Release();
    m_outHead = 0;
}

void Client::Lose(const char* why) {
    // Several paths can notice the same end; only the first one is reported and acted on.
    if (m_phase != Phase::Connected) return;
    Diagnose(std::string("knet: connection ended: ") + why);
    m_phase = Phase::Lost;
    CloseSocket();
    m_out.Release();
    m_outHead = 0;
    m_in.Truncate(m_scan);  // a frame cut by the end is dropped; the whole ones stay readable
}

void Client::CloseSocket() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

int32_t Client::State() const {
    switch (m_phase) {
        case Phase::Connected:
            return 1;
        case Phase::Failed:
            return -1;
        case Phase::Lost:
            // m_waiting falls as Receive hands a packet out, so with two packets left the answer
            // is 1, 1 and then -2, while the last one is still the current packet.
            return m_waiting > 0 ? 1 : -2;
        default:
            return 0;
    }
}

void Client::Process() {
    const Clock::time_point now = Clock::now();
    if (m_phase == Phase::Connecting) {
        pollfd p{m_fd, POLLOUT, 0};
        // poll also returns for a failed attempt, so readiness alone proves nothing; SO_ERROR
        // tells success from failure. The time-out is looked at only when nothing is ready, and a
        // limit of 0 turns it off.
        if (::poll(&p, 1, 0) > 0) {
            int error = 0;
            socklen_t len = sizeof error;
            if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
            if (error != 0) {
                Fail(std::strerror(error));
                return;
            }
            Establish();
        } else {
            const uint32_t limit = Configured().connectTimeoutMs;
            if (limit && MillisecondsBetween(m_connectStart, now) >= limit) Fail("connect time-out");
            return;
        }
    }
    if (m_phase != Phase::Connected) return;
    Flush();
    Read();
    if (m_phase != Phase::Connected) return;
    // The clock is read again because Flush and Read may have moved the last-sent and
    // last-received times past `now`.
    KeepAlive(Clock::now());
    Flush();
}

// ------------------------------------------------------------------------------------------------ sending

bool Client::Sendable() const {
    return m_phase == Phase::Connecting || m_phase == Phase::Connected;
}

int32_t Client::Begin(int32_t cmd) {
    if (cmd <= 0) return -1;
    m_writer.Cap(Configured().maxPackSize);
    m_writer.Begin(cmd);
    return 0;
}

int32_t Client::End() {
    if (!m_writer.Open()) return -1;
    if (!Sendable()) {
        m_writer.Discard();
        return -1;
    }
    std::span<const uint8_t> frame = m_writer.Finish();
    if (frame.empty()) return -1;  // past the size limit
    // A frame is queued whole or refused whole: with a limit of 1000 and 900 bytes queued, 100
    // more fit and 101 do not.
    if (QueuedToSend() + frame.size() > Configured().sendQueueLimit) return -1;
    Queue(frame.data(), frame.size());
    return 0;
}

int32_t Client::NakeSend(const uint8_t* data, int32_t size) {
    if (!data || size <= 0 || !Sendable()) return -1;
    if (QueuedToSend() + static_cast<size_t>(size) > Configured().sendQueueLimit) return -1;
    Queue(data, static_cast<size_t>(size));
    return size;
}

void Client::Queue(const uint8_t* data, size_t size) {
    const bool wasEmpty = QueuedToSend() == 0;
    if (wasEmpty) {
        m_out.Clear();
        m_outHead = 0;
    }
    m_out.Append(data, size);
    // With older bytes still queued the new ones wait for the next flush. This flush can lose the
    // connection, so the phase may differ after Queue returns.
    if (wasEmpty && m_phase == Phase::Connected) Flush();
}

void Client::Flush() {
    while (m_phase == Phase::Connected && m_outHead < m_out.Size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a
        // SIGPIPE that would by default kill the process.
        ssize_t n =
            ::send(m_fd, m_out.Data() + m_outHead, m_out.Size() - m_outHead, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            m_outHead += static_cast<size_t>(n);
            m_lastSent = Clock::now();
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            Lose(n < 0 ? std::strerror(errno) : "send failed");
            return;
        }
    }
    if (m_outHead == m_out.Size()) {
        m_out.Clear();
        m_outHead = 0;
    } else if (m_outHead > (1u << 20) && m_outHead > m_out.Size() / 2) {
        // Moving bytes only once more than half are sent keeps the copying below the amount sent:
        // with 3 MiB held and 2 MiB sent, 1 MiB moves.
        m_out.Compact(m_outHead);
        m_outHead = 0;
    }
}

int32_t Client::SendAll() {
    Flush();
    return static_cast<int32_t>(std::min<size_t>(QueuedToSend(), INT32_MAX));
}

// Builds the frame by hand instead of through m_writer, so a packet open between Begin and End is
// not disturbed. The payload is one type byte and a four-byte sequence number.
void Client::SendControl(Control type, uint32_t seq) {
    uint8_t frame[kHeaderBytes + 5];
    PutU32(frame, kMinLength + 5);
    PutU32(frame + kLengthBytes, static_cast<uint32_t>(kControlCmd));
    frame[kHeaderBytes] = static_cast<uint8_t>(type);
    PutU32(frame + kHeaderBytes + 1, seq);
    Queue(frame, sizeof frame);
}

void Client::KeepAlive(Clock::time_point now) {
    const uint32_t silence = Configured().silenceTimeoutMs;
    if (silence && MillisecondsBetween(m_lastReceived, now) >= silence) {
        Lose("nothing received within the silence time-out");
        return;
    }
    if (!m_peerSpoke || m_pingIntervalMs == 0 || QueuedToSend() != 0) return;
    if (MillisecondsBetween(m_lastSent, now) < m_pingIntervalMs) return;
    // The oldest ping makes room for the new one; a pong that still comes for it finds no match
    // and is ignored.
    if (m_pings.size() >= kMaxPendingPings) m_pings.pop_front();
    m_pings.push_back({m_nextPing, now});
    SendControl(Control::Ping, m_nextPing++);
    m_lastSent = now;
}

// ---------------------------------------------------------------------------------------------- receiving

void Client::Read() {
    size_t budget = kReadBudget;
    while (m_phase == Phase::Connected && budget > 0) {
        const size_t waiting = m_scan - m_next;
        const uint64_t limit = Configured().receiveQueueLimit;
        if (waiting >= limit) break;  // the reader has enough waiting
        if (m_in.Room() < kReadChunk) {
            // Example: size 100000, keep 60000, next 70000, scan 90000 become 40000, 0, 10000 and
            // 30000. m_keep must be 0 before Rebase, which computes the current packet's address
            // from it.
            if (m_keep > 0 && m_keep >= m_in.Size() / 2) {
                m_in.Compact(m_keep);
                m_next -= m_keep;
                m_scan -= m_keep;
                m_keep = 0;
                Rebase();
            }
            const uint8_t* before = m_in.Data();
            m_in.Reserve(kReadChunk);
            if (m_in.Data() != before) Rebase();
        }
        // Never far past the limit in one read.
        const size_t want =
            std::min({m_in.Room(), budget, static_cast<size_t>(limit - waiting) + kReadChunk});
        ssize_t n = ::recv(m_fd, m_in.Tail(), want, MSG_DONTWAIT);
        if (n > 0) {
            m_in.Grow(static_cast<size_t>(n));
            budget -= static_cast<size_t>(n);
            m_lastReceived = Clock::now();
            ScanReceived();
        } else if (n == 0) {
            // `want` is never 0 here, as room and budget are both positive, so a result of 0 can
            // only mean an orderly close.
            Lose("closed by the peer");
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        } else {
            Lose(std::strerror(errno));
        }
    }
}

void Client::Rebase() {
    if (!m_hasCurrent) return;
    // Only the address changes; size and read position carry over, so a half-read packet continues
    // where it was.
    m_current =
        PacketReader(m_in.Data() + m_keep + kHeaderBytes, m_current.All().size(), m_current.Position());
}

void Client::ScanReceived() {
    while (m_phase == Phase::Connected) {
        Frame frame;
        size_t consumed = 0;
        uint32_t bad = 0;
        Scan s = ScanFrame(m_in.Data() + m_scan, m_in.Size() - m_scan, Configured().maxPackSize, frame,
                           consumed, bad);
        if (s == Scan::More) return;
        if (s == Scan::BadLength) {
            Lose(("a frame length of " + std::to_string(bad) + " outside the limits").c_str());
            return;
        }
        // Advanced before the frame is handled: answering a ping can end in Lose, which cuts m_in
        // at m_scan and would otherwise drop this whole frame too.
        m_scan += consumed;
        m_peerSpoke = true;
        if (frame.cmd > 0)
            ++m_waiting;
        else if (frame.cmd == kControlCmd)
            OnControl(frame);
        else
            ++m_dropped;
    }
}

void Client::OnControl(const Frame& frame) {
    if (frame.size < 5) return;  // unknown or short: ignored
    const auto type = static_cast<Control>(frame.fields[0]);
    const uint32_t seq = GetU32(frame.fields + 1);
    if (type == Control::Ping) {
        SendControl(Control::Pong, seq);
    } else if (type == Control::Pong) {
        for (auto it = m_pings.begin(); it != m_pings.end(); ++it) {
            if (it->seq != seq) continue;
            const int64_t ms = MillisecondsBetween(it->sent, Clock::now());
            // Newest first: the entries shift up by one and the tenth falls off.
            std::memmove(m_rtts + 1, m_rtts, sizeof(int32_t) * (kRttEntries - 1));
            m_rtts[0] = static_cast<int32_t>(std::min<int64_t>(ms, INT32_MAX));
            m_rttCount = std::min(m_rttCount + 1, kRttEntries);
            // Older pings go along with the answered one: with 4, 5 and 6 pending, a pong for 5
            // leaves only 6.
            m_pings.erase(m_pings.begin(), it + 1);
            break;
        }
    }
}

int32_t Client::Receive() {
    m_hasCurrent = false;
    // The old packet's bytes lose their protection once m_keep moves on, so the reader must stop
    // pointing at them.
    m_current = PacketReader();
    m_keep = m_next;
    while (m_next < m_scan) {
        const uint8_t* at = m_in.Data() + m_next;
        const uint32_t len = GetU32(at);
        const auto cmd = static_cast<int32_t>(GetU32(at + kLengthBytes));
        m_keep = m_next;
        // The length field does not count itself, hence the added kLengthBytes; it does count the
        // command id, which is taken off again for the payload size.
        m_next += kLengthBytes + len;
        if (cmd <= 0) continue;  // control frames were answered and dropped frames counted as they came
        --m_waiting;
        m_current = PacketReader(at + kHeaderBytes, len - kMinLength);
        m_hasCurrent = true;
        return cmd;
    }
    m_keep = m_next;
    // True only when no partial frame follows the last whole one; otherwise its first bytes must
    // stay for the next read.
    if (m_next == m_in.Size()) {  // nothing left: start again at the front
        m_in.Clear();
        m_keep = m_next = m_scan = 0;
    }
    return 0;
}

int32_t Client::ReceiveAll() {
    if (m_phase == Phase::Connected) Read();
    return static_cast<int32_t>(std::min<size_t>(m_waiting, INT32_MAX));
}

void Client::Drain() {
    uint8_t sink[16384];
    // Bounds the work in the destructor when the peer keeps sending.
    size_t budget = kDrainBudget;
    while (budget > 0) {
        ssize_t n = ::recv(m_fd, sink, sizeof sink, MSG_DONTWAIT);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        budget -= std::min(budget, static_cast<size_t>(n));
    }
}

// ----------------------------------------------------------------------------------------------- options

void Client::NoDelay(bool on) {
    // Remembered even without a socket; Connect applies it once one exists.
    m_noDelay = on;
    if (m_fd < 0) return;
    int flag = on ? 1 : 0;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &flag, sizeof flag);
}

int32_t Client::Rtts(int32_t* list, int32_t size) const {
    if (!list || size <= 0) return 0;
    // With ten round trips recorded and room for four, the four newest are copied.
    const size_t n = std::min(static_cast<size_t>(size), m_rttCount);
    std::memcpy(list, m_rtts, n * sizeof(int32_t));
    return static_cast<int32_t>(n);
}

}  // namespace knet
