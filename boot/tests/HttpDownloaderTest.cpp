// The threaded downloader against a loopback server with every fault it injects: each job ends complete,
// with or without an error, within the time-outs; only a whole file whose digest matches ever takes the
// target's place.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "boot/tests/UpdateFixture.h"
#include "boot/update/HttpDownloader.h"
#include "engine/crypto/Crypto.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"
#include "testkit/HttpServer.h"

using VAvivozozo::HttpDownloader;
using VAvivozozo::PackageInfo;
using namespace std::chrono_literals;

namespace {

// A xorshift generator with a fixed non-zero seed fills the string, so the same n gives the same
// bytes and digest on every run. A zero state would stay zero and make every byte '\0'.
std::string Body(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 2463534242u;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The cast keeps the low 8 bits of the 32-bit state, so bodies hold arbitrary binary data
        // and not just text.
        c = static_cast<char>(x);
    }
    return s;
}

// The digest is in upper-case hex because the downloader's comparison is case-sensitive: the fault
// table below shows the same digest in lower case being refused.
std::string Md5(const std::string& s) {
    return engine::text::HexUpper(engine::crypto::Md5(engine::AsBytes(s)));
}

// The server is a fixture member while the downloaders are locals of the test bodies, so each
// downloader is destroyed before the server it talks to.
class Downloads : public updatetest::UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        server.Start();
        // The downloader does not create the target's folder; without this line a job would end
        // with "cannot create", as the missing-folder test shows.
        engine::files::CreateFolder(Path("downloads"));
    }

    // Polls the job as the main thread does until it completes; fails the test after `limit`.
    static void WaitComplete(HttpDownloader& d, std::chrono::milliseconds limit = 10s) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!d.Complete() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(2ms);
        // A fatal assertion in a helper returns from the helper only, so after a time-out the
        // calling test still runs its remaining checks.
        ASSERT_TRUE(d.Complete()) << "the download did not end";
    }
    PackageInfo Record(const std::string& urlPath, const std::string& md5) const {
        return PackageInfo("pkg.obb", server.Url(urlPath), Target(), md5);
    }
    std::string Target() const { return Path("downloads/pkg.obb"); }
    // The downloader writes its record beside the target, under a fixed name that does not depend
    // on the package's name.
    std::string InfoFile() const { return Path("downloads/PackageInfo.txt"); }

    testkit::HttpServer server;
};

TEST_F(Downloads, ACheckedDownloadReplacesTheTargetAndWritesItsRecord) {
    const std::string body = Body(100000);
    testkit::Reply reply;
    reply.body = body;
    reply.headers.emplace_back("Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT");
    server.Answer("/obb/pkg.obb", reply);
    // An older file stands at the target so that the later read proves a replacement and not just
    // a creation.
    Write(Target(), "old package");

    HttpDownloader d(Record("/obb/pkg.obb", Md5(body)));
    EXPECT_EQ(d.TotalSize(), 0);
    d.Start();
    WaitComplete(d);
    EXPECT_EQ(d.Error(), "");
    EXPECT_EQ(d.CurByteNum(), 100000);
    EXPECT_EQ(d.TotalSize(), 100000);
    EXPECT_FLOAT_EQ(d.Progress(), 1.0f);
    EXPECT_EQ(Read(Target()), body);
    EXPECT_FALSE(engine::files::FileExists(HttpDownloader::TemporaryPath(Target())));

    engine::Json info = engine::json::Parse(Read(InfoFile()));
    std::vector<std::string> members;
    for (auto it = info.begin(); it != info.end(); ++it)
        members.push_back(it.key());
    // The order of the members is checked as well as their names: this is the order in the file,
    // where alphabetical order would begin with "address".
    EXPECT_EQ(members,
              (std::vector<std::string>{"name", "address", "path", "md5", "lastModified", "fileName"}));
    EXPECT_EQ(info["name"], "pkg.obb");
    EXPECT_EQ(info["address"], server.Url("/obb/pkg.obb"));
    EXPECT_EQ(info["path"], Target());
    EXPECT_EQ(info["md5"], Md5(body));
    // Only presence is required here; the two checks further down tie the text in the file to the
    // value held in memory and to the one read back.
    EXPECT_NE(info["lastModified"], "");
    EXPECT_EQ(info["fileName"], "");
    EXPECT_EQ(d.Info().lastModified, info["lastModified"]);
    EXPECT_EQ(PackageInfo::Load(InfoFile())->lastModified, d.Info().lastModified);
}

