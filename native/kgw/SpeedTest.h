#pragma once
// kgw's speed test: which game server of a token answer answers fastest. Each server entry of the answer
// (every element of every "s" list whose "normal" list holds an address and three decimal numbers) is
// measured for a number of rounds: through its echo point (the "echo" list's address and port: 16 bytes
// written and read back per round over one connection) or, without one, by a TCP connect to the server's own
// address, closed at once. Runs on the worker; every wait ends early when `abort` becomes true.
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "engine/text/Json.h"

namespace kgw {

struct SpeedCandidate {
    std::string ip;
    std::string port;
    std::string udpPort;
    int32_t real = 0;
    std::string echoIp;  // "" when the entry has no echo point
    int echoPort = 0;
};

// The entries of a token answer worth measuring, in list order.
std::vector<SpeedCandidate> SpeedCandidates(const engine::Json& tokenAnswer);

// The median of the successful rounds in milliseconds, rounded up, at least 1; nullopt when no round
// succeeded (or the test was aborted).
std::optional<int> MeasureDelay(const SpeedCandidate& c, int rounds, int roundTimeoutMs,
                                const std::atomic<bool>& abort);

// The answer text for the fastest entry (the smallest delay, ties in list order), "{}" when none answered.
std::string SpeedAnswer(int32_t bsid, int32_t port, const std::vector<SpeedCandidate>& candidates,
                        const std::vector<std::optional<int>>& delays);

}  // namespace kgw
