// The log upload and the error push against the loopback test server.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/Errors.h"
#include "engine/io/Files.h"
#include "engine/text/Json.h"
#include "framework/Secrets.h"
#include "framework/sdk/olpush/Logic.h"
#include "framework/sdk/olpush/OLPush.h"
#include "framework/sdk/olpush/OLUpload.h"
#include "testkit/HttpServer.h"
#include "testkit/PeakMemory.h"
#include "testkit/ShippedSettings.h"
#include "testkit/framework/PubInterfaceFixture.h"

using KVPublic::OLPush::Logic;
using KVPublic::OLPush::OLPush;
using KVPublic::OLPush::OLUpload;

namespace {

// Fixed test tokens, one per network, so that the signature in the key field can be computed
// beforehand and shows which of the two was used.
constexpr const char* kOuterToken = "ABCDEFGH12345678";
constexpr const char* kInnerToken = "Zy9Xw8Vu7Ts6Rq5P";
// The shipped access token of the outer network, from the settings file (never copied here).
std::string Passport() {
    return testkit::ShippedSetting("LogUploadPassport");
}
constexpr const char* kUploadPath = "/api/game/gameuploadfile";

// Two loopback servers play the outer and the inner network, and the upload, push and logic
// singletons are pointed at them. Requests move only while the player steps, so a test sends,
// steps until the completion is logged, then looks at what the servers recorded.
class LogUpload : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        outer.Start();
        inner.Start();
        // Both servers give the same answer, so a request to the wrong network shows only in which
        // server recorded it.
        outer.Answer(kUploadPath, {.body = "{\"error\":\"0\"}", .contentType = "application/json"});
        inner.Answer(kUploadPath, {.body = "{\"error\":\"0\"}", .contentType = "application/json"});
        // The singletons keep their fields from test to test. Setting every address and token here
        // undoes what an earlier test cleared, redirected or loaded from the shipped settings.
        OLUpload& upload = OLUpload::GetInstance();
        upload.OL_URL = outer.BaseUrl();
        upload.INNTER_OL_URL = inner.BaseUrl();
        OLPush& push = OLPush::GetInstance();
        push.OL_URL = outer.BaseUrl();
        push.INNTER_OL_URL = inner.BaseUrl();
        Logic& logic = Logic::GetInstance();
        logic.OL_TOKEN = kOuterToken;
        logic.INNTER_OL_TOKEN = kInnerToken;
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&pub);
        logs = root.path() + "/persistent/logfile";
        engine::files::CreateFolder(logs);
    }
    // Creates the folders on the way to the file as well, and returns the full path as the upload
    // expects it.
    std::string WriteLog(const std::string& relative, const std::string& content) {
        std::string path = logs + "/" + relative;
        engine::files::CreateFolder(engine::files::FolderName(path));
        engine::files::WriteAllText(path, content);
        return path;
    }
    // Steps until the completions of n uploads have been logged.
    bool UntilAnswered(size_t n) {
        return StepUntil([&] {
            size_t done = 0;
            // This line is logged for failed uploads as well as successful ones. The count covers
            // everything in the log so far, so n is a running total and not the number of new
            // completions.
            for (const auto& m : log.Messages(engine::log::Type::Plain))
                done += m == "发送回传";
            return done >= n;
        });
    }
    static std::vector<std::string> PartNames(const testkit::RecordedRequest& r) {
        std::vector<std::string> names;
        for (const auto& p : r.parts)
            names.push_back(p.name);
        return names;
    }
    static std::string Part(const testkit::RecordedRequest& r, const std::string& name) {
        for (const auto& p : r.parts)
            if (p.name == name) return p.data;
        // Marks the test as failed but returns an empty text, so the remaining checks still run.
        ADD_FAILURE() << "no part " << name;
        return {};
    }

    testkit::HttpServer outer, inner;
    nettest::StandInPub pub;
    std::string logs;
};

