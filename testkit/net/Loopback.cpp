/*
 * Provides both ends of loopback connections: an echo server shared by the process, a knet client
 * that is polled by hand, and plain blocking sockets with a one-connection peer. The knet helpers
 * advance only while KNet_Process is called, so they loop on it; the raw helpers block in the
 * system calls instead.
 */
#include "testkit/net/Loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "testkit/net/LoopbackListener.h"

namespace testkit {

GameServer& RawEchoServer() {
    // The static's initializer runs once even when several threads make the first call.
    static GameServer* server = [] {
        auto* s = new GameServer();  // never destroyed: used until the program ends
        GameServer::Behaviour b;
        b.echo = GameServer::Echo::Raw;
        s->SetBehaviour(b);
        s->Start();
        return s;
    }();
    return *server;
}

KNetHandle ConnectedKnetClient(int port) {
    KNet_Init();
    KNetHandle h = KNet_NewNetClient(1);
    KNet_ConnectTcp(h, "127.0.0.1", static_cast<uint16_t>(port));
    // Any nonzero state ends the wait, so callers still check for 1, as EchoPackets does.
    while (KNet_IsConnected(h) == 0)
        KNet_Process(h);
    return h;
}

int64_t EchoPackets(KNetHandle h, int32_t cmd, const std::vector<uint8_t>& payload, int count) {
    const auto size = static_cast<int32_t>(payload.size());
    for (int i = 0; i < count; ++i) {
        KNet_SendPacketBegin(h, cmd);
        KNet_PacketAddBinaryS(h, payload.data(), size, size);
        KNet_SendPacketEnd(h);
    }
    int64_t bytes = 0;
    // Each turn processes once and then drains all packets that are ready. The yield comes only
    // after a turn that brought none.
    for (int got = 0; got < count;) {
        if (KNet_IsConnected(h) != 1) return -1;
        KNet_Process(h);
        const int before = got;
        for (int32_t c = KNet_RecvPacket(h); c > 0; c = KNet_RecvPacket(h)) {
            int32_t n = 0;
            KNet_UnpackBinaryS(h, size, &n);
            bytes += n;
            ++got;
        }
        if (got == before) std::this_thread::yield();
    }
    return bytes;
}

int RawLoopbackClient(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t at = 0; at < size;) {
        // send may take only part of the data, so the loop continues from the new offset.
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE.
        const ssize_t n = ::send(fd, bytes + at, size - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

void Discard(int fd) {
    std::vector<uint8_t> buf(1 << 16);
    // recv gives 0 at an orderly end and -1 on an error; both stop the loop.
    while (::recv(fd, buf.data(), buf.size(), 0) > 0) {
    }
}

OneConnectionPeer::OneConnectionPeer(std::function<void(int fd)> serve) {
    const LoopbackListener listener = LoopbackListener::Open(0, "a loopback peer");
    // Set before the thread starts, because the thread reads it for accept4.
    m_listener = listener.fd;
    m_port = listener.port;
    ::fcntl(m_listener, F_SETFL, ::fcntl(m_listener, F_GETFL) & ~O_NONBLOCK);  // one blocking accept
    m_thread = std::thread([this, serve = std::move(serve)] {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        serve(fd);
        ::close(fd);
    });
}

OneConnectionPeer::~OneConnectionPeer() {
    // Joined before the listener closes, as the thread may still be in accept4 on it. The join
    // returns only once a client has connected or accept4 has failed.
    m_thread.join();
    ::close(m_listener);
}

}  // namespace testkit
