#include "testkit/net/AccessGateway.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/device/Network.h"
#include "testkit/net/LoopbackListener.h"

namespace testkit {

std::optional<knet::GoalAddressPreamble> ParseGoal(std::string_view text) {
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::optional<std::array<uint8_t, 4>> address = engine::net::ParseIPv4(text.substr(0, colon));
    const std::string_view digits = text.substr(colon + 1);
    int port = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (!address || digits.empty() || digits[0] == '0' || ec != std::errc() ||
        end != digits.data() + digits.size() || port < 1 || port > 65535)
        return std::nullopt;
    return knet::GoalAddressPreamble{*address, port};
}

std::string GoalText(const knet::GoalAddressPreamble& goal) {
    const auto& a = goal.address;
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
           std::to_string(a[3]) + ":" + std::to_string(goal.port);
}

const char* EndName(AccessGateway::End end) {
    switch (end) {
        case AccessGateway::End::Open:
            return "open";
        case AccessGateway::End::Relayed:
            return "relayed";
        case AccessGateway::End::PreambleTimeout:
            return "preamble time-out";
        case AccessGateway::End::ShortPreamble:
            return "short preamble";
        case AccessGateway::End::NotAllowed:
            return "goal not allowed";
        case AccessGateway::End::GoalUnreachable:
            return "goal unreachable";
        case AccessGateway::End::Stopped:
            return "stopped";
    }
    return "";
}

namespace {

using Clock = AccessGateway::Clock;

int MillisLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

void NoDelay(int fd) {
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

void CloseWithReset(int fd) {
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

}  // namespace

struct AccessGateway::Impl {
    Options options;
    mutable std::mutex mutex;  // the records and the thread list
    std::vector<Record> records;
    std::vector<std::thread> threads;
    int listenFd = -1;
    int wakeFd = -1;  // written once at Stop and never read, so every poll on it wakes from then on
    std::atomic<bool> stop{false};
    std::thread acceptor;

    void Accept();
    void Serve(int client, size_t index);
    // Waits until `fd` has `events` or the deadline passes; false at the deadline or at a stop.
    bool Wait(int fd, short events, Clock::time_point deadline);
    int ConnectGoal(const knet::GoalAddressPreamble& goal, size_t index);
    void Relay(int client, int goal, size_t index);

    template <class Fn>
    void Edit(size_t index, Fn&& fn) {
        std::lock_guard lock(mutex);
        fn(records[index]);
    }
    void Finish(size_t index, End end, const char* by) {
        Edit(index, [&](Record& r) {
            if (r.end == End::Open) r.end = end;
            if (r.closedBy.empty()) r.closedBy = by;
        });
    }
};

AccessGateway::AccessGateway(Options options) : m_impl(std::make_unique<Impl>()) {
    m_impl->options = std::move(options);
}

AccessGateway::~AccessGateway() {
    Stop();
}

int AccessGateway::Start(int port) {
    Impl& s = *m_impl;
    if (s.acceptor.joinable()) return m_port;
    const LoopbackListener listener = LoopbackListener::Open(port, "the access gateway");
    s.listenFd = listener.fd;
    m_port = listener.port;
    s.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    s.stop = false;
    s.acceptor = std::thread([&s] { s.Accept(); });
    return m_port;
}

void AccessGateway::Stop() {
    Impl& s = *m_impl;
    if (!s.acceptor.joinable()) return;
    s.stop = true;
    uint64_t one = 1;
    (void)!::write(s.wakeFd, &one, sizeof one);
    s.acceptor.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(s.mutex);
        threads.swap(s.threads);
    }
    for (auto& t : threads)
        t.join();
    ::close(s.listenFd);
    ::close(s.wakeFd);
    s.listenFd = s.wakeFd = -1;
}

std::vector<AccessGateway::Record> AccessGateway::Records() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->records;
}

size_t AccessGateway::OpenCount() const {
    std::lock_guard lock(m_impl->mutex);
    return static_cast<size_t>(std::count_if(m_impl->records.begin(), m_impl->records.end(),
                                             [](const Record& r) { return r.end == End::Open; }));
}

void AccessGateway::Impl::Accept() {
    while (!stop) {
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {listenFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (stop) return;
        for (;;) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) break;
            NoDelay(fd);
            std::lock_guard lock(mutex);
            Record r;
            r.connection = records.size() + 1;
            r.accepted = Clock::now();
            records.push_back(std::move(r));
            threads.emplace_back([this, fd, index = records.size() - 1] { Serve(fd, index); });
        }
    }
}

bool AccessGateway::Impl::Wait(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {fd, events, 0}};
        const int n = ::poll(fds, 2, MillisLeft(deadline));
        if (stop) return false;
        if (n > 0 && fds[1].revents) return true;
        if (n == 0 || Clock::now() >= deadline) return false;
    }
}