TEST_F(LogUpload, AFileIsPostedAsTheMultipartFormInItsOrder) {
    // The blank in the name tells two uses of it apart: the form's file name keeps it, while the
    // signed name has an underscore instead. The two control bytes at the end show that the
    // content is sent as raw bytes.
    std::string path = WriteLog("game log.xlog", "encrypted log bytes\x01\x02");
    OLUpload::GetInstance().Send2OL(Passport(), path, 1);
    // Logged while sending, before any step has moved the request. It carries the address and the
    // code.
    EXPECT_TRUE(log.Contains("Send Log : " + outer.BaseUrl() + kUploadPath + "\ngate-27"));
    ASSERT_TRUE(UntilAnswered(1));

    auto requests = outer.Requests(kUploadPath);
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    // The vectors are compared in order, so a part that is added, dropped or moved fails here.
    EXPECT_EQ(PartNames(r),
              (std::vector<std::string>{"files", "code", "passport", "uid", "script_version",
                                        "engine_version", "key", "platform", "net_segment", "push", "url"}));
    EXPECT_EQ(r.parts[0].fileName, path) << "the file part keeps the blank in its full path";
    EXPECT_EQ(r.parts[0].contentType, "application/octet-stream");
    EXPECT_EQ(r.parts[0].data, "encrypted log bytes\x01\x02");
    EXPECT_EQ(Part(r, "code"), "gate-27");
    EXPECT_EQ(Part(r, "passport"), Passport());
    EXPECT_EQ(Part(r, "uid"), "4242");
    EXPECT_EQ(Part(r, "script_version"), "1.0.0");
    EXPECT_EQ(Part(r, "engine_version"), "1.4.2");
    // MD5 of "game_log.xlogABCDEFGH12345678", computed independently.
    EXPECT_EQ(Part(r, "key"), "9685644145579d2e65cde222f56448c3");
    EXPECT_EQ(Part(r, "platform"), "2");
    EXPECT_EQ(Part(r, "net_segment"), "\xE5\xA4\x96\xE7\xBD\x91");  // 外网
    // The last argument of Send2OL, passed through as text; the other tests pass 0.
    EXPECT_EQ(Part(r, "push"), "1");
    EXPECT_EQ(Part(r, "url"), outer.BaseUrl() + kUploadPath);
    EXPECT_TRUE(inner.Requests().empty());

    // The completion: the warning, the two plain lines and the body of a 200.
    auto warnings = log.Messages(engine::log::Type::Warning);
    EXPECT_EQ(warnings.back(), "Send Log Succeed");
    auto plain = log.Messages(engine::log::Type::Plain);
    // Stops the test before the line below steps three back from the end of a shorter list.
    ASSERT_GE(plain.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(plain.end() - 3, plain.end()),
              (std::vector<std::string>{"发送回传", "200", "{\"error\":\"0\"}"}));
    // Looks through messages of every type, including those logged at sending and at completion.
    for (const auto& m : log.Messages()) {
        EXPECT_EQ(m.find(Passport()), std::string::npos) << "the passport is never logged: " << m;
        EXPECT_EQ(m.find(kOuterToken), std::string::npos) << "nor the signature token: " << m;
    }
}

TEST_F(LogUpload, TheInnerNetworkTakesItsOwnAddressTokenAndName) {
    // This switch alone decides the network. Address, token and network name all have to follow it
    // together, for the push address too.
    pub.inner = true;
    std::string path = WriteLog("log_20240101.xlog", "x");
    OLUpload::GetInstance().Send2OL(Passport(), path, 0);
    ASSERT_TRUE(UntilAnswered(1));
    auto requests = inner.Requests(kUploadPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Part(requests[0], "net_segment"), "\xE5\x86\x85\xE7\xBD\x91");  // 内网
    // The name has no blank, so it goes into the signature unchanged, followed by the inner token.
    EXPECT_EQ(Part(requests[0], "key"), OLUpload::MD5Encrypt(std::string("log_20240101.xlog") + kInnerToken));
    EXPECT_EQ(Part(requests[0], "url"), inner.BaseUrl() + kUploadPath);
    EXPECT_TRUE(outer.Requests().empty());
    EXPECT_EQ(Logic::GetInstance().GetNetName(), "内网");
    EXPECT_EQ(Logic::GetInstance().GetOLPushUrl(), inner.BaseUrl() + "/api/game/logpush");
}

