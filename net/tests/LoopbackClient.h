#pragma once
// A blocking TCP client on loopback for the tests of the access gateway and its programs: bytes sent whole,
// read by count or to the end, an end of sending, a reset. Reads give up after 5 s.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "native/knet/GoalAddressPreamble.h"

namespace nettest {

class Client {
public:
    explicit Client(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval tv{5, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        EXPECT_EQ(::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    ~Client() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    void Send(std::string_view bytes) {
        ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    void Send(const knet::GoalAddressPreamble& goal) {
        const auto bytes = goal.Encode();
        Send(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    void EndSending() { ::shutdown(m_fd, SHUT_WR); }
    void Reset() {
        linger l{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(m_fd);
        m_fd = -1;
    }
    // `count` bytes, or fewer when the connection ends first.
    std::string Read(size_t count) {
        std::string out;
        char buf[4096];
        while (out.size() < count) {
            const ssize_t n = ::recv(m_fd, buf, std::min(sizeof buf, count - out.size()), 0);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }
    // Everything until the end; "reset" when the connection was reset, "time-out" when it stayed open.
    std::string ReadToEnd() {
        std::string out;
        char buf[4096];
        for (;;) {
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n == 0) return out;
            if (n < 0) return errno == EAGAIN ? "time-out" : "reset";
            out.append(buf, static_cast<size_t>(n));
        }
    }

private:
    int m_fd = -1;
};

}  // namespace nettest
