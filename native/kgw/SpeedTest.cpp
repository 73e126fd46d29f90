/*
 * Picks the measurable servers out of a token answer, times them over TCP and builds the answer
 * text for the quickest. SpeedCandidates makes the list, MeasureDelay gives one delay or none per
 * entry, and SpeedAnswer matches the two lists by index, so their order must agree. The sockets
 * are non-blocking and their waits go through WaitFor, which ends at the given deadline or within
 * about 50 ms of an abort.
 */
#include "native/kgw/SpeedTest.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>

namespace kgw {
namespace {

using Clock = std::chrono::steady_clock;

// The answer carries its numbers as texts, so a plain JSON number such as 7201 is refused. The
// whole text must be one number within the limits: for 1 to 65535, "0", "70000" and "80x" all
// fail.
std::optional<int> Decimal(const engine::Json& j, int min, int max) {
    if (!j.is_string()) return std::nullopt;
    const auto& s = j.get_ref<const std::string&>();
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || v < min || v > max)
        return std::nullopt;
    return v;
}

// Waits for `events` on fd until the deadline, in short slices so that an abort is seen promptly.
bool WaitFor(int fd, short events, Clock::time_point deadline, const std::atomic<bool>& abort) {
    for (;;) {
        if (abort.load()) return false;
        // Worked out anew on each pass, so slices and interrupted polls do not stretch the
        // deadline: with 120 ms left the waits are about 50, 50 and 20 ms. Less than a whole
        // millisecond counts as passed.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 50)));
        // Errors and hang-ups count as ready too; the caller's next socket call then finds the
        // cause.
        if (r > 0) return (p.revents & (events | POLLERR | POLLHUP)) != 0;
        if (r < 0 && errno != EINTR) return false;
    }
}

// A connected non-blocking TCP socket to a numeric address, or -1.
int Connect(const std::string& ip, int port, Clock::time_point deadline, const std::atomic<bool>& abort) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    // Numeric addresses only: a host name gives -1 instead of a name lookup that would ignore the
    // deadline and the abort flag.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (::getaddrinfo(ip.c_str(), service.c_str(), &hints, &found) != 0 || !found) return -1;
    int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int ok = -1;
    if (fd >= 0) {
        int r = ::connect(fd, found->ai_addr, found->ai_addrlen);
        if (r == 0) {
            ok = 0;
        } else if (errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline, abort)) {
            // Being writable only means that the attempt has ended. SO_ERROR tells how; without it
            // a refused connection would pass as an answer.
            int err = 0;
            socklen_t len = sizeof err;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) ok = 0;
        }
    }
    ::freeaddrinfo(found);
    // On failure the socket is closed here; on success it belongs to the caller.
    if (ok != 0 && fd >= 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One echo round on an open connection: 16 bytes out, the same 16 back.
bool EchoRound(int fd, int round, Clock::time_point deadline, const std::atomic<bool>& abort) {
    char out[16];
    // The letters shift by one each round (round 0 sends a to p, round 1 b to q), so bytes of the
    // round before would not match.
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<char>('a' + (round + i) % 26);
    size_t sent = 0;
    while (sent < sizeof out) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return instead of a SIGPIPE, which by default ends the process.
        ssize_t n = ::send(fd, out + sent, sizeof out - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFor(fd, POLLOUT, deadline, abort)) return false;
        } else {
            return false;
        }
    }
    char in[16];
    size_t got = 0;
    while (got < sizeof in) {
        if (!WaitFor(fd, POLLIN, deadline, abort)) return false;
        // 0 means that the other side has closed, which fails the round; EAGAIN and EINTR go back
        // to waiting.
        ssize_t n = ::recv(fd, in + got, sizeof in - got, 0);
        if (n > 0)
            got += static_cast<size_t>(n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            return false;
    }
    return std::memcmp(in, out, sizeof in) == 0;
}

}  // namespace