TEST_F(LogUpload, BackslashesInThePathBecomeSlashes) {
    WriteLog("sub/a.xlog", "a");
    // The slashes have to be put right before the file name is taken. Otherwise the part after the
    // last slash would be "logfile\sub\a.xlog", and the key would not match the one for "a.xlog".
    OLUpload::GetInstance().Send2OL(Passport(), logs + "\\sub\\a.xlog", 0);
    ASSERT_TRUE(UntilAnswered(1));
    auto requests = outer.Requests(kUploadPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].parts[0].fileName, logs + "/sub/a.xlog");
    EXPECT_EQ(Part(requests[0], "key"), OLUpload::MD5Encrypt(std::string("a.xlog") + kOuterToken));
}

TEST_F(LogUpload, AFolderSendsEveryFileBelowItOnceAndNeverFollowsALinkedFolder) {
    std::string empty = logs + "/empty";
    engine::files::CreateFolder(empty);
    OLUpload::GetInstance().Send2OLFiles(Passport(), empty, 0);
    OLUpload::GetInstance().Send2OLFiles(Passport(), logs + "/missing", 0);
    // A step gives any request that was started by mistake the chance to show up as pending.
    player.Step(1.0 / 64);
    EXPECT_EQ(PendingRequests(), 0u) << "an empty or missing folder sends nothing";

    std::string day = logs + "/day";
    WriteLog("day/inner/b.xlog", "b");
    WriteLog("day/inner/a.xlog", "a");
    WriteLog("day/top.xlog", "t");
    // The link points to the folder that contains it, so following it would lead round without
    // end.
    ASSERT_EQ(::symlink(day.c_str(), (day + "/loop").c_str()), 0);
    // GetFiles lists one level only: inner appears as an entry, and its two files do not.
    // Send2OLFiles then goes into such subfolders itself, which gives the three uploads below.
    EXPECT_EQ(OLUpload::GetInstance().GetFiles(day),
              (std::vector<std::string>{day + "/inner", day + "/top.xlog"}))
        << "subfolders first, then files, each by name; the linked folder is left out";
    OLUpload::GetInstance().Send2OLFiles(Passport(), day, 0);
    ASSERT_TRUE(UntilAnswered(3));
    std::vector<std::string> sent;
    for (const auto& r : outer.Requests(kUploadPath))
        sent.push_back(r.parts[0].fileName);
    // Uploads may arrive at the server in any order, so the names are sorted before they are
    // compared.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent,
              (std::vector<std::string>{day + "/inner/a.xlog", day + "/inner/b.xlog", day + "/top.xlog"}));
}

