/*
 * Serves loopback TCP connections with one thread that accepts and one more for each connection.
 * The accepting thread adds client threads to m_clients under m_lock, and m_stop tells them to
 * finish. The destructor relies on this to join them all.
 */
#include "testkit/EchoPoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace testkit {

EchoPoint::EchoPoint(std::chrono::milliseconds delay, bool silent, int port)
    : m_delay(delay), m_silent(silent) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof a;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, 64) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("echo point: cannot listen on 127.0.0.1:" + std::to_string(port));
    // With port 0 the system picks a free port, so the real one is read back through getsockname.
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

EchoPoint::~EchoPoint() {
    m_stop = true;
    ::shutdown(m_fd, SHUT_RDWR);
    ::close(m_fd);
    // Joined before the clients, so m_clients can no longer grow while it is walked.
    m_thread.join();
    std::lock_guard guard(m_lock);
    for (auto& t : m_clients)
        t.join();
}

void EchoPoint::Serve() {
    for (;;) {
        int c = ::accept(m_fd, nullptr, nullptr);
        if (c < 0) return;
        std::lock_guard guard(m_lock);
        m_clients.emplace_back([this, c] { Answer(c); });
    }
}

void EchoPoint::Answer(int c) {
    timeval tv{0, 100000};  // wake up now and then to see a stop
    ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[256];
    while (!m_stop) {
        // A silent point never reads, so it sleeps briefly between looks at m_stop.
        if (m_silent) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n == 0) break;
        // A receive timeout lands here, and the loop then looks at m_stop again.
        if (n < 0) continue;
        // The delay applies to each read of at most 256 bytes, so 600 bytes wait at least three
        // times.
        std::this_thread::sleep_for(m_delay);
        ::send(c, buf, static_cast<size_t>(n), MSG_NOSIGNAL);
    }
    ::close(c);
}

}  // namespace testkit
