// WebRequest over loopback servers: main paths, forms and bodies, faults, redirects, disk addresses and
// downloads, abort and destruction (the stream's own cases are in HttpStreamTest.cpp).
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/http/Http.h"
#include "engine/http/HttpStream.h"
#include "engine/http/WebForm.h"
#include "engine/http/WebRequest.h"
#include "engine/tests/HttpFixture.h"
#include "testkit/HttpServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using engine::Bytes;
using engine::HttpStream;
using engine::WebForm;
using engine::WebRequest;
using enginetest::Drive;
using enginetest::HttpTest;
using enginetest::kFrameBudget;
using enginetest::Pattern;
using enginetest::ReadAll;
using enginetest::RunFrames;
using enginetest::Since;
using enginetest::Str;
using enginetest::ToBytes;
using std::chrono::milliseconds;
using testkit::Framing;
using testkit::HttpServer;
using testkit::Reply;
using Clock = std::chrono::steady_clock;
namespace http = engine::http;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------------------------
// WebRequest: main paths

TEST_F(HttpTest, GetDeliversBodyStatusAndSendsHeadersAndQuery) {
    server.Answer("/hello", Reply{.body = "hello \xE2\x82\xAC", .contentType = "text/plain"});
    auto r = WebRequest::Get(server.Url("/hello?a=1&b=x%20y"));
    r->SetHeader("X-Token", "abc");
    r->SetHeader("x-token", "def");  // same header, replaced
    r->SetHeader("Accept", "text/plain");
    int calls = 0;
    // The callback runs inside the pump that finishes the request. IsDone() pumps as well, so
    // asking it from in here has to answer true without raising the completion a second time.
    r->OnComplete([&](WebRequest& done) {
        ++calls;
        EXPECT_EQ(&done, r.get());
        EXPECT_TRUE(done.IsDone());
    });
    r->Send();
    // IsDone() is evaluated first and may itself advance the request. Done with no callback yet is
    // the one combination that must not be seen.
    EXPECT_FALSE(r->IsDone() && calls == 0) << "completion must be raised inside the pump that finishes it";
    Finish(*r);
    // One more pump after the end shows that the completion is not raised again.
    http::Pump();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r->ResponseCode(), 200);
    EXPECT_FALSE(r->IsNetworkError());
    EXPECT_FALSE(r->IsHttpError());
    EXPECT_EQ(r->Error(), "");
    EXPECT_EQ(Str(r->Body()), "hello \xE2\x82\xAC");
    EXPECT_EQ(r->Text(), "hello \xE2\x82\xAC");
    EXPECT_FLOAT_EQ(r->DownloadProgress(), 1.0f);
    // Bytes, not characters: six for "hello " and three for the euro sign.
    EXPECT_EQ(r->DownloadedBytes(), 9u);

    auto seen = server.Requests("/hello");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].query, "a=1&b=x%20y");
    EXPECT_EQ(seen[0].Header("X-Token"), "def");
    EXPECT_EQ(seen[0].Header("Accept"), "text/plain");
    EXPECT_FALSE(seen[0].Header("Expect"));
}

// Bytes the wire cannot carry go out percent-encoded, and only those: the query's own "&", "=" and "%"
// escapes stay as given.
TEST_F(HttpTest, AddressBytesTheWireCannotCarryArePercentEncodedAlone) {
    // The server matches on the decoded path, so the answer is registered with a plain space
    // although the request sends it escaped.
    server.Answer("/a b", Reply{.body = "ok"});
    auto r = WebRequest::Get(server.Url("/a b?os=Pixel 7&lang=\xC3\xA9&tab=\t&del=\x7F&x=a%20b&k=v=w"));
    r->Send();
    Finish(*r);
    EXPECT_FALSE(r->IsNetworkError()) << r->Error();
    EXPECT_EQ(r->ResponseCode(), 200);
    auto seen = server.Requests("/a b");
    ASSERT_EQ(seen.size(), 1u);
    // A letter of two bytes becomes two escapes, %C3%A9. The %20 that was given stays as it is and
    // does not turn into %2520.
    EXPECT_EQ(seen[0].query, "os=Pixel%207&lang=%C3%A9&tab=%09&del=%7F&x=a%20b&k=v=w");
}

TEST_F(HttpTest, StatusAtOrAbove400IsAnHttpErrorWithItsBody) {
    struct Case {
        int status;
        bool httpError;
    };
    // 399 and 400 stand on the two sides of the limit.
    const Case cases[] = {{200, false}, {204, false}, {302, false} /* no Location: final */,
                          {399, false}, {400, true},  {404, true},
                          {500, true},  {503, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        std::string path = "/s" + std::to_string(c.status);
        // A 204 reply carries no body, so that case is served and expected empty.
        server.Answer(path, Reply{.status = c.status, .body = c.status == 204 ? "" : "page"});
        auto r = Fetch(server.Url(path));
        // A status of whatever value means that the exchange itself worked, so even a 503 is not a
        // network error.
        EXPECT_FALSE(r->IsNetworkError()) << r->Error();
        EXPECT_EQ(r->IsHttpError(), c.httpError);
        EXPECT_EQ(r->ResponseCode(), c.status);
        EXPECT_EQ(Str(r->Body()), c.status == 204 ? "" : "page");
        if (c.httpError) {
            EXPECT_NE(r->Error().find(std::to_string(c.status)), std::string::npos) << r->Error();
        } else {
            EXPECT_EQ(r->Error(), "");
        }
    }
}

TEST_F(HttpTest, ManyRequestsInFlightAllCompleteWithTheirOwnBodies) {
    std::vector<std::shared_ptr<WebRequest>> requests;
    // Delays of 0 to 60 ms repeat after seven requests, so replies come back out of order. Length
    // and pattern depend on the index, number 59 for example gets 1000 + 59 * 37 = 3183 bytes, so
    // a body handed to the wrong request would show.
    for (int i = 0; i < 60; ++i) {
        std::string path = "/n" + std::to_string(i);
        server.Answer(path,
                      Reply{.body = Pattern(1000 + i * 37, i), .stallBeforeHead = milliseconds(i % 7 * 10)});
        requests.push_back(WebRequest::Get(server.Url(path)));
        requests.back()->Send();
    }
    // No pump has been called here yet: a request counts as in flight from Send() on.
    EXPECT_EQ(http::InFlight(), 60u);
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        Finish(*requests[i]);
        EXPECT_EQ(Str(requests[i]->Body()), Pattern(1000 + i * 37, i));
    }
    EXPECT_EQ(http::InFlight(), 0u);
}

