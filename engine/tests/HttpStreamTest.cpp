// HttpStream over loopback servers: bodies and heads, ranges, HTTP errors, redirects, faults within their
// time-outs, connect failures and aborts from another thread.
#include "engine/Errors.h"
#include "engine/http/HttpStream.h"
#include "engine/tests/HttpFixture.h"
#include "testkit/HttpServer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;
using engine::HttpStream;
using enginetest::HttpTest;
using enginetest::Pattern;
using enginetest::ReadAll;
using enginetest::Since;
using std::chrono::milliseconds;
using testkit::Framing;
using testkit::HttpServer;
using testkit::Reply;
using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------------------------------------------
// HttpStream

TEST_F(HttpTest, StreamReadsTheBodyWithItsHead) {
    const std::string body = Pattern(3u << 20);
    // The 3 MiB body goes out in pieces of 1 MiB, so the head is there before the whole body and
    // reading has to continue across gaps.
    server.Answer("/pkg", Reply{.body = body,
                                .headers = {{"Last-Modified", "Wed, 21 Oct 2015 07:28:00 GMT"}},
                                .dripBytes = 1u << 20,
                                .dripEvery = 1ms});
    server.Answer("/plain", Reply{.body = "abc"});
    HttpStream s(server.Url("/pkg"));
    s.Open();
    EXPECT_EQ(s.Status(), 200);
    EXPECT_EQ(s.ContentLength(), static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(s.LastModified(), "Wed, 21 Oct 2015 07:28:00 GMT");
    EXPECT_EQ(ReadAll(s), body);
    std::uint8_t b;
    EXPECT_EQ(s.Read(&b, 1), 0u) << "the end stays the end";

    HttpStream plain(server.Url("/plain"));
    plain.Open();
    // A missing header gives no value, which differs from an empty text.
    EXPECT_FALSE(plain.LastModified().has_value());
    EXPECT_EQ(ReadAll(plain), "abc");
}

TEST_F(HttpTest, StreamDeliversExactBytesWhateverTheBufferSize) {
    const std::string body = Pattern(6u << 20, 3);
    server.Answer("/big", Reply{.body = body});
    // The body is 6,291,456 bytes, a multiple of 4096 but 753 bytes more than a multiple of 999,
    // so the end can fall on a buffer's edge or inside it.
    for (std::size_t buffer : {std::size_t(1), std::size_t(999), std::size_t(4096), std::size_t(3u << 20)}) {
        SCOPED_TRACE(buffer);
        if (buffer == 1) {
            // One byte at a time over a small body; the large one would take long.
            server.Answer("/small", Reply{.body = body.substr(0, 70000)});
            HttpStream s(server.Url("/small"));
            s.Open();
            EXPECT_EQ(ReadAll(s, 1), body.substr(0, 70000));
            continue;
        }
        HttpStream s(server.Url("/big"));
        s.Open();
        EXPECT_EQ(ReadAll(s, buffer), body);
    }
}

TEST_F(HttpTest, StreamStartsAtTheRangeStartWhetherTheServerHonoursRangesOrNot) {
    const std::string body = Pattern(100000);
    server.Answer("/honoured", Reply{.body = body});
    server.Answer("/ignored", Reply{.body = body, .ranges = false});
    server.Answer("/ignored-chunked", Reply{.body = body, .framing = Framing::Chunked, .ranges = false});
    for (const char* path : {"/honoured", "/ignored", "/ignored-chunked"}) {
        SCOPED_TRACE(path);
        // The second argument is the offset of the first byte wanted. A server that ignores ranges
        // sends all 100,000 bytes with status 200, and the stream itself must drop the first
        // 60,000.
        HttpStream s(server.Url(path), 60000);
        s.Open();
        EXPECT_EQ(s.Status(), std::string(path) == "/honoured" ? 206 : 200);
        // The length counts from the range start, so it is 40,000 even for a full reply; a chunked
        // reply announces none and gives -1.
        EXPECT_EQ(s.ContentLength(), std::string(path) == "/ignored-chunked" ? -1 : 40000);
        EXPECT_EQ(ReadAll(s), body.substr(60000));
        EXPECT_EQ(server.Requests(path).back().Header("Range"), "bytes=60000-");
    }
    HttpStream beyond(server.Url("/honoured"), 200000);
    EXPECT_THROW(beyond.Open(), engine::IoError);
    HttpStream beyondIgnored(server.Url("/ignored"), 200000);
    EXPECT_THROW(beyondIgnored.Open(), engine::IoError);
    // Without a length Open cannot tell that the body ends before the offset, so the error appears
    // only while reading; the two streams above fail in Open.
    HttpStream beyondChunked(server.Url("/ignored-chunked"), 200000);
    beyondChunked.Open();
    EXPECT_THROW(ReadAll(beyondChunked), engine::IoError);
}

TEST_F(HttpTest, StreamStatusAtOrAbove400ThrowsWithTheReason) {
    server.Answer("/gone", Reply{.status = 404, .body = "gone"});
    server.Answer("/broken", Reply{.status = 500, .body = "broken"});
    for (const char* path : {"/gone", "/broken"}) {
        HttpStream s(server.Url(path) + "?token=secret");
        try {
            s.Open();
            ADD_FAILURE() << "no error for " << path;
        } catch (const engine::IoError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(path == std::string("/gone") ? "404 Not Found" : "500 Internal Server Error"),
                      std::string::npos)
                << what;
            EXPECT_EQ(what.find("secret"), std::string::npos) << "queries stay out of error texts";
        }
        // After a failed Open even a read of zero bytes throws, so the failure cannot be mistaken
        // for the end of the body.
        EXPECT_THROW(s.Read(nullptr, 0), engine::IoError);
    }
}