// The record is written once a successful head has arrived and before the body is judged. So 404,
// 500 and a stall before the head leave no record, while a cut, stalled or mismatched body leaves
// one beside the untouched old package.
TEST_F(Downloads, EveryFaultEndsTheJobWithoutTouchingTheTarget) {
    const std::string body = Body(50000);
    struct Case {
        const char* name;
        testkit::Reply reply;
        std::string md5;
        std::string error;  // the start of Error(); "" for a success
        bool recordWritten;
    };
    auto reply = [&](auto change) {
        testkit::Reply r;
        r.body = body;
        change(r);
        return r;
    };
    Case cases[] = {
        {"not found", reply([](testkit::Reply& r) { r.status = 404; }), "", "HTTP 404", false},
        {"server error", reply([](testkit::Reply& r) { r.status = 500; }), "", "HTTP 500", false},
        {"truncated", reply([](testkit::Reply& r) { r.truncateAt = 20000; }), "", "", true},
        {"stall in the body", reply([](testkit::Reply& r) {
             r.stallAt = 10000;
             r.stallFor = 5s;
         }),
         "", "no data for 300 ms", true},
        {"stall before the head", reply([](testkit::Reply& r) { r.stallBeforeHead = 5s; }), "",
         "no data for 300 ms", false},
        {"wrong digest", reply([](testkit::Reply&) {}), Md5("other"),
         "Downloaded file not match source file in server.", true},
        {"lower-case digest", reply([](testkit::Reply&) {}),
         engine::text::HexLower(engine::crypto::Md5(engine::AsBytes(body))),
         "Downloaded file not match source file in server.", true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same state. A record left by the previous case would make the
        // recordWritten check meaningless, and the old package must be there to show that it
        // survived.
        engine::files::DeleteFile(InfoFile());
        Write(Target(), "old package");
        server.Answer("/obb/pkg.obb", c.reply);
        HttpDownloader d(Record("/obb/pkg.obb", c.md5));
        // The server stalls for 5 s and the job must end in under 4 s, so a pass shows that the
        // 300 ms limit ended it and not the server carrying on.
        d.StallTimeout(300ms);
        auto started = std::chrono::steady_clock::now();
        d.Start();
        WaitComplete(d);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
        EXPECT_NE(d.Error(), "");
        // An empty expected text means that any non-empty error will do, as for the truncated
        // body; otherwise rfind at position 0 tests that Error() starts with the text.
        if (!c.error.empty()) {
            EXPECT_EQ(d.Error().rfind(c.error, 0), 0u) << d.Error();
        }
        EXPECT_EQ(Read(Target()), "old package");
        EXPECT_FALSE(engine::files::FileExists(HttpDownloader::TemporaryPath(Target())));
        EXPECT_EQ(engine::files::FileExists(InfoFile()), c.recordWritten);
    }
    EXPECT_TRUE(log.Contains("has lower-case letters"));
}

TEST_F(Downloads, WithoutAnnouncedLengthProgressStaysZero) {
    // Chunked framing and a body ended by closing the connection both leave the length unknown in
    // advance, so there is nothing to divide the byte count by.
    for (testkit::Framing framing : {testkit::Framing::Chunked, testkit::Framing::Close}) {
        testkit::Reply r;
        r.body = Body(30000);
        r.framing = framing;
        // 30000 bytes in pieces of 5000 make 6 pieces 5 ms apart, which gives the loop below time
        // to look at a job still running.
        r.dripBytes = 5000;
        r.dripEvery = 5ms;
        server.Answer("/app.apk", r);
        HttpDownloader d(PackageInfo("app.apk", server.Url("/app.apk"), Path("downloads/app.apk"), ""));
        d.Start();
        while (!d.Complete()) {
            // Both zero and a negative total are accepted as "unknown"; Progress() must be 0 for
            // either.
            EXPECT_LE(d.TotalSize(), 0);
            EXPECT_EQ(d.Progress(), 0.0f);
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(d.Error(), "");
        EXPECT_EQ(Read(Path("downloads/app.apk")), r.body);
        // The byte count is kept (how often it moves during the drip depends on the reads' timing).
        EXPECT_EQ(d.CurByteNum(), static_cast<int64_t>(r.body.size()));
        EXPECT_TRUE(log.Contains("download not verified"));  // no digest given
    }
}

TEST_F(Downloads, ProgressRisesTowardsTheAnnouncedLength) {
    testkit::Reply r;
    r.body = Body(64 * 1024);
    // 65536 bytes in pieces of 8192 make 8 steps, so the loop can see values between 0 and 1.
    r.dripBytes = 8192;
    r.dripEvery = 5ms;
    server.Answer("/obb/pkg.obb", r);
    HttpDownloader d(Record("/obb/pkg.obb", Md5(r.body)));
    d.Start();
    int64_t last = 0;
    float lastProgress = 0;
    while (!d.Complete()) {
        int64_t now = d.CurByteNum();
        // The worker may add bytes between two reads, so the checks ask only that values never
        // fall, not that the count and the progress match each other.
        EXPECT_GE(now, last);
        EXPECT_GE(d.Progress(), lastProgress);
        EXPECT_LE(d.Progress(), 1.0f);
        last = now;
        lastProgress = d.Progress();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(d.Error(), "");
    EXPECT_EQ(d.TotalSize(), 64 * 1024);
}

TEST_F(Downloads, RedirectsAreFollowed) {
    testkit::Reply r;
    r.body = "moved body";
    server.Answer("/real.obb", r);
    server.Redirect("/obb/pkg.obb", "/real.obb");
    // The record keeps the first address, and the file is still saved under the record's own path,
    // not under the redirected name.
    HttpDownloader d(Record("/obb/pkg.obb", Md5("moved body")));
    d.Start();
    WaitComplete(d);
    EXPECT_EQ(d.Error(), "");
    EXPECT_EQ(Read(Target()), "moved body");
}

TEST_F(Downloads, AnUnreachableServerIsATransferError) {
    HttpDownloader d(PackageInfo(
        "pkg.obb", "http://127.0.0.1:" + std::to_string(testkit::HttpServer::RefusedPort()) + "/x", Target(),
        ""));
    d.Start();
    WaitComplete(d);
    // Just a non-empty error is required, without pinning its wording. No target existed before,
    // so none may exist afterwards.
    EXPECT_NE(d.Error(), "");
    EXPECT_FALSE(engine::files::FileExists(Target()));
}

TEST_F(Downloads, AMissingTargetFolderIsAFileError) {
    server.Answer("/obb/pkg.obb", testkit::Reply{.body = "x"});
    HttpDownloader d(PackageInfo("pkg.obb", server.Url("/obb/pkg.obb"), Path("nowhere/pkg.obb"), ""));
    d.Start();
    WaitComplete(d);
    // The body's file and the record share the missing folder, so both writes fail. Error()
    // reports the first, while the failed record only reaches the log.
    EXPECT_EQ(d.Error().rfind("cannot create", 0), 0u) << d.Error();
    EXPECT_TRUE(log.Contains("Save package info failed. "));
}

TEST_F(Downloads, ARecordWithoutNameOrAddressFailsAtOnce) {
    struct Case {
        PackageInfo info;
        const char* error;
    };
    const Case cases[] = {
        {PackageInfo("", server.Url("/x"), Target(), ""),
         "PackageInfo Error: package name reference null or empty."},
        {PackageInfo("pkg.obb", "", Target(), ""), "PackageInfo Error: address reference null or empty."},
    };
    for (const Case& c : cases) {
        HttpDownloader d(c.info);
        d.Start();
        // There is no wait here: the record is checked inside Start(), so the job is complete when
        // Start() returns, and the server sees no request.
        EXPECT_TRUE(d.Complete());
        EXPECT_EQ(d.Error(), c.error);
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Downloads, DisposeStopsARunningTransferAndLeavesNoFile) {
    testkit::Reply r;
    r.body = Body(1 << 20);
    r.dripBytes = 1024;
    r.dripEvery = 10ms;  // about 10 s for the whole body
    server.Answer("/obb/pkg.obb", r);
    auto d = std::make_unique<HttpDownloader>(Record("/obb/pkg.obb", ""));
    d->Start();
    // Waiting for the first counted byte makes sure that Dispose() interrupts a transfer in
    // mid-body and not one that has yet to connect.
    while (d->CurByteNum() == 0)
        std::this_thread::sleep_for(1ms);
    auto started = std::chrono::steady_clock::now();
    d->Dispose();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);  // the body would take about 10 s
    EXPECT_EQ(d->Error(), "");                                  // cleared
    // Destruction after Dispose() must also work, and the file checks come after it so that they
    // see the final state on disk.
    d.reset();
    EXPECT_FALSE(engine::files::FileExists(Target()));
    EXPECT_FALSE(engine::files::FileExists(HttpDownloader::TemporaryPath(Target())));

    // Destroying a running downloader without Dispose joins its worker too.
    auto e = std::make_unique<HttpDownloader>(Record("/obb/pkg.obb", ""));
    e->Start();
    // With no wait after Start(), the destructor may meet the worker at any stage, even before its
    // first byte.
    e.reset();
}

TEST_F(Downloads, RecordsParseAndFailQuietly) {
    // The text has no "fileName" member and still parses, so that member is optional. Bad or empty
    // text gives an empty result and does not throw.
    auto parsed = PackageInfo::Parse(R"({"name":"a","address":"b","path":"c","md5":"d","lastModified":"e"})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->name, "a");
    EXPECT_EQ(parsed->lastModified, "e");
    EXPECT_FALSE(PackageInfo::Parse(""));
    EXPECT_FALSE(PackageInfo::Parse("{not json"));
    EXPECT_FALSE(PackageInfo::Load(""));
    EXPECT_TRUE(log.Contains("PackageInfo path reference null or empty"));
    EXPECT_FALSE(PackageInfo::Load(Path("missing.txt")));
    // Save() returns nothing, so a null record or an empty path shows up only as a log line.
    PackageInfo::Save(nullptr, Target());
    EXPECT_TRUE(log.Contains("Package info reference null"));
    PackageInfo info("n", "a", Target(), "");
    PackageInfo::Save(&info, "");
    EXPECT_TRUE(log.Contains("Save path reference null or empty"));
}

}  // namespace