TEST_F(HttpTest, BusyPollOfIsDoneProgressesWithoutFrames) {
    // Four pieces of 50000 bytes, 20 ms apart, so the reply takes several polls to complete.
    server.Answer("/poll", Reply{.body = Pattern(200000), .dripBytes = 50000, .dripEvery = 20ms});
    auto r = WebRequest::Get(server.Url("/poll"));
    r->Send();
    auto start = Clock::now();
    // Nothing here calls Pump(). IsDone() has to move the transfer itself, or the loop runs into
    // its 5 second limit and the check after it fails.
    while (!r->IsDone() && Since(start) < 5s) {
    }
    ASSERT_TRUE(r->IsDone());
    EXPECT_EQ(Str(r->Body()), Pattern(200000));
}

TEST_F(HttpTest, ProgressRisesWhileTheBodyArrives) {
    // Ten pieces 30 ms apart spread the body over about 300 ms, so polling every 2 ms meets values
    // between 0 and 1.
    server.Answer("/slow", Reply{.body = Pattern(1000), .dripBytes = 100, .dripEvery = 30ms});
    auto r = WebRequest::Get(server.Url("/slow"));
    r->Send();
    EXPECT_FLOAT_EQ(r->DownloadProgress(), 0.0f);
    float seen = 0;
    auto start = Clock::now();
    while (!r->IsDone() && Since(start) < 5s) {
        float p = r->DownloadProgress();
        EXPECT_GE(p, seen);
        seen = p;
        std::this_thread::sleep_for(2ms);
    }
    // This is the last value read before the end: above 0 since data had arrived, below 1 since
    // the request was not finished.
    EXPECT_GT(seen, 0.0f);
    EXPECT_LT(seen, 1.0f);
    EXPECT_FLOAT_EQ(r->DownloadProgress(), 1.0f);
}

TEST_F(HttpTest, CompletionCallbackThatThrowsIsLoggedAndOthersStillRun) {
    server.Answer("/a", Reply{.body = "a"});
    engine::log::Capture capture;
    auto a = WebRequest::Get(server.Url("/a"));
    auto b = WebRequest::Get(server.Url("/a"));
    bool bCalled = false;
    // The exception leaves the callback inside a pump. It has to be caught there and logged, or it
    // would come out of Finish() and end the test before b is checked.
    a->OnComplete([](WebRequest&) { throw engine::FormatError("bad reply"); });
    b->OnComplete([&](WebRequest&) { bCalled = true; });
    a->Send();
    b->Send();
    Finish(*a);
    Finish(*b);
    EXPECT_TRUE(bCalled);
    EXPECT_TRUE(capture.Contains("bad reply"));
}

TEST_F(HttpTest, OptionsAreFixedOnceSentAndBadHeadersAreRefused) {
    // No answer is registered for this path, so the server replies 404. The last check uses that
    // to show that the refused calls did not spoil the request.
    auto r = WebRequest::Get(server.Url("/x"));
    // A line break in a value would end the header line and start another one, so the value is
    // refused. A name with a space is refused as well.
    EXPECT_THROW(r->SetHeader("X-Evil", "a\r\nInjected: 1"), engine::ArgumentError);
    EXPECT_THROW(r->SetHeader("Bad Name", "v"), engine::ArgumentError);
    EXPECT_THROW(r->Timeout(-1), engine::ArgumentError);
    // Zero is no valid stall limit, while Timeout(0) is accepted and sets no total limit, as the
    // fault cases further down use it.
    EXPECT_THROW(r->StallTimeout(0ms), engine::ArgumentError);
    r->Send();
    // From Send() on the options are fixed. Late calls throw InvalidOperation and not
    // ArgumentError, since it is the moment that is wrong and not the values.
    EXPECT_THROW(r->Send(), engine::InvalidOperation);
    EXPECT_THROW(r->SetHeader("A", "b"), engine::InvalidOperation);
    EXPECT_THROW(r->Timeout(3), engine::InvalidOperation);
    Finish(*r);
    EXPECT_EQ(r->ResponseCode(), 404);
}

// ---------------------------------------------------------------------------------------------------------------
// Forms and bodies

TEST_F(HttpTest, UrlEncodedFormArrivesWithFieldsInOrder) {
    server.Answer("/form", Reply{.body = "ok"});
    WebForm form;
    form.AddField("zeta", "last letter");
    form.AddField("alpha", "a&b=c+d%");
    form.AddField("name", "\xE5\x90\x8D\xE5\x89\x8D");
    form.AddField("empty", "");
    EXPECT_FALSE(form.IsMultipart());
    EXPECT_EQ(form.ContentType(), "application/x-www-form-urlencoded");
    // A space becomes +, so a real + has to become %2B. &, = and % are escaped because they would
    // split or garble the pairs. An empty value keeps its name and the = sign.
    EXPECT_EQ(Str(form.Body()), "zeta=last+letter&alpha=a%26b%3Dc%2Bd%25&name=%E5%90%8D%E5%89%8D&empty=");

    auto r = WebRequest::Post(server.Url("/form"), form);
    r->Send();
    Finish(*r);
    auto seen = server.Requests("/form");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    testkit::HeaderList expected = {
        {"zeta", "last letter"}, {"alpha", "a&b=c+d%"}, {"name", "\xE5\x90\x8D\xE5\x89\x8D"}, {"empty", ""}};
    // The server decodes the pairs again, so the round trip must give back the original text in
    // the order of the AddField calls.
    EXPECT_EQ(seen[0].fields, expected);
}