TEST_F(HttpTest, StreamFollowsRedirectsUpToTheLimit) {
    // Each address leads to the next, up to /r7. Starting at /r2 takes five redirects, which is
    // the limit; starting at /r1 takes six.
    for (int i = 1; i <= 6; ++i)
        server.Redirect("/r" + std::to_string(i), "/r" + std::to_string(i + 1));
    server.Answer("/r7", Reply{.body = "end"});
    HttpStream five(server.Url("/r2"));
    five.Open();
    EXPECT_EQ(ReadAll(five), "end");
    HttpStream six(server.Url("/r1"));
    EXPECT_THROW(six.Open(), engine::IoError);
}

struct StreamFault {
    const char* name;
    Reply reply;
    // Says whether the error must come from Open, before any body byte, or from a later Read.
    bool failsOnOpen;
    const char* error;  // nullptr: reads the whole body
    // Compared only once Open has succeeded; -1 means that the reply announces no length.
    std::int64_t length;
    // The bounds cover opening and reading together. The lower one sits a little under the
    // expected wait to allow for timer slack.
    milliseconds atLeast;
    milliseconds atMost;
};

std::vector<StreamFault> StreamFaults() {
    const std::string body = Pattern(200000);
    // The 10 s stalls are far longer than the 3 s upper bound, so those rows pass only if the
    // stall time-out ends them. Drip sends five pieces 50 ms apart, about 200 ms in all, and must
    // succeed because no single gap comes near 300 ms.
    return {
        {"StallBeforeHead", Reply{.body = body, .stallBeforeHead = 10s}, true, "stalled", 0, 250ms, 3000ms},
        {"StallMidBody", Reply{.body = body, .stallAt = 100000, .stallFor = 10s}, false, "stalled", 200000,
         250ms, 3000ms},
        {"Drip", Reply{.body = body, .dripBytes = 40000, .dripEvery = 50ms}, false, nullptr, 200000, 150ms,
         3000ms},
        {"Truncated", Reply{.body = body, .truncateAt = 100000}, false, "transfer closed", 200000, 0ms,
         3000ms},
        {"Chunked", Reply{.body = body, .framing = Framing::Chunked}, false, nullptr, -1, 0ms, 3000ms},
        {"CloseDelimited", Reply{.body = body, .framing = Framing::Close}, false, nullptr, -1, 0ms, 3000ms},
        {"Status503", Reply{.status = 503, .body = "busy"}, true, "503", 0, 0ms, 3000ms},
    };
}

// GoogleTest finds this by argument lookup and prints the name instead of the struct's raw bytes.
void PrintTo(const StreamFault& c, std::ostream* os) {
    *os << c.name;
}

class StreamFaultTest : public HttpTest, public ::testing::WithParamInterface<StreamFault> {};