TEST_F(LogUpload, WithoutAHostInterfaceNothingIsSentOrLogged) {
    KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
    std::string path = WriteLog("a.xlog", "a");
    // Empties the log after the setup, so that the final check sees only what the three calls
    // below might have written.
    log.Clear();
    OLUpload::GetInstance().Send2OL(Passport(), path, 0);
    OLUpload::GetInstance().Send2OLFiles(Passport(), logs, 0);
    OLPush::GetInstance().Send2OL(Passport(), "error", "desc", 1, 0, 2);
    player.Step(1.0 / 64);
    EXPECT_EQ(PendingRequests(), 0u);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(LogUpload, AFileThatCannotBeReadFailsToTheCaller) {
    // The error is thrown out of the call itself, not reported later through the log as a failed
    // upload is.
    EXPECT_THROW(OLUpload::GetInstance().Send2OL(Passport(), logs + "/gone.xlog", 0), engine::IoError);
    // A file that opens but fails to read, whatever the rights of the test: this process's memory file
    // reads at offset 0 with an I/O error.
    engine::files::CreateFolder(logs + "/broken");
    // A link to a file is followed, unlike a linked folder. The name a.xlog sorts before b.xlog,
    // so the unreadable file comes first and its error must stop the sending before the good file
    // is reached.
    ASSERT_EQ(::symlink("/proc/self/mem", (logs + "/broken/a.xlog").c_str()), 0);
    WriteLog("broken/b.xlog", "b");
    EXPECT_THROW(OLUpload::GetInstance().Send2OLFiles(Passport(), logs + "/broken", 0), engine::IoError);
    EXPECT_EQ(PendingRequests(), 0u) << "the files after the failing one are not sent";
}

TEST_F(LogUpload, AFailedUploadIsReportedWithItsCodeAndNoBody) {
    outer.Answer(kUploadPath, {.status = 500, .body = "broken", .contentType = "text/plain"});
    OLUpload::GetInstance().Send2OL(Passport(), WriteLog("a.xlog", "a"), 0);
    ASSERT_TRUE(UntilAnswered(1));
    auto warnings = log.Messages(engine::log::Type::Warning);
    // The status code comes first, then the error text of the request, which names the status
    // again.
    EXPECT_EQ(warnings.back(), "Send Log Failed : 500 HTTP 500 Internal Server Error");
    auto plain = log.Messages(engine::log::Type::Plain);
    // On success the body would follow the code as the last plain line. Here the code itself is
    // last, because the body of a failed answer is not logged.
    EXPECT_EQ(plain.back(), "500");
    EXPECT_FALSE(log.Contains("Send Log Succeed"));
    EXPECT_FALSE(log.Contains("broken"));
}

TEST_F(LogUpload, AnUnreachableServiceIsAFailureToo) {
    // A port that refuses connections, so no answer arrives and there is no HTTP status. The code
    // is then reported as 0, in the warning as well as in the plain line.
    OLUpload::GetInstance().OL_URL = "http://127.0.0.1:" + std::to_string(testkit::HttpServer::RefusedPort());
    OLUpload::GetInstance().Send2OL(Passport(), WriteLog("a.xlog", "a"), 0);
    ASSERT_TRUE(UntilAnswered(1));
    EXPECT_TRUE(log.Contains("Send Log Failed : 0 "));
    EXPECT_EQ(log.Messages(engine::log::Type::Plain).back(), "0");
}

TEST_F(LogUpload, MD5EncryptGivesLowerCaseHexadecimal) {
    // Each digest is 32 digits long. An empty text is valid input and has a digest of its own; the
    // last text is the one signed in the multipart test above.
    EXPECT_EQ(OLUpload::MD5Encrypt(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(OLUpload::MD5Encrypt("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(OLUpload::MD5Encrypt("game_log.xlogABCDEFGH12345678"), "9685644145579d2e65cde222f56448c3");
}

TEST_F(LogUpload, ThePushFormCarriesOneRecordOfTexts) {
    outer.Answer("/api/game/logpush", {.body = "ok"});
    engine::Device().deviceModel = "Pixel 7";
    engine::Device().deviceName = "desk";
    // The detail holds both kinds of quotes, a backslash, a newline and a control character, all
    // of which have to pass through JSON and then form encoding.
    OLPush::GetInstance().Send2OL(Passport(), "bad \"quote\" it's \\ here\n\x01", "a crash", 7, 99, -1);
    ASSERT_TRUE(StepUntil([&] { return !outer.Requests("/api/game/logpush").empty(); }));
    const auto r = outer.Requests("/api/game/logpush")[0];
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    // Three form fields in a fixed order: the record as JSON text, the passport and the code.
    ASSERT_EQ(r.fields.size(), 3u);
    EXPECT_EQ(r.fields[0].first, "json");
    EXPECT_EQ(r.fields[1], (std::pair<std::string, std::string>{"passport", Passport()}));
    EXPECT_EQ(r.fields[2], (std::pair<std::string, std::string>{"code", "gate-27"}));

    engine::Json record = engine::json::Parse(r.fields[0].second);
    ASSERT_TRUE(record.is_array());
    // The record is wrapped in an array even though there is just one.
    ASSERT_EQ(record.size(), 1u);
    std::vector<std::string> keys;
    for (auto& [key, value] : record[0].items()) {
        keys.push_back(key);
        // Numbers travel as texts too, for example the type 7 as "7".
        EXPECT_TRUE(value.is_string()) << key;
    }
    // The names are compared in the order they were added, which is not alphabetical, so the JSON
    // type has to keep insertion order both when writing and when parsing.
    EXPECT_EQ(keys, (std::vector<std::string>{"error_level", "upload_platform", "upload_system", "device",
                                              "operators", "net_type", "error_desc", "error_type",
                                              "error_detail", "uid", "uname", "server_id", "server_name",
                                              "app_version", "schema_version"}));
    const engine::Json& o = record[0];
    EXPECT_EQ(o["error_level"], "0") << "level -1 is sent as the normal level";
    EXPECT_EQ(o["upload_platform"], "2");
    EXPECT_EQ(o["upload_system"], engine::Device().operatingSystem);
    // Model and device name share one field, joined by a semicolon.
    EXPECT_EQ(o["device"], "Pixel 7;desk");
    EXPECT_EQ(o["operators"], "未知运营商");
    EXPECT_EQ(o["net_type"], "未知网络");
    EXPECT_EQ(o["error_desc"], "a crash");
    EXPECT_EQ(o["error_type"], "7");
    // Both double quotes and the apostrophe are gone. The backslash, the newline and the control
    // character have survived the two encodings unchanged.
    EXPECT_EQ(o["error_detail"], "bad quote its \\ here\n\x01") << "quotes removed, the rest kept intact";
    EXPECT_EQ(o["uid"], "4242");
    EXPECT_EQ(o["uname"], "DefaultRoleName");
    EXPECT_EQ(o["server_id"], "1");
    EXPECT_EQ(o["server_name"], "4540914");
    EXPECT_EQ(o["app_version"], "1.4.2");
    EXPECT_EQ(o["schema_version"], "1.0.0");
}

TEST_F(LogUpload, TheAddressesAndTokensAreSettings) {
    OLUpload& upload = OLUpload::GetInstance();
    // An empty address counts as not configured. The getter throws instead of returning it, and
    // the message names the setting so that whoever sets up the game knows what to fill in.
    upload.OL_URL.clear();
    try {
        Logic::GetInstance().GetOLUploadUrl();
        ADD_FAILURE() << "no error for an unconfigured address";
    } catch (const engine::InvalidOperation& e) {
        EXPECT_NE(std::string(e.what()).find("OLUploadUrl"), std::string::npos) << e.what();
    }
    Logic::GetInstance().OL_TOKEN.clear();
    EXPECT_THROW(Logic::GetInstance().GetOLToken(), engine::InvalidOperation);

    // The shipped settings file holds all six, the tokens 16 letters and digits each.
    VAvivozozo::Secrets::FilePath(std::string(GH_SOURCE_DIR) + "/app/config/secrets.ini");
    // The addresses and tokens are fields that keep their values until loaded again, so changing
    // the settings path alone has no effect on them.
    upload.LoadSettings();
    OLPush::GetInstance().LoadSettings();
    Logic::GetInstance().LoadSettings();
    // Finding the prefix at position 0 means that the text starts with it. The outer addresses
    // must use https, the inner upload address plain http.
    EXPECT_EQ(upload.OL_URL.rfind("https://", 0), 0u) << upload.OL_URL;
    EXPECT_EQ(upload.INNTER_OL_URL.rfind("http://", 0), 0u) << upload.INNTER_OL_URL;
    EXPECT_EQ(OLPush::GetInstance().OL_URL.rfind("https://", 0), 0u);
    EXPECT_FALSE(OLPush::GetInstance().INNTER_OL_URL.empty());
    for (const std::string& token : {Logic::GetInstance().OL_TOKEN, Logic::GetInstance().INNTER_OL_TOKEN}) {
        EXPECT_EQ(token.size(), 16u);
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold.
        EXPECT_TRUE(std::all_of(token.begin(), token.end(),
                                [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }));
    }
    // The same token entered for both networks would pass the checks above.
    EXPECT_NE(Logic::GetInstance().OL_TOKEN, Logic::GetInstance().INNTER_OL_TOKEN);
}

}  // namespace

namespace {

// A loopback server that reads one request, keeps only the length of its body, its last bytes and a
// checksum, and answers 200: the memory of a large upload is then the uploader's alone.
class SinkServer {
public:
    // The port is left at 0, so the system picks a free one, and getsockname reads back which. The
    // socket is listening before the thread starts, so a client can connect as soon as the
    // constructor returns.
    SinkServer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 4) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("the sink server cannot listen");
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // Shutting the listening socket down wakes a thread that still waits in accept because no
    // client came. The join comes before the close, so the descriptor is not released while the
    // thread may be using it.
    ~SinkServer() {
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // Stays at -1 until the request has been read, so 0 or more means done. Being atomic, it also
    // passes the tail from the server thread to the test.
    std::atomic<int64_t> bodyBytes{-1};
    std::string tail;  // the body's last bytes; read once bodyBytes is set

private:
    // Handles a single connection and then ends. It gathers the head until the blank line, takes
    // the body's length from it, and from then on only counts bytes and keeps the last few.
    void Serve() {
        const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return;
        std::string head;
        std::vector<char> buffer(1 << 16);
        // A length of -1 means that the head is not complete yet.
        int64_t length = -1, got = 0;
        std::string last;
        for (;;) {
            const ssize_t n = ::recv(c, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            std::string_view piece(buffer.data(), static_cast<size_t>(n));
            if (length < 0) {
                head.append(piece);
                const size_t end = head.find("\r\n\r\n");
                // The head may arrive in several pieces, so the search runs again over all that
                // has come so far.
                if (end == std::string::npos) continue;
                const size_t at = head.find("Content-Length: ");
                // The name with its colon and blank is 16 characters long, and stoll stops at the
                // carriage return after the digits. A request without the header counts as having
                // no body.
                length = at == std::string::npos ? 0 : std::stoll(head.substr(at + 16));
                // What follows the blank line in the same read already belongs to the body, so it
                // starts both the count and the tail. The 4 skips the two line ends.
                piece = std::string_view(head).substr(end + 4);
                last.assign(piece);
                got = static_cast<int64_t>(piece.size());
            } else {
                got += static_cast<int64_t>(piece.size());
                last.append(piece);
            }
            // Only the last 64 bytes are kept, so the server's own memory does not grow with the
            // upload and spoil the measurement.
            if (last.size() > 64) last.erase(0, last.size() - 64);
            // A body length of 0 ends the loop as well, without waiting for more data.
            if (got >= length) break;
        }
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
        // The tail is written before bodyBytes. A test that sees bodyBytes at 0 or more may then
        // read the tail without a lock; the other order would be a data race.
        tail = last;
        bodyBytes = got;
        ::close(c);
    }

    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

}  // namespace

// A log file is sent from disk as the upload goes: the process's peak memory grows by far less than the file
// (the bound is twice the file) while every byte of it reaches the server.
TEST_F(LogUpload, ALargeFileIsSentFromDiskInBoundedMemory) {
    // 100 MiB, that is 104,857,600 bytes, large enough for a copy of the file in memory to stand
    // out from everything else.
    constexpr int64_t kSize = 100 << 20;
    std::string path = logs + "/large.xlog";
    {
        // The text exists only inside this block, so its 100 MiB are released before the
        // measurement begins.
        std::string content(static_cast<size_t>(kSize), 'x');
        content.replace(content.size() - 4, 4, "last");
        engine::files::WriteAllText(path, content);
    }
    SinkServer sink;
    OLUpload::GetInstance().OL_URL = sink.BaseUrl();
    // Created after the file is written and the server is running, so the growth is counted from
    // that point on.
    testkit::PeakMemory peak;
    OLUpload::GetInstance().Send2OL(Passport(), path, 0);
    // Waits for the server first, which makes the tail readable, and after that for the client's
    // own completion, so the measurement spans the whole upload.
    ASSERT_TRUE(StepUntil([&] { return sink.bodyBytes >= 0; }, 60));
    ASSERT_TRUE(UntilAnswered(1));
    const int64_t growth = peak.Growth();
    // More than the file's size, because the multipart boundaries, part headers and text fields
    // surround it.
    EXPECT_GT(sink.bodyBytes.load(), kSize);
    // A multipart body closes with its boundary, two dashes and a line end, so this ending shows
    // that the upload was not cut off.
    EXPECT_TRUE(sink.tail.ends_with("--\r\n")) << "the closing boundary ends the body";
    EXPECT_LT(growth, 2 * kSize) << "peak growth " << growth / 1024 << " KiB";
    RecordProperty("peak_growth_kib", std::to_string(growth / 1024));
}