TEST_F(HttpTest, MultipartFormArrivesWithItsPartsInOrder) {
    server.Answer("/upload", Reply{.body = "ok"});
    // The length is given because the data starts with a NUL, where a C string would end. The 12
    // bytes are the 11 written ones and the literal's own closing NUL.
    std::string binary("\0\r\n--\xFF\x01 log", 12);
    WebForm form;
    // No type is given here, and the part arrives as application/octet-stream; the picture below
    // names its own. The file name is sent as given, folders included.
    form.AddBinary("files", ToBytes(binary), "/data/logs/log-1.xlog");
    form.AddField("code", "42");
    form.AddField("passport", "p 1");
    form.AddBinary("shot", ToBytes("PNG"), "s.png", "image/png");
    form.AddField("uid", "");
    EXPECT_TRUE(form.IsMultipart());
    // rfind with position 0 returns 0 just when the text starts with the prefix. The boundary
    // itself is not compared.
    EXPECT_EQ(form.ContentType().rfind("multipart/form-data; boundary=", 0), 0u);

    auto r = WebRequest::Post(server.Url("/upload"), form);
    r->Send();
    Finish(*r);
    EXPECT_EQ(r->ResponseCode(), 200);
    auto seen = server.Requests("/upload");
    ASSERT_EQ(seen.size(), 1u);
    const auto& parts = seen[0].parts;
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[0].name, "files");
    EXPECT_EQ(parts[0].fileName, "/data/logs/log-1.xlog");
    EXPECT_EQ(parts[0].contentType, "application/octet-stream");
    EXPECT_EQ(parts[0].data, binary);
    EXPECT_EQ(parts[1].name, "code");
    EXPECT_EQ(parts[1].data, "42");
    EXPECT_EQ(parts[2].name, "passport");
    EXPECT_EQ(parts[2].data, "p 1");
    EXPECT_EQ(parts[3].name, "shot");
    EXPECT_EQ(parts[3].contentType, "image/png");
    EXPECT_EQ(parts[3].data, "PNG");
    EXPECT_EQ(parts[4].name, "uid");
    EXPECT_EQ(parts[4].data, "");
    // The server's field list holds the plain fields; the two file parts are absent from it.
    testkit::HeaderList fields = {{"code", "42"}, {"passport", "p 1"}, {"uid", ""}};
    EXPECT_EQ(seen[0].fields, fields);
}

TEST_F(HttpTest, MultipartBoundaryNeverOccursInsideAPart) {
    server.Answer("/upload", Reply{.body = "ok"});
    WebForm form;
    form.AddField("a", "x");
    // The boundary can be read while the form is still being filled. Here it serves to build a
    // file that contains a whole fake part behind the current delimiter.
    std::string type = form.ContentType();
    std::string boundary = type.substr(type.find('=') + 1);
    std::string hostile =
        "before\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"fake\"\r\n\r\nx";
    // Adding the file has to pick another boundary. With the old one the server would cut the file
    // at the fake delimiter and see three parts instead of two.
    form.AddBinary("f", ToBytes(hostile), "f.bin");
    EXPECT_NE(form.ContentType(), type) << "a part holding the boundary must change it";

    auto r = WebRequest::Post(server.Url("/upload"), form);
    r->Send();
    Finish(*r);
    auto seen = server.Requests("/upload");
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].parts.size(), 2u);
    EXPECT_EQ(seen[0].parts[1].data, hostile);
}

TEST_F(HttpTest, RawBodyAndOtherVerbsArriveAsSent) {
    server.Answer("/api", Reply{.body = "done"});
    std::string json = "{\"name\":\"\xC3\xA9t\xC3\xA9\",\"n\":1}";
    auto post = WebRequest::PostRaw(server.Url("/api"), ToBytes(json), "application/json");
    // A request is finished before the next one is sent, so the server's list has the order of
    // these calls and can be read by index.
    post->Send();
    Finish(*post);
    auto put = WebRequest::Create("PUT", server.Url("/api"), ToBytes("raw"), "");
    put->Send();
    Finish(*put);
    // The type argument is left out here, and the header set by hand has to arrive.
    auto typedByHeader = WebRequest::Create("PATCH", server.Url("/api"), ToBytes("{}"));
    typedByHeader->SetHeader("Content-Type", "application/merge-patch+json");
    typedByHeader->Send();
    Finish(*typedByHeader);
    auto del = WebRequest::Create("DELETE", server.Url("/api"));
    del->Send();
    Finish(*del);
    auto head = WebRequest::Create("HEAD", server.Url("/api"));
    head->Send();
    Finish(*head);
    EXPECT_EQ(head->ResponseCode(), 200);
    // The server's answer has a body, but a reply to HEAD carries none, so status 200 comes with
    // nothing to read.
    EXPECT_TRUE(head->Body().empty());

    auto seen = server.Requests("/api");
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, json);
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(seen[1].method, "PUT");
    EXPECT_EQ(seen[1].body, "raw");
    EXPECT_FALSE(seen[1].Header("Content-Type")) << "no type given, none invented";
    EXPECT_EQ(seen[2].method, "PATCH");
    EXPECT_EQ(seen[2].body, "{}");
    EXPECT_EQ(seen[2].Header("Content-Type"), "application/merge-patch+json");
    EXPECT_EQ(seen[3].method, "DELETE");
    EXPECT_EQ(seen[3].body, "");
    EXPECT_EQ(seen[4].method, "HEAD");
}

// ---------------------------------------------------------------------------------------------------------------
// Faults, as seen by WebRequest

