#pragma once
// The loopback set-ups that the benchmarks and the tests of the game connection share (no test framework in
// here, so benchmarks include it too): one raw echo for the whole process (testkit's game server sending
// every byte back unchanged), a knet client connected to a port, a raw TCP client, and a peer that serves one
// connection on a thread of its own.
//
//   KNetHandle h = testkit::ConnectedKnetClient(testkit::RawEchoServer().Port());
//   testkit::OneConnectionPeer sink([](int fd) { testkit::Discard(fd); });
//   int fd = testkit::RawLoopbackClient(sink.Port());
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "native/knet/knet.h"
#include "testkit/net/GameServer.h"

namespace testkit {

// A game server that echoes every byte unchanged, started on first use and kept for the process (its thread
// runs until the program ends).
GameServer& RawEchoServer();

// A knet client (KNet_Init first) connected to 127.0.0.1:port, processed until the connection is up.
KNetHandle ConnectedKnetClient(int port);

// One echo round of a knet client: `count` packets of command `cmd`, each with `payload` as its one binary
// field, sent, then the client processed until as many packets have come back (the processor yielded to the
// echo while none has). The bytes of the fields received; -1 when the connection ended first.
int64_t EchoPackets(KNetHandle h, int32_t cmd, const std::vector<uint8_t>& payload, int count);

// A blocking TCP socket with TCP_NODELAY connected to 127.0.0.1:port (the caller closes it); -1 when it
// cannot connect.
int RawLoopbackClient(int port);

// Writes all of it; false when the connection ended first.
bool SendAll(int fd, const void* data, size_t size);
// Reads and drops everything until the connection ends.
void Discard(int fd);

// Listens on a free loopback port, accepts one connection and runs serve(fd) with it on a thread of its own,
// then closes it. The destructor waits for serve to return (most serves end when the client closes).
class OneConnectionPeer {
public:
    explicit OneConnectionPeer(std::function<void(int fd)> serve);
    ~OneConnectionPeer();
    OneConnectionPeer(const OneConnectionPeer&) = delete;
    OneConnectionPeer& operator=(const OneConnectionPeer&) = delete;

    int Port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

}  // namespace testkit