std::vector<SpeedCandidate> SpeedCandidates(const engine::Json& answer) {
    std::vector<SpeedCandidate> out;
    if (!answer.is_object()) return out;
    auto servers = answer.find("servers");
    if (servers == answer.end() || !servers->is_array()) return out;
    for (const auto& server : *servers) {
        if (!server.is_object()) continue;
        auto s = server.find("s");
        if (s == server.end() || !s->is_array()) continue;
        for (const auto& entry : *s) {
            if (!entry.is_object()) continue;
            auto normal = entry.find("normal");
            // An unusable entry is skipped without spoiling the rest of the list; elements after
            // the fourth are ignored.
            if (normal == entry.end() || !normal->is_array() || normal->size() < 4) continue;
            const auto& n = *normal;
            if (!n[0].is_string() || n[0].get_ref<const std::string&>().empty()) continue;
            auto port = Decimal(n[1], 1, 65535);
            auto udp = Decimal(n[2], 0, 65535);
            auto real = Decimal(n[3], INT32_MIN, INT32_MAX);
            if (!port || !udp || !real) continue;
            // The port texts are kept as received because SpeedAnswer writes them back unchanged.
            SpeedCandidate c{
                n[0].get<std::string>(), n[1].get<std::string>(), n[2].get<std::string>(), *real, "", 0};
            auto echo = entry.find("echo");
            // A bad echo list does not drop the entry: echoIp stays empty and the server is
            // measured by a connect.
            if (echo != entry.end() && echo->is_array() && echo->size() >= 2 && (*echo)[0].is_string()) {
                if (auto echoPort = Decimal((*echo)[1], 1, 65535)) {
                    c.echoIp = (*echo)[0].get<std::string>();
                    c.echoPort = *echoPort;
                }
            }
            out.push_back(std::move(c));
        }
    }
    return out;
}

std::optional<int> MeasureDelay(const SpeedCandidate& c, int rounds, int roundTimeoutMs,
                                const std::atomic<bool>& abort) {
    std::vector<double> ms;
    int echoFd = -1;
    for (int round = 0; round < rounds && !abort.load(); ++round) {
        auto start = Clock::now();
        auto deadline = start + std::chrono::milliseconds(roundTimeoutMs);
        bool ok = false;
        if (!c.echoIp.empty()) {
            // One connection for the rounds; a failed round drops it and the next round opens a new one.
            if (echoFd < 0) {
                echoFd = Connect(c.echoIp, c.echoPort, deadline, abort);
                // The clock restarts after the connect, so the first echo round is timed like the
                // later ones. The deadline moves with it, and such a round can last up to two
                // time-outs.
                start = Clock::now();
                deadline = start + std::chrono::milliseconds(roundTimeoutMs);
            }
            ok = echoFd >= 0 && EchoRound(echoFd, round, deadline, abort);
            if (!ok && echoFd >= 0) {
                ::close(echoFd);
                echoFd = -1;
            }
        } else {
            int port = 0;
            std::from_chars(c.port.data(), c.port.data() + c.port.size(), port);
            // Here the connect itself is the sample, so `start` stays where it was set before it.
            int fd = Connect(c.ip, port, deadline, abort);
            ok = fd >= 0;
            if (ok) ::close(fd);
        }
        // Failed rounds are left out, not counted as slow: one success in ten rounds still gives a
        // delay.
        if (ok) ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (echoFd >= 0) ::close(echoFd);
    if (ms.empty() || abort.load()) return std::nullopt;
    std::sort(ms.begin(), ms.end());
    size_t mid = ms.size() / 2;
    // Rounds of 5.2, 9.0 and 30.0 ms give 9, so one slow round does not decide. Two rounds of 5.2
    // and 6.1 ms give 5.65, rounded up to 6.
    double median = ms.size() % 2 ? ms[mid] : (ms[mid - 1] + ms[mid]) / 2;
    return std::max(1, static_cast<int>(std::ceil(median)));
}

std::string SpeedAnswer(int32_t bsid, int32_t port, const std::vector<SpeedCandidate>& candidates,
                        const std::vector<std::optional<int>>& delays) {
    // Holds the index of the best so far. Delays of 12, none, 9 and 9 pick index 2, since a tie
    // does not replace it.
    std::optional<size_t> best;
    for (size_t i = 0; i < candidates.size() && i < delays.size(); ++i)
        if (delays[i] && (!best || *delays[i] < *delays[*best])) best = i;
    if (!best) return "{}";
    const SpeedCandidate& c = candidates[*best];
    engine::Json out = engine::Json::object();
    out["bsid"] = bsid;
    out["ip"] = "";
    out["keep_params"] = "";
    out["op"] = "";
    out["port"] = port;
    out["s"] = engine::Json::array({c.ip + "," + c.port + "," + c.udpPort, std::to_string(*delays[*best])});
    out["s_type"] = c.real;
    out["token"] = "";
    return out.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
}

}  // namespace kgw