struct RequestFault {
    const char* name;
    Reply reply;
    const char* error;  // fragment of the network error; nullptr: completes with the reply's body
    // Bounds for the elapsed time. Where a time-out is tested, the lower bound lies a little under
    // it, 250 ms for 300 ms or 900 ms for a second, so a small timer error does not fail the case.
    milliseconds atLeast;
    milliseconds atMost;
    // Longest pause in the data before the request gives up.
    milliseconds stall = 300ms;
    // Limit for the whole request in seconds; 0 sets none.
    int timeout = 0;
};

// The stall limit measures a gap in the data, the total limit the whole request. 1000 bytes in
// pieces of 100 every 40 ms take about 400 ms, more than the stall limit of 300 ms, but no gap
// reaches it, so that request succeeds. Pieces of 10 every 50 ms would need about 5 seconds and
// hit the total limit of 1 second. A silent server is also ended by the total limit when the stall
// limit is 5 seconds.
std::vector<RequestFault> RequestFaults() {
    const std::string body = Pattern(1000);
    return {
        {"StallBeforeHead", Reply{.body = body, .stallBeforeHead = 10s}, "stalled", 250ms, 3000ms},
        {"StallMidBody", Reply{.body = body, .stallAt = 400, .stallFor = 10s}, "stalled", 250ms, 3000ms},
        {"DripFasterThanTheStallLimit", Reply{.body = body, .dripBytes = 100, .dripEvery = 40ms}, nullptr,
         300ms, 3000ms},
        {"DripBeyondTheTotalTimeOut", Reply{.body = body, .dripBytes = 10, .dripEvery = 50ms}, "timed out",
         900ms, 3000ms, 300ms, 1},
        {"StallWithinTheTotalTimeOut", Reply{.body = body, .stallBeforeHead = 10s}, "timed out", 900ms,
         3000ms, 5000ms, 1},
        {"Truncated", Reply{.body = body, .truncateAt = 400}, "transfer closed", 0ms, 3000ms},
        {"ClosedUnanswered", Reply{.body = body, .closeUnanswered = true}, "Empty reply", 0ms, 3000ms},
        {"TruncatedChunked", Reply{.body = body, .framing = Framing::Chunked, .truncateAt = 400},
         "transfer closed", 0ms, 3000ms},
        {"Chunked", Reply{.body = body, .framing = Framing::Chunked, .dripBytes = 300, .dripEvery = 5ms},
         nullptr, 0ms, 3000ms},
        {"CloseDelimited", Reply{.body = body, .framing = Framing::Close, .dripBytes = 300, .dripEvery = 5ms},
         nullptr, 0ms, 3000ms},
    };
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it the
// struct would be shown as raw bytes.
void PrintTo(const RequestFault& c, std::ostream* os) {
    *os << c.name;
}

class RequestFaultTest : public HttpTest, public ::testing::WithParamInterface<RequestFault> {};

TEST_P(RequestFaultTest, IsSeenAsTheRightOutcomeWithinItsTimeOut) {
    const RequestFault& c = GetParam();
    server.Answer("/f", c.reply);
    auto r = WebRequest::Get(server.Url("/f"));
    r->StallTimeout(c.stall);
    r->Timeout(c.timeout);
    r->Send();
    // 6 seconds is above the upper bound of 3 seconds used by the cases, so a late request is
    // reported by its elapsed time and a hanging one still ends the test.
    Drive d = RunFrames(*r, 6000ms);
    ASSERT_TRUE(d.done);
    // No single pump may wait for the network: even with a silent server the longest one has to
    // stay under the frame budget.
    EXPECT_LT(d.longestPump, kFrameBudget);
    EXPECT_GE(d.elapsed, c.atLeast);
    EXPECT_LE(d.elapsed, c.atMost);
    if (c.error) {
        EXPECT_TRUE(r->IsNetworkError());
        EXPECT_FALSE(r->IsHttpError());
        EXPECT_NE(r->Error().find(c.error), std::string::npos) << r->Error();
    } else {
        EXPECT_FALSE(r->IsNetworkError()) << r->Error();
        EXPECT_EQ(Str(r->Body()), c.reply.body);
    }
}

// The case names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Faults, RequestFaultTest, ::testing::ValuesIn(RequestFaults()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpTest, ABodyBeyondItsCapEndsAsANetworkError) {
    struct Case {
        const char* name;
        Reply reply;
        bool fits;
    };
    const std::string body = Pattern(1000);
    // The cap is inclusive: 1000 bytes pass and 1001 do not. A Content-Length can tell the excess
    // up front; with chunked or close-delimited framing it shows only while the body arrives.
    const std::vector<Case> cases = {
        {"exactly the cap", Reply{.body = body}, true},
        {"announced beyond it", Reply{.body = body + "x"}, false},
        {"chunked, no length", Reply{.body = body + "x", .framing = Framing::Chunked}, false},
        {"until close, no length", Reply{.body = body + "x", .framing = Framing::Close}, false},
        {"an error page", Reply{.status = 500, .body = body + "x"}, false},
    };
    for (const Case& c : cases) {
        server.Answer("/cap", c.reply);
        auto r = WebRequest::Get(server.Url("/cap?secret=1"));
        r->MaxBodyBytes(body.size());
        r->Send();
        Finish(*r);
        EXPECT_EQ(r->IsNetworkError(), !c.fits) << c.name << ": " << r->Error();
        if (c.fits) {
            EXPECT_EQ(Str(r->Body()), body) << c.name;
        } else {
            // The address in the message stops before the query, so what was passed there is not
            // repeated in it.
            EXPECT_EQ(r->Error(), "body larger than 1000 bytes from " + server.Url("/cap")) << c.name;
            // This holds for the 500 page too: once the body is over the cap, the network error
            // takes the place of the HTTP error.
            EXPECT_FALSE(r->IsHttpError()) << c.name;
        }
    }
    // The body of a followed redirect does not count; no cap by default.
    server.Answer("/big", Reply{.body = Pattern(5000)});
    // The target still serves the last case above, a 500 page of 1001 bytes, which fits into 2000.
    // The redirect's own 5000 bytes would not, so the request passes only if they are left out of
    // the count.
    server.Answer("/moved", Reply{.status = 302, .body = Pattern(5000), .headers = {{"Location", "/cap"}}});
    auto moved = WebRequest::Get(server.Url("/moved"));
    moved->MaxBodyBytes(2000);
    moved->Send();
    Finish(*moved);
    EXPECT_FALSE(moved->IsNetworkError()) << moved->Error();
    EXPECT_EQ(Fetch(server.Url("/big"))->Body().size(), 5000u);
}

