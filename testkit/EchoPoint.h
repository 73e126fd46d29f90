#pragma once
// A loopback TCP echo point for tests and benchmarks: every connection's bytes come back unchanged after an
// added delay, or never (a point that accepts and does not answer). It listens on a free port, or on the one
// given (std::runtime_error when it cannot). Stops and joins its threads when destroyed.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace testkit {

class EchoPoint {
public:
    explicit EchoPoint(std::chrono::milliseconds delay = std::chrono::milliseconds(0), bool silent = false,
                       int port = 0);
    ~EchoPoint();
    EchoPoint(const EchoPoint&) = delete;
    EchoPoint& operator=(const EchoPoint&) = delete;

    int Port() const { return m_port; }

private:
    void Serve();
    void Answer(int fd);

    std::chrono::milliseconds m_delay;
    bool m_silent;
    std::atomic<bool> m_stop{false};
    int m_fd = -1;
    int m_port = 0;
    std::mutex m_lock;
    std::vector<std::thread> m_clients;
    std::thread m_thread;
};

}  // namespace testkit