void AccessGateway::Impl::Serve(int client, size_t index) {
    // The preamble: exactly 8 bytes, and not one more (what follows is the client's to relay).
    uint8_t preamble[knet::GoalAddressPreamble::kBytes];
    size_t got = 0;
    const Clock::time_point deadline = Clock::now() + options.preambleTimeout;
    const char* cut = nullptr;
    while (got < sizeof preamble) {
        if (!Wait(client, POLLIN, deadline)) {
            cut = "gateway";
            break;
        }
        const ssize_t n = ::recv(client, preamble + got, sizeof preamble - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        cut = n == 0 ? "client" : "client reset";
        break;
    }
    Edit(index, [&](Record& r) {
        r.preamble.assign(preamble, preamble + got);
        if (got == sizeof preamble) {
            r.preambleAt = Clock::now();
            r.goal = knet::GoalAddressPreamble::Decode(preamble);
        }
    });
    if (cut) {
        Finish(index,
               stop                               ? End::Stopped
               : std::strcmp(cut, "gateway") == 0 ? End::PreambleTimeout
                                                  : End::ShortPreamble,
               cut);
        ::close(client);
        return;
    }

    const knet::GoalAddressPreamble goal = knet::GoalAddressPreamble::Decode(preamble);
    const bool allowed = goal.port >= 1 && goal.port <= 65535 &&
                         std::find(options.allow.begin(), options.allow.end(), goal) != options.allow.end();
    if (!allowed) {
        Finish(index, End::NotAllowed, "gateway");
        ::close(client);
        return;
    }
    const int server = ConnectGoal(goal, index);
    if (server < 0) {
        ::close(client);
        return;
    }
    Relay(client, server, index);
}

int AccessGateway::Impl::ConnectGoal(const knet::GoalAddressPreamble& goal, size_t index) {
    if (options.connectDelay.count() > 0) {
        // Only the stop ends the wait early (the eventfd is the one thing polled).
        pollfd wake{wakeFd, POLLIN, 0};
        ::poll(&wake, 1, static_cast<int>(options.connectDelay.count()));
    }
    if (stop) {
        Finish(index, End::Stopped, "gateway");
        return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    std::memcpy(&a.sin_addr.s_addr, goal.address.data(), 4);
    a.sin_port = htons(static_cast<uint16_t>(goal.port));
    bool made = fd >= 0;
    if (made && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        made = errno == EINPROGRESS && Wait(fd, POLLOUT, Clock::now() + options.connectTimeout);
        int error = 0;
        socklen_t len = sizeof error;
        if (made) made = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
    }
    if (!made) {
        if (fd >= 0) ::close(fd);
        Finish(index, stop ? End::Stopped : End::GoalUnreachable, "gateway");
        return -1;
    }
    NoDelay(fd);
    return fd;
}

namespace {

// One direction of the relay: what was read from `from` and is still to be written to `to`.
struct Pipe {
    int from;
    int to;
    const char* fromName;  // "client" or "goal"
    uint8_t buf[65536];
    size_t at = 0;
    size_t len = 0;
    bool ended = false;   // `from` sent its end
    bool passed = false;  // ... and it was passed on (shutdown for writing on `to`)
};

}  // namespace

void AccessGateway::Impl::Relay(int client, int goal, size_t index) {
    auto up = std::make_unique<Pipe>(Pipe{client, goal, "client"});
    auto down = std::make_unique<Pipe>(Pipe{goal, client, "goal"});
    Pipe* pipes[2] = {up.get(), down.get()};
    const char* resetBy = nullptr;  // the side that was reset (its peer gets a reset too)

    while (!stop && !resetBy && !(up->passed && down->passed)) {
        // fds: the wake, the client, the goal; a side is read while its pipe is empty and open, and written
        // while the other pipe holds bytes.
        short events[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            Pipe& p = *pipes[i];
            if (!p.ended && p.len == 0) events[i] |= POLLIN;
            if (p.len > 0) events[1 - i] |= POLLOUT;
        }
        // A side with nothing to do is left out, or its hang-up would wake the loop over and over.
        pollfd fds[3] = {{wakeFd, POLLIN, 0},
                         {events[0] ? client : -1, events[0], 0},
                         {events[1] ? goal : -1, events[1], 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2 && !resetBy; ++i) {
            Pipe& p = *pipes[i];
            const short got = fds[1 + i].revents;
            if (!p.ended && p.len == 0 && (got & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(p.from, p.buf, sizeof p.buf, 0);
                if (n > 0) {
                    p.at = 0;
                    p.len = static_cast<size_t>(n);
                } else if (n == 0) {
                    p.ended = true;
                    Edit(index, [&](Record& r) {
                        if (r.closedBy.empty()) r.closedBy = p.fromName;
                    });
                } else if (errno != EAGAIN && errno != EINTR) {
                    resetBy = p.fromName;
                }
            } else if (got & POLLERR) {
                resetBy = p.fromName;  // seen while it was only written to
            }
        }
        for (int i = 0; i < 2 && !resetBy; ++i) {
            Pipe& p = *pipes[i];
            while (p.len > 0) {
                const ssize_t n = ::send(p.to, p.buf + p.at, p.len, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    if (errno != EAGAIN) resetBy = pipes[1 - i]->fromName;
                    break;
                }
                p.at += static_cast<size_t>(n);
                p.len -= static_cast<size_t>(n);
                Edit(index, [&](Record& r) {
                    (i == 0 ? r.clientToGoal : r.goalToClient) += static_cast<uint64_t>(n);
                });
            }
            if (p.ended && p.len == 0 && !p.passed) {
                ::shutdown(p.to, SHUT_WR);
                p.passed = true;
            }
        }
    }

    if (resetBy) {
        Edit(index, [&](Record& r) {
            if (r.closedBy.empty()) r.closedBy = std::string(resetBy) + " reset";
            r.end = End::Relayed;
        });
        CloseWithReset(client);
        CloseWithReset(goal);
        return;
    }
    Finish(index, stop && !(up->passed && down->passed) ? End::Stopped : End::Relayed, "gateway");
    ::close(client);
    ::close(goal);
}

}  // namespace testkit
