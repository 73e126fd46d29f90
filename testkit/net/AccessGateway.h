#pragma once
// testkit::AccessGateway: the access gateway on loopback, a TCP relay. Each accepted connection must first
// send the 8 bytes of a goal preamble (knet::GoalAddressPreamble) within the preamble time-out; a goal on the
// allow-list is connected to within the connect time-out, and from then on the bytes are relayed both ways
// unchanged: bytes the client sent after the preamble while the goal was being reached go first, an end of
// one side's sending is passed on as an end of writing to the other, and a reset of either side resets the
// other. Anything else (no preamble in time, a short one, a port outside 1 to 65535, a goal not allowed, a
// goal that cannot be reached) closes the client. It never relays to a goal it was not given: an open relay
// would let any client reach any address.
//
//   testkit::AccessGateway gateway({.allow = {*testkit::ParseGoal("127.0.0.1:7101")}});
//   int port = gateway.Start();
//
// Every connection has its record: the preamble's bytes and time, the goal it named, the bytes relayed each
// way, how it ended and who closed it. Binds 127.0.0.1 only; each connection is served on a thread of its
// own. Stop (also the destructor) closes every connection and joins the threads. Thread-safe.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Bytes.h"
#include "native/knet/GoalAddressPreamble.h"

namespace testkit {

// "a.b.c.d:port" (an IPv4 address, a port 1 to 65535) as a goal; none for any other text.
std::optional<knet::GoalAddressPreamble> ParseGoal(std::string_view text);
// The goal as "a.b.c.d:port" (the port as it was sent).
std::string GoalText(const knet::GoalAddressPreamble& goal);

class AccessGateway {
public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        std::vector<knet::GoalAddressPreamble> allow;  // the only goals it relays to
        std::chrono::milliseconds preambleTimeout{5000};
        std::chrono::milliseconds connectTimeout{5000};
        std::chrono::milliseconds connectDelay{0};  // a fault: the wait before the goal is connected to
    };

    // How a connection ended.
    enum class End {
        Open,             // still served
        Relayed,          // relayed until both sides had ended, or one was reset
        PreambleTimeout,  // fewer than 8 bytes within the preamble time-out
        ShortPreamble,    // the client ended (or reset) before its 8th byte
        NotAllowed,       // a port outside 1 to 65535, or a goal not on the allow-list
        GoalUnreachable,  // the goal refused, or did not answer within the connect time-out
        Stopped,          // the gateway stopped first
    };

    struct Record {
        uint64_t connection = 0;  // 1, 2, ... in the order of acceptance
        Clock::time_point accepted;
        engine::Bytes preamble;                       // the bytes read as the preamble: 8, or fewer when cut
        std::optional<Clock::time_point> preambleAt;  // when the 8th came
        std::optional<knet::GoalAddressPreamble> goal;  // what the preamble named, allowed or not
        uint64_t clientToGoal = 0;                      // bytes relayed after the preamble
        uint64_t goalToClient = 0;
        End end = End::Open;
        // Whose end came first: "client" or "goal" (an end of sending), "client reset" or "goal reset", or
        // "gateway" (it refused, or it stopped). "" while open.
        std::string closedBy;
    };

    explicit AccessGateway(Options options);
    ~AccessGateway();
    AccessGateway(const AccessGateway&) = delete;
    AccessGateway& operator=(const AccessGateway&) = delete;

    // Listens on 127.0.0.1 at `port` (0: a free one) and starts serving; the port. An engine::IoError when it
    // cannot listen there.
    int Start(int port = 0);
    void Stop();
    int Port() const { return m_port; }

    std::vector<Record> Records() const;
    size_t OpenCount() const;

    // The gateway's state (AccessGateway.cpp).
    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
    int m_port = 0;
};

// The names the program and the records print.
const char* EndName(AccessGateway::End end);

}  // namespace testkit