TEST_F(HttpTest, RefusedConnectionIsANetworkError) {
    auto r = Fetch("http://127.0.0.1:" + std::to_string(HttpServer::RefusedPort()) + "/x");
    EXPECT_TRUE(r->IsNetworkError());
    EXPECT_FALSE(r->IsHttpError());
    // No status line arrived, so the code stays 0.
    EXPECT_EQ(r->ResponseCode(), 0);
    EXPECT_FALSE(r->Error().empty());
}

TEST_F(HttpTest, UnansweredConnectionEndsAtTheConnectTimeOut) {
    auto r = WebRequest::Get("http://127.0.0.1:" + std::to_string(HttpServer::UnansweredPort()) + "/x");
    // Just the connect limit is changed, and the error text has to name the connection. The lower
    // bound of 250 ms shows that the limit was waited out.
    r->ConnectTimeout(300ms);
    r->Send();
    Drive d = RunFrames(*r);
    ASSERT_TRUE(d.done);
    EXPECT_LT(d.longestPump, kFrameBudget);
    EXPECT_GE(d.elapsed, 250ms);
    EXPECT_LE(d.elapsed, 3000ms);
    EXPECT_TRUE(r->IsNetworkError());
    EXPECT_NE(r->Error().find("cannot connect"), std::string::npos) << r->Error();
}

TEST_F(HttpTest, TlsPeerIsVerified) {
    // The client does not trust this server's certificate, so the handshake has to fail before a
    // request is sent.
    HttpServer tls(HttpServer::Options{.tls = true});
    tls.Start();
    tls.Answer("/secret", Reply{.body = "secret"});
    // The first TLS connection of the process reads the system's certificate bundle: a one-time cost that may
    // exceed a frame under the sanitizers.
    auto r = Fetch(tls.Url("/secret"), false);
    EXPECT_TRUE(r->IsNetworkError());
    EXPECT_NE(r->Error().find("certificate"), std::string::npos) << r->Error();
    EXPECT_TRUE(r->Body().empty());
    EXPECT_TRUE(tls.Requests().empty()) << "nothing may be sent to an unverified peer";

    // The stream keeps the same rule but reports it by throwing from Open().
    HttpStream s(tls.Url("/secret"));
    EXPECT_THROW(s.Open(), engine::IoError);
}

// ---------------------------------------------------------------------------------------------------------------
// Redirects