TEST_P(StreamFaultTest, IsSeenAsTheRightOutcomeWithinItsTimeOut) {
    const StreamFault& c = GetParam();
    server.Answer("/f", c.reply);
    HttpStream s(server.Url("/f"));
    s.StallTimeout(300ms);
    auto start = Clock::now();
    std::string got;
    std::string error;
    try {
        s.Open();
        EXPECT_FALSE(c.failsOnOpen);
        EXPECT_EQ(s.ContentLength(), c.length);
        // Reads by hand instead of through ReadAll, whose result would be lost when Read throws;
        // here the bytes received before the error stay in got.
        std::vector<std::uint8_t> buf(4096);
        while (std::size_t n = s.Read(buf.data(), buf.size()))
            got.append(reinterpret_cast<char*>(buf.data()), n);
    } catch (const engine::IoError& e) {
        error = e.what();
    }
    milliseconds elapsed = Since(start);
    EXPECT_GE(elapsed, c.atLeast);
    EXPECT_LE(elapsed, c.atMost);
    if (c.error) {
        EXPECT_NE(error.find(c.error), std::string::npos) << "error: '" << error << "'";
        if (!c.failsOnOpen) {
            // A row that fails while reading must set stallAt or truncateAt, since the second is
            // dereferenced when the first is empty.
            std::size_t expected = c.reply.stallAt ? *c.reply.stallAt : *c.reply.truncateAt;
            EXPECT_EQ(got, c.reply.body.substr(0, expected))
                << "every byte that arrived is handed over first";
        }
    } else {
        EXPECT_EQ(error, "");
        EXPECT_EQ(got, c.reply.body);
    }
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Faults, StreamFaultTest, ::testing::ValuesIn(StreamFaults()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpTest, StreamConnectFailuresThrow) {
    HttpStream refused("http://127.0.0.1:" + std::to_string(HttpServer::RefusedPort()) + "/x");
    EXPECT_THROW(refused.Open(), engine::IoError);

    HttpStream unanswered("http://127.0.0.1:" + std::to_string(HttpServer::UnansweredPort()) + "/x");
    unanswered.ConnectTimeout(300ms);
    auto start = Clock::now();
    EXPECT_THROW(unanswered.Open(), engine::IoError);
    // The lower bound shows that the connect time-out ended the attempt and not an immediate
    // refusal.
    EXPECT_GE(Since(start), 250ms);
    EXPECT_LE(Since(start), 3000ms);

    HttpStream notHttp("ftp://127.0.0.1/x");
    EXPECT_THROW(notHttp.Open(), engine::IoError);
}

TEST_F(HttpTest, StreamAbortFromAnotherThreadEndsABlockedOpenOrRead) {
    server.Answer("/head", Reply{.body = "x", .stallBeforeHead = 10s});
    server.Answer("/body", Reply{.body = Pattern(10000), .stallAt = 5000, .stallFor = 10s});
    for (bool inRead : {false, true}) {
        SCOPED_TRACE(inRead ? "Read" : "Open");
        HttpStream s(server.Url(inRead ? "/body" : "/head"));
        // Longer than the server's 10 s stall, so neither time-out nor server can end the wait
        // within the 2 s allowed below; only Abort can.
        s.StallTimeout(20s);
        std::atomic<bool> blocked{false};
        std::string error;
        // Declared after the stream, the flag and the error text, so on any way out the thread is
        // joined before they are destroyed. The error text is not atomic and is read only after
        // the join.
        std::jthread worker([&] {
            try {
                s.Open();
                std::vector<std::uint8_t> buf(4096);
                while (s.Read(buf.data(), buf.size()))
                    blocked = true;
            } catch (const engine::IoError& e) {
                error = e.what();
            }
        });
        auto start = Clock::now();
        // In the Read case this waits for the first bytes, and the pause that follows lets the
        // worker use up the 5,000 sent bytes and block. Open gives no such signal, so there only
        // the pause applies.
        while (inRead && !blocked && Since(start) < 5s)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(50ms);
        auto aborted = Clock::now();
        s.Abort();
        worker.join();
        EXPECT_LT(Since(aborted), 2000ms);
        EXPECT_TRUE(s.IsAborted());
        EXPECT_NE(error.find("aborted"), std::string::npos) << error;
    }
}

}  // namespace
