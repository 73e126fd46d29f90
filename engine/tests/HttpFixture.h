#pragma once
// What the tests of engine/http share: a loopback HTTP server per test, a frame loop that pumps requests and
// measures each pump, and small helpers for bodies, clocks and streams.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/Bytes.h"
#include "engine/http/Http.h"
#include "engine/http/HttpStream.h"
#include "engine/http/WebRequest.h"
#include "testkit/HttpServer.h"

namespace enginetest {

using HttpClock = std::chrono::steady_clock;

// A frame loop must never wait on the network; a pump slower than this would show up as a dropped frame.
inline constexpr std::chrono::milliseconds kFrameBudget{100};

inline std::string Str(const engine::Bytes& b) {
    return std::string(b.begin(), b.end());
}
inline engine::Bytes ToBytes(std::string_view s) {
    return engine::Bytes(s.begin(), s.end());
}

// n bytes of a fixed pseudo-random pattern.
inline std::string Pattern(std::size_t n, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

inline std::chrono::milliseconds Since(HttpClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(HttpClock::now() - t);
}

// The rest of the stream, read through a buffer of the given size.
inline std::string ReadAll(engine::HttpStream& s, std::size_t buffer = 4096) {
    std::string out;
    std::vector<std::uint8_t> buf(buffer);
    while (std::size_t n = s.Read(buf.data(), buf.size()))
        out.append(reinterpret_cast<char*>(buf.data()), n);
    return out;
}

struct Drive {
    bool done = false;
    std::chrono::milliseconds elapsed{0};
    std::chrono::milliseconds longestPump{0};
};

// Pumps like a frame loop with 1 ms frames until the request is done or `limit` passes.
inline Drive RunFrames(const engine::WebRequest& r,
                       std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    Drive d;
    auto start = HttpClock::now();
    for (;;) {
        auto t0 = HttpClock::now();
        engine::http::Pump();
        bool done = r.IsDone();
        d.longestPump = std::max(d.longestPump, Since(t0));
        if (done) break;
        if (Since(start) > limit) {
            d.elapsed = Since(start);
            return d;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    d.done = true;
    d.elapsed = Since(start);
    return d;
}

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override { server.Start(); }
    void TearDown() override { server.Stop(); }

    // A GET sent and pumped to its end, checked to have finished without blocking a frame.
    std::shared_ptr<engine::WebRequest> Fetch(std::string url, bool withinFrameBudget = true) {
        auto r = engine::WebRequest::Get(std::move(url));
        r->Send();
        Finish(*r, withinFrameBudget);
        return r;
    }
    void Finish(const engine::WebRequest& r, bool withinFrameBudget = true) {
        Drive d = RunFrames(r);
        EXPECT_TRUE(d.done) << r.Url() << " did not complete";
        if (withinFrameBudget) {
            EXPECT_LT(d.longestPump, kFrameBudget);
        }
    }

    testkit::HttpServer server;
};

}  // namespace enginetest