TEST(HttpRules, RedirectAllowedNeverLeavesHttpsForHttp) {
    // A redirect may go from http up to https but not back down, and the scheme is compared
    // without regard to case. Other schemes are refused, or a server could point the client at a
    // file on its own disk. A relative target is refused too, so a Location has to be resolved to
    // a whole address before this check.
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"http://a/x", "http://b/y", true},           {"http://a/x", "https://b/y", true},
        {"https://a/x", "https://b/y", true},         {"https://a/x", "http://a/y", false},
        {"HTTPS://a/x", "Http://a/y", false},         {"http://a/x", "ftp://a/y", false},
        {"https://a/x", "file:///etc/passwd", false}, {"http://a/x", "/relative", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(http::RedirectAllowed(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST_F(HttpTest, FollowsUpToFiveRedirectsAndNoMore) {
    // Locations as an absolute path, a relative path and a whole address.
    for (int i = 1; i <= 6; ++i) {
        // r1 and r4 give an absolute path, r2 and r5 a whole address, r3 and r6 a relative path.
        // The status is 302 for odd numbers and 301 for even ones.
        std::string next = "r" + std::to_string(i + 1);
        server.Redirect("/r" + std::to_string(i),
                        i % 3 == 0   ? next
                        : i % 3 == 1 ? "/" + next
                                     : server.Url("/" + next),
                        301 + i % 2);
    }
    server.Answer("/r7", Reply{.body = "end"});
    auto five = Fetch(server.Url("/r2"));  // r2 .. r6 redirect, r7 answers
    EXPECT_FALSE(five->IsNetworkError()) << five->Error();
    EXPECT_EQ(Str(five->Body()), "end");
    EXPECT_EQ(five->ResponseCode(), 200);

    // Starting one step earlier makes the redirect of r6 the sixth. The one request seen by r7 is
    // from the run that began at r2.
    auto six = Fetch(server.Url("/r1"));
    EXPECT_TRUE(six->IsNetworkError());
    EXPECT_NE(six->Error().find("too many redirects"), std::string::npos) << six->Error();
    EXPECT_TRUE(server.Requests("/r7").size() == 1) << "the sixth redirect is not followed";

    server.Redirect("/loop", "/loop");
    auto loop = Fetch(server.Url("/loop"));
    EXPECT_TRUE(loop->IsNetworkError());
    // One original request and five followed redirects: a loop is ended by the same count as a
    // long chain.
    EXPECT_EQ(server.Requests("/loop").size(), 6u);
}

TEST_F(HttpTest, RedirectToAnotherAddressDropsCredentials) {
    // Both servers run on the loopback, and the second counts as another address all the same.
    HttpServer other;
    other.Start();
    other.Answer("/there", Reply{.body = "from the other server"});
    server.Redirect("/go", other.Url("/there?k=1"), 307);
    auto r = WebRequest::Get(server.Url("/go"));
    r->SetHeader("Authorization", "Bearer secret");
    r->SetHeader("X-Trace", "t1");
    r->Send();
    Finish(*r);
    EXPECT_EQ(Str(r->Body()), "from the other server");
    auto seen = other.Requests("/there");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].query, "k=1");
    // An ordinary header travels along, while Authorization stays with the server it was set for,
    // which did receive it.
    EXPECT_EQ(seen[0].Header("X-Trace"), "t1");
    EXPECT_FALSE(seen[0].Header("Authorization"));
    EXPECT_EQ(server.Requests("/go")[0].Header("Authorization"), "Bearer secret");
}

TEST_F(HttpTest, RedirectOfAPostKeepsTheBodyOnlyFor307And308) {
    server.Answer("/target", Reply{.body = "ok"});
    // After 301, 302 and 303 the next request is a GET without the body. 307 and 308 ask for the
    // same request again, so method and body both have to be repeated.
    const std::pair<int, bool> cases[] = {{301, false}, {302, false}, {303, false}, {307, true}, {308, true}};
    for (auto [status, keeps] : cases) {
        SCOPED_TRACE(status);
        // Without this the second round would find two requests at the target and fail the size
        // check.
        server.ClearRequests();
        server.Redirect("/post", "/target", status);
        auto r = WebRequest::PostRaw(server.Url("/post"), ToBytes("payload"), "text/plain");
        r->Send();
        Finish(*r);
        EXPECT_EQ(Str(r->Body()), "ok");
        auto seen = server.Requests("/target");
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, keeps ? "POST" : "GET");
        EXPECT_EQ(seen[0].body, keeps ? "payload" : "");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Disk addresses, files, text

class HttpDiskTest : public HttpTest {
protected:
    // The base is set up first and torn down last. The folder's name holds the process id and the
    // test's name, so tests running in parallel do not share one, and remove_all takes away what
    // an earlier run under the same name left.
    void SetUp() override {
        HttpTest::SetUp();
        dir = fs::temp_directory_path() / ("http-test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        HttpTest::TearDown();
    }
    // Binary mode here and in ReadFile keeps the bytes exact, and the length comes from the view,
    // so embedded NULs are written too.
    void WriteFile(const fs::path& p, std::string_view data) {
        std::ofstream(p, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    // A file that cannot be opened reads as an empty string.
    std::string ReadFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // directory_iterator promises no order, so the names are sorted before a test compares
        // them.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir;
};

TEST_F(HttpDiskTest, FileAddressesAndPlainPathsAreReadFromDisk) {
    WriteFile(dir / "update ini.txt", "version=3\n");
    // In a file address the space is written as %20 and has to be decoded; a plain path is taken
    // as it stands, space included.
    std::string encoded = (dir / "update%20ini.txt").string();
    for (const std::string& url :
         {"file://" + encoded, "file://localhost" + encoded, (dir / "update ini.txt").string()}) {
        SCOPED_TRACE(url);
        auto r = WebRequest::Get(url);
        bool called = false;
        r->OnComplete([&](WebRequest&) { called = true; });
        r->Send();
        EXPECT_FALSE(called) << "completion comes from the pump, never from Send()";
        Finish(*r);
        EXPECT_TRUE(called);
        // A disk read has no status of its own. Success is reported as 200, so callers can check
        // it the way they check a server's reply.
        EXPECT_EQ(r->ResponseCode(), 200);
        EXPECT_FALSE(r->IsNetworkError());
        EXPECT_EQ(r->Text(), "version=3\n");
    }
    // A missing file and a folder both end as network errors with status 0, like a refused
    // connection.
    for (const std::string& url :
         {"file://" + (dir / "missing").string(), (dir / "missing").string(), dir.string()}) {
        SCOPED_TRACE(url);
        auto r = WebRequest::Get(url);
        r->Send();
        Finish(*r);
        EXPECT_TRUE(r->IsNetworkError());
        EXPECT_EQ(r->ResponseCode(), 0);
        EXPECT_NE(r->Error().find("cannot read"), std::string::npos) << r->Error();
    }
}

TEST_F(HttpDiskTest, AFileBeyondTheCapIsANetworkError) {
    WriteFile(dir / "big.bin", Pattern(3000));
    auto r = WebRequest::Get((dir / "big.bin").string());
    // One byte below the file's size: the cap applies to disk reads as well.
    r->MaxBodyBytes(2999);
    r->Send();
    Finish(*r);
    EXPECT_TRUE(r->IsNetworkError());
    EXPECT_NE(r->Error().find("body larger than 2999 bytes"), std::string::npos) << r->Error();
}

TEST_F(HttpDiskTest, ServerFolderFilesAreServedAndNothingOutsideIt) {
    fs::create_directories(dir / "pub" / "bundles");
    WriteFile(dir / "pub" / "bundles" / "ui.bundle", Pattern(5000));
    WriteFile(dir / "secret.txt", "secret");
    server.ServeFolder(dir / "pub");
    // This answer lies under the same path as the folder's files and has to work beside them.
    server.Answer("/bundles/scripted", Reply{.body = "scripted"});

    auto r = Fetch(server.Url("/bundles/ui.bundle"));
    EXPECT_EQ(Str(r->Body()), Pattern(5000));
    EXPECT_EQ(Str(Fetch(server.Url("/bundles/scripted"))->Body()), "scripted");
    // %2e is a dot and %2f a slash, so once decoded the last two would climb out of the served
    // folder to the text file beside it. They get the same 404 as a missing file, and so does a
    // folder.
    for (const char* path :
         {"/bundles/none", "/bundles", "/%2e%2e/secret.txt", "/bundles/..%2f..%2fsecret.txt"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Fetch(server.Url(path))->ResponseCode(), 404);
    }
    // Starting at byte 4000 gives a partial reply, 206, with the remaining 1000 of the 5000 bytes.
    HttpStream part(server.Url("/bundles/ui.bundle"), 4000);
    part.Open();
    EXPECT_EQ(part.Status(), 206);
    EXPECT_EQ(ReadAll(part), Pattern(5000).substr(4000));
}

TEST_F(HttpDiskTest, TextReplacesInvalidUtf8WhileBodyStaysExact) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // U+FFFD, the replacement character, in UTF-8.
    const std::string R = "\xEF\xBF\xBD";
    // A byte that fits no valid sequence is replaced alone, so the three surrogate bytes give
    // three marks. A sequence that began well but was cut short gives one mark for all its bytes:
    // E2 82 becomes one, and the bracket after it is kept.
    const Case cases[] = {
        {"plain \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "plain \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a\x80z", "a" + R + "z"},            // stray continuation byte
        {"\xC0\xAF", R + R},                  // overlong form
        {"\xED\xA0\x80", R + R + R},          // UTF-16 surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
        {"x\xE2\x82", "x" + R},               // cut short at the end
        {"\xE2\x82(", R + "("},               // cut short before ASCII
        {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
        {"\xFF\xFE", R + R},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i);
        // The counter is raised here, after the trace has used it, so trace and file name carry
        // the same number.
        fs::path p = dir / ("t" + std::to_string(i++));
        WriteFile(p, c.bytes);
        auto r = WebRequest::Get(p.string());
        r->Send();
        Finish(*r);
        EXPECT_EQ(Str(r->Body()), c.bytes);
        EXPECT_EQ(r->Text(), c.text);
    }
}

TEST_F(HttpDiskTest, DownloadReplacesTheTargetOnlyWhenComplete) {
    const std::string body = Pattern(300000);
    server.Answer("/patch", Reply{.body = body, .dripBytes = 100000, .dripEvery = 10ms});
    server.Answer("/missing", Reply{.status = 404, .body = "no such patch"});
    server.Answer("/cut", Reply{.body = body, .truncateAt = 1000});
    fs::path target = dir / "patch.bin";

    for (const char* path : {"/missing", "/cut"}) {
        SCOPED_TRACE(path);
        // Written anew for both paths, so damage done by the first cannot be mistaken for the work
        // of the second. One fails by its status, the other by a transfer cut at 1000 bytes.
        WriteFile(target, "good old content");
        auto r = WebRequest::Get(server.Url(path));
        r->DownloadTo(target);
        r->Send();
        Finish(*r);
        EXPECT_TRUE(r->IsNetworkError() || r->IsHttpError());
        EXPECT_EQ(ReadFile(target), "good old content");
        EXPECT_EQ(Names(), std::vector<std::string>{"patch.bin"}) << "no temporary file left behind";
    }
    auto missing = WebRequest::Get(server.Url("/missing"));
    missing->DownloadTo(target);
    missing->Send();
    Finish(*missing);
    EXPECT_EQ(Str(missing->Body()), "no such patch") << "an error page is kept in memory";

    auto r = WebRequest::Get(server.Url("/patch"));
    r->DownloadTo(target);
    r->Send();
    Finish(*r);
    EXPECT_FALSE(r->IsNetworkError()) << r->Error();
    // The bytes went into the file, so Body() stays empty, but they are still counted.
    EXPECT_EQ(r->DownloadedBytes(), body.size());
    EXPECT_TRUE(r->Body().empty());
    EXPECT_EQ(ReadFile(target), body);
    EXPECT_EQ(Names(), std::vector<std::string>{"patch.bin"});

    auto nowhere = WebRequest::Get(server.Url("/patch"));
    // The parent folder does not exist and is not created. The request fails before it reaches the
    // server, so the one request counted below is the successful download above.
    nowhere->DownloadTo(dir / "no-such-folder" / "f.bin");
    nowhere->Send();
    Finish(*nowhere);
    EXPECT_TRUE(nowhere->IsNetworkError());
    EXPECT_EQ(server.Requests("/patch").size(), 1u) << "nothing is fetched that cannot be stored";
}

TEST_F(HttpDiskTest, DestroyingADownloadInFlightLeavesNoTemporaryFile) {
    // The server sends half and then goes quiet, so the request is still in flight when it is
    // destroyed.
    server.Answer("/big", Reply{.body = Pattern(100000), .stallAt = 50000, .stallFor = 10s});
    auto r = WebRequest::Get(server.Url("/big"));
    r->DownloadTo(dir / "big.bin");
    r->Send();
    auto start = Clock::now();
    while (r->DownloadedBytes() < 50000 && Since(start) < 5s) {
        http::Pump();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(Names().size(), 1u) << "the download is on its way into a temporary file";
    // r is the last owner, so this runs the destructor, which has to stop the transfer and remove
    // the temporary file.
    r.reset();
    EXPECT_TRUE(Names().empty());
}

// ---------------------------------------------------------------------------------------------------------------
// Abort and destruction

TEST_F(HttpTest, AbortEndsARequestInFlightAndRaisesItsCompletionOnce) {
    server.Answer("/stall", Reply{.body = "x", .stallBeforeHead = 10s});
    auto r = WebRequest::Get(server.Url("/stall"));
    int calls = 0;
    r->OnComplete([&](WebRequest& done) {
        ++calls;
        EXPECT_TRUE(done.IsNetworkError());
    });
    r->Send();
    // Twenty short turns let the request get on its way, so Abort() meets a live transfer.
    for (int i = 0; i < 20; ++i) {
        http::Pump();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(r->IsDone());
    // The order of these checks matters. Abort() takes the request out of flight at once but does
    // not call back. The completion is raised by the pump inside IsDone(), so calls has to be read
    // both before and after it.
    r->Abort();
    EXPECT_EQ(http::InFlight(), 0u);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(r->IsDone());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r->Error(), "aborted");
    // Aborting a finished request must change nothing.
    r->Abort();
    http::Pump();
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpTest, DestructionInFlightAbortsWithoutCallbacks) {
    server.Answer("/stall", Reply{.body = "x", .stallBeforeHead = 10s});
    server.Answer("/quick", Reply{.body = "quick"});
    int calls = 0;
    {
        // The vector is the sole owner, so leaving the block destroys the ten requests while the
        // server still holds its answers back.
        std::vector<std::shared_ptr<WebRequest>> requests;
        for (int i = 0; i < 10; ++i) {
            requests.push_back(WebRequest::Get(server.Url("/stall")));
            requests.back()->OnComplete([&](WebRequest&) { ++calls; });
            requests.back()->Send();
        }
        for (int i = 0; i < 20; ++i) {
            http::Pump();
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(http::InFlight(), 10u);
    }
    EXPECT_EQ(http::InFlight(), 0u);
    http::Pump();
    EXPECT_EQ(calls, 0);

    // A callback may destroy another request in flight, and send a new one.
    auto victim = WebRequest::Get(server.Url("/stall"));
    victim->OnComplete([&](WebRequest&) { ++calls; });
    victim->Send();
    std::shared_ptr<WebRequest> follower;
    auto first = WebRequest::Get(server.Url("/quick"));
    first->OnComplete([&](WebRequest&) {
        // This runs inside the pump that finished the first request. The pump has to cope with one
        // request vanishing and another being added while it hands out completions.
        victim.reset();
        follower = WebRequest::Get(server.Url("/quick"));
        follower->Send();
    });
    first->Send();
    Finish(*first);
    ASSERT_TRUE(follower);
    Finish(*follower);
    EXPECT_EQ(Str(follower->Body()), "quick");
    // The victim's callback would have raised this count; a destroyed request stays silent.
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpTest, RequestHoldingItselfInItsCallbackIsReleased) {
    server.Answer("/a", Reply{.body = "a"});
    auto r = WebRequest::Get(server.Url("/a"));
    std::weak_ptr<WebRequest> weak = r;
    // The request holds its callback and the callback holds the request, a cycle that would keep
    // both alive. It ends only if the callback is dropped after completion.
    r->OnComplete([self = r](WebRequest&) {});
    r->Send();
    Finish(*r);
    r.reset();
    EXPECT_TRUE(weak.expired());
}
}  // namespace

// A file part is read from its file as the body is sent: the server gets the file's bytes in the form's
// order, also after a redirect that keeps the body; the stream and Body() give the same bytes; the boundary
// is kept out of the file's content (also across the pieces the file is scanned in); a file cut short after
// it was added fails the request, and one that cannot be read fails AddFile.
TEST_F(HttpDiskTest, AFilePartIsSentFromItsFile) {
    server.Answer("/target", Reply{.body = "ok"});
    // 307 makes the client send the body a second time, so the file has to be read from its start
    // again.
    server.Redirect("/post", "/target", 307);
    WebForm form;
    form.AddField("code", "42");
    const std::string type = form.ContentType();
    const std::string boundary = type.substr(type.find('=') + 1);
    std::string content = Pattern(200000);
    // Puts the old delimiter seven bytes before offset 65536, so it lies across the end of a piece
    // and a scan of the pieces one by one would miss it. As many bytes are replaced as inserted,
    // so the content stays 200000 long.
    content.replace(65536 - 7, boundary.size() + 2, "--" + boundary);  // across the first piece's end
    WriteFile(dir / "log.xlog", content);
    form.AddFile("files", (dir / "log.xlog").string(), "/data/log.xlog");
    form.AddField("uid", "7");
    EXPECT_TRUE(form.HoldsFile());
    EXPECT_NE(form.ContentType(), type) << "a file holding the boundary must change it";

    const engine::Bytes body = form.Body();
    std::unique_ptr<WebForm::Reader> reader = form.BodyReader();
    ASSERT_EQ(reader->Length(), static_cast<int64_t>(body.size()));
    engine::Bytes streamed(body.size());
    // The odd size of 4099 makes reads end at places unrelated to the parts, and min() keeps the
    // last one inside the buffer.
    for (size_t at = 0, n = 0; at < streamed.size(); at += n) {
        n = reader->Read(
            std::span<uint8_t>(streamed).subspan(at, std::min<size_t>(4099, streamed.size() - at)));
        // A read of 0 would leave the position unchanged and loop for good, so the test stops
        // here.
        ASSERT_GT(n, 0u);
    }
    EXPECT_TRUE(streamed == body);
    EXPECT_EQ(reader->Read(streamed), 0u) << "at the end";
    reader->Seek(5);
    uint8_t again[3];
    ASSERT_EQ(reader->Read(again), 3u);
    EXPECT_TRUE(std::equal(again, again + 3, body.begin() + 5)) << "read again from where it was moved";

    auto r = WebRequest::Post(server.Url("/post"), form);
    r->Send();
    Finish(*r);
    EXPECT_EQ(r->ResponseCode(), 200) << r->Error();
    auto seen = server.Requests("/target");
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].parts.size(), 3u);
    EXPECT_EQ(seen[0].parts[0].name, "code");
    EXPECT_EQ(seen[0].parts[1].fileName, "/data/log.xlog");
    EXPECT_TRUE(seen[0].parts[1].data == content);
    EXPECT_EQ(seen[0].parts[2].data, "7");

    // Cut short once added: the request fails with a network error that names the file.
    WebForm cut;
    cut.AddFile("files", (dir / "log.xlog").string(), "log.xlog");
    // The file's length was taken when it was added, so the five bytes left can no longer fill the
    // announced body.
    WriteFile(dir / "log.xlog", "short");
    auto failed = WebRequest::Post(server.Url("/target"), cut);
    failed->Send();
    Finish(*failed);
    EXPECT_TRUE(failed->IsNetworkError());
    EXPECT_NE(failed->Error().find("log.xlog"), std::string::npos) << failed->Error();

    WebForm none;
    // AddFile() reports an unreadable file at once instead of leaving it to the request, and the
    // form does not hold the refused file afterwards.
    EXPECT_THROW(none.AddFile("files", (dir / "missing").string(), "missing"), engine::IoError);
    EXPECT_THROW(none.AddFile("files", dir.string(), "folder"), engine::IoError);
    EXPECT_FALSE(none.HoldsFile());
}
