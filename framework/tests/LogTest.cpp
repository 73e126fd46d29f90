// The logging facade, the default helper and the file-logger wrapper: against a recording stand-in of the
// native library, and end to end with our library and xlogcat.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "engine/Bytes.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/device/NativeLibrary.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"
#include "framework/log/DefaultLogHelper.h"
#include "framework/log/Log.h"
#include "framework/sdk/xlog/LogFlusher.h"
#include "framework/sdk/xlog/Logger.h"
#include "framework/sdk/xlog/XLogDll.h"
#include "native/xlog/Crypto.h"
#include "native/xlog/Reader.h"
#include "native/xlog/Writer.h"
#include "testkit/framework/FrameworkFixture.h"

using KVPublic::XLog::Logger;
using KVPublic::XLog::XLogDll;
using VAvivozozo::DefaultLogHelper;
using VAvivozozo::Log;

namespace {

// One recorded call to the native library. What a, b and c hold depends on fn: for init they are
// the crypt, simple and multi flags, for write and level only a is used and holds the level.
struct Call {
    std::string fn;
    std::string text;
    std::string prefix;
    double interval = 0;
    int32_t a = 0, b = 0, c = 0;
};
// The native functions are plain function pointers with no context argument, so the fakes share
// this global list. SetUp empties it for each test.
std::vector<Call> g_calls;

void FakeInit(const char* dir, const char* prefix, double interval, int32_t crypt, int32_t simple,
              int32_t multi) {
    g_calls.push_back({"init", dir, prefix, interval, crypt, simple, multi});
}
// The content arrives as a C string, so a NUL inside an entry would cut the recorded text short.
void FakeWrite(int32_t level, const char* content) {
    g_calls.push_back({"write", content, "", 0, level});
}
void FakeLevel(int32_t level) {
    g_calls.push_back({"level", "", "", 0, level});
}
void FakeFlush() {
    g_calls.push_back({"flush"});
}

// Only the write calls, in the order they came, so that init, level and flush calls do not shift
// the indexes a test compares.
std::vector<Call> Writes() {
    std::vector<Call> out;
    for (const auto& c : g_calls)
        if (c.fn == "write") out.push_back(c);
    return out;
}
size_t CountOf(const std::string& fn) {
    return static_cast<size_t>(
        std::count_if(g_calls.begin(), g_calls.end(), [&](const Call& c) { return c.fn == fn; }));
}

}  // namespace

// Runs the logging code against a fake native library and a booted player with two empty scenes.
// Tests that need a real or a broken library rebind XLogDll themselves and reset Logger after it.
class LogTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        g_calls.clear();
        engine::NativeLibrary::Register(
            "xlog_fake", {{"XLog_initialization_Async", engine::NativeLibrary::Function(&FakeInit)},
                          {"XLog_Write", engine::NativeLibrary::Function(&FakeWrite)},
                          {"XLog_SetLevel", engine::NativeLibrary::Function(&FakeLevel)},
                          {"XLog_appender_flush_sync", engine::NativeLibrary::Function(&FakeFlush)}});
        // The same fake without the flush function, for the case of a library that is found but
        // incomplete.
        engine::NativeLibrary::Register(
            "xlog_partial", {{"XLog_initialization_Async", engine::NativeLibrary::Function(&FakeInit)},
                             {"XLog_Write", engine::NativeLibrary::Function(&FakeWrite)},
                             {"XLog_SetLevel", engine::NativeLibrary::Function(&FakeLevel)}});
        // The fake is bound and the logger reset before any test sets a helper, because setting
        // the helper is what starts the file logger.
        XLogDll::ResetForTest("xlog_fake");
        Logger::ResetForTest();
        player = std::make_unique<engine::Player>();
        player->Scenes().Register("Main", nullptr);
        player->Scenes().Register("Other", nullptr);
        player->Boot();
    }
    // The helper and the logger go before the player, and the library binding is put back last, so
    // whatever the player's end still flushes meets the binding the test used.
    void TearDown() override {
        Log::SetLogHelperForTest();
        Logger::ResetForTest();
        player.reset();
        XLogDll::ResetForTest();
        FrameworkTest::TearDown();
    }
    std::unique_ptr<engine::Player> player;
};

// Neither the engine log nor the native library sees anything. The empty call list also shows that
// the file logger is not started by logging, only by setting a helper.
TEST_F(LogTest, WithoutAHelperNothingIsWritten) {
    engine::log::Capture log;
    Log::Info("before the helper");
    Log::Error("{0}", 5);
    Log::Debug("d");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(LogTest, SettingTheHelperStartsTheFileLoggerOnce) {
    Log::SetLogHelper(std::make_shared<DefaultLogHelper>());
    // Starting takes two native calls, and the order counts: first init, then the level.
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].fn, "init");
    EXPECT_EQ(g_calls[0].text, engine::Device().persistentDataPath + "/logfile/");
    EXPECT_EQ(g_calls[0].prefix, "log");
    EXPECT_EQ(g_calls[0].interval, 15.0);
    EXPECT_EQ(g_calls[0].a, 1);  // encrypted
    EXPECT_EQ(g_calls[0].b, 1);  // simple format
    EXPECT_EQ(g_calls[0].c, 0);  // one file per day
    EXPECT_EQ(g_calls[1].fn, "level");
    // Level 2 is the number that plain entries are written with, so nothing the tests log falls
    // below it.
    EXPECT_EQ(g_calls[1].a, 2);
    // The public key setting is where the library reads it.
    EXPECT_EQ(engine::files::ReadAllText(engine::Device().persistentDataPath + "/logfile/xlog.pubkey"),
              VAvivozozo::Secrets::Get("XLogPublicKey") + "\n");
    ASSERT_NE(Logger::Instance(), nullptr);
    EXPECT_TRUE(Logger::Instance()->ConnectPlinthLog());
    // The flusher is a component on a game object of its own, found by name.
    engine::GameObject* flusher = engine::scene::Find("PublicXLog");
    ASSERT_NE(flusher, nullptr);
    EXPECT_NE(flusher->GetComponent<KVPublic::XLog::LogFlusher>(), nullptr);
    // Living in the keep-alive scene is what lets the object outlast the scene change at the end
    // of this test.
    EXPECT_TRUE(flusher->GetScene()->IsKeepAlive());

    // A second helper replaces the first and sets the level again; the logger stays as it was.
    auto second = std::make_shared<DefaultLogHelper>();
    Log::SetLogHelper(second);
    EXPECT_EQ(Log::LogHelper(), second);
    // Two helpers were set by now: init still counts one, level counts two.
    EXPECT_EQ(CountOf("init"), 1u);
    EXPECT_EQ(CountOf("level"), 2u);
    // Loading another scene unloads the ordinary objects of the present one. The step lets the
    // load take effect before the flusher is looked up again.
    player->Scenes().Load("Other");
    player->Step(1.0 / 64);
    EXPECT_NE(engine::scene::Find("PublicXLog"), nullptr);
}

// Each entry is checked at two places: in the engine's log, where the capture sees message and
// type, and at the native library, where the fake sees a level number and the text with a newline
// added.
TEST_F(LogTest, TheDefaultHelperAndTheFileEntries) {
    Log::SetLogHelper(std::make_shared<DefaultLogHelper>());
    engine::log::Capture log;
    g_calls.clear();
    Log::Debug("x");
    // With no argument given the text is not treated as a format, so the braces stay.
    Log::Info("i {0}");
    Log::Warning("w");
    Log::Error("e");
    Log::Error("e {0}/{1}", 7);  // the argument does not fit: written as it stands, then the argument
    Log::Error("value {0}", 7);
    // The count belongs to the whole process, so the test compares with the value before the call
    // instead of a fixed number.
    uint64_t fatal = Log::FatalCount();
    Log::Fatal("f");
    EXPECT_EQ(Log::FatalCount(), fatal + 1);
    // From here the entries go to the engine's log directly, past the Log facade. They must reach
    // the file all the same, because the file logger hooks the engine's log and not the helper.
    engine::log::Exception("boom", "at A\nat B");
    engine::log::Assert("assert");
    // The explicit length of 10 (3 + 1 + 6) keeps the NUL and what follows it. Built from the
    // literal alone, the string would end after "nul".
    engine::log::Info(std::string("nul\0inside", 10));

    auto lines = log.Lines();
    // Ten calls give nine lines: Fatal only raises its counter and logs nothing.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0].message, "<color=#888888>x</color>");
    EXPECT_EQ(lines[0].type, engine::log::Type::Plain);
    EXPECT_EQ(lines[1].message, "i {0}");
    EXPECT_EQ(lines[2].type, engine::log::Type::Warning);
    EXPECT_EQ(lines[3].type, engine::log::Type::Error);
    EXPECT_EQ(lines[4].message, "e {0}/{1} 7");
    EXPECT_EQ(lines[5].message, "value 7");

    // Plain entries have level 2, warnings 3, and errors, exceptions and asserts share 4. An
    // exception is written as its message, then its stack on the lines below. The NUL of the last
    // entry becomes the three bytes of U+FFFD, since the C string handed to the library would
    // otherwise end there.
    std::vector<std::pair<int, std::string>> expected = {
        {2, "<color=#888888>x</color>\n"},
        {2, "i {0}\n"},
        {3, "w\n"},
        {4, "e\n"},
        {4, "e {0}/{1} 7\n"},
        {4, "value 7\n"},
        {4, "boom\nat A\nat B\n"},
        {4, "assert\n"},
        {2, "nul\xEF\xBF\xBDinside\n"},
    };
    auto writes = Writes();
    ASSERT_EQ(writes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(writes[i].a, expected[i].first) << i;
        EXPECT_EQ(writes[i].text, expected[i].second) << i;
    }
    // A listener of every entry.
    std::vector<std::string> heard;
    // The handler gets the line without the added newline, so the warning is heard as "heard@3".
    Logger::s_LogCallbackHandler = [&](const std::string& line, const std::string&,
                                       KVPublic::XLog::LogLevel level) {
        heard.push_back(line + "@" + std::to_string(static_cast<int>(level)));
    };
    engine::log::Warning("heard");
    // The handler is static and the lambda refers to a local vector, so it has to be taken off
    // before that vector goes out of scope.
    Logger::s_LogCallbackHandler = nullptr;
    EXPECT_EQ(heard, std::vector<std::string>{"heard@3"});
    // Detached, the hook writes nothing more.
    Logger::SetConnectPlinthLog(false);
    engine::log::Info("after");
    // The one extra write is the "heard" entry; "after" added none, though it was logged to the
    // engine as usual.
    EXPECT_EQ(Writes().size(), expected.size() + 1);
}

TEST_F(LogTest, PauseDestroyAndQuitFlush) {
    Log::SetLogHelper(std::make_shared<DefaultLogHelper>());
    g_calls.clear();
    player->Pause(true);
    // The step delivers the change of pause state. Pausing flushes once, while resuming below adds
    // no flush.
    player->Step(1.0 / 64);
    EXPECT_EQ(CountOf("flush"), 1u);
    player->Pause(false);
    player->Step(1.0 / 64);
    EXPECT_EQ(CountOf("flush"), 1u);
    // Destroying the flusher flushes at once, with no step in between.
    engine::DestroyImmediate(engine::scene::Find("PublicXLog"));
    EXPECT_EQ(CountOf("flush"), 2u);
    // The first flusher is gone, so a new one has to be made before quitting can flush through it.
    KVPublic::XLog::LogFlusher::Initialize();
    player->Quit();
    player->Step(1.0 / 64);
    // A lower bound only: the quit itself and the end of the flusher's object may each flush.
    EXPECT_GE(CountOf("flush"), 3u);
}

// Covers a library that cannot be found and one that lacks a function. In both cases the helper is
// still installed and the engine's log goes on; only the file log stays off, with a single
// warning.
TEST_F(LogTest, AMissingLibraryLeavesTheFileLogOff) {
    for (const char* name : {"xlog_missing", "xlog_partial"}) {
        SCOPED_TRACE(name);
        // The library is rebound before the logger is reset, so that the logger tries again with
        // the new binding when the helper is set.
        XLogDll::ResetForTest(name);
        Logger::ResetForTest();
        g_calls.clear();
        engine::log::Capture log;
        auto helper = std::make_shared<DefaultLogHelper>();
        Log::SetLogHelper(helper);
        EXPECT_EQ(Logger::Instance(), nullptr);
        EXPECT_EQ(Log::LogHelper(), helper);
        ASSERT_EQ(log.Count(engine::log::Type::Warning), 1u);
        std::string warning = log.Messages(engine::log::Type::Warning)[0];
        // The warning must say what was not found: the library's name in the first case, the
        // absent function's name in the second.
        EXPECT_NE(
            warning.find(std::string(name) == "xlog_missing" ? "xlog_missing" : "XLog_appender_flush_sync"),
            std::string::npos)
            << warning;
        Log::Info("still logged");
        // Flushing without a logger has to return quietly, since callers do not check whether the
        // file log is on.
        Logger::Flush();
        EXPECT_TRUE(log.Contains("still logged"));
        EXPECT_TRUE(Writes().empty());
        // The partial library does offer init, yet it is not called: all the functions must be
        // there before any is used.
        EXPECT_EQ(CountOf("init"), 0u);
    }
}

TEST_F(LogTest, AMissingKeySettingLeavesTheEncryptedLogOff) {
    // A path with no file behind it, so the key cannot be looked up and the logger must refuse to
    // start rather than write unencrypted.
    VAvivozozo::Secrets::FilePath(Path("no-secrets.ini"));
    engine::log::Capture log;
    Log::SetLogHelper(std::make_shared<DefaultLogHelper>());
    EXPECT_EQ(Logger::Instance(), nullptr);
    EXPECT_TRUE(log.Contains("XLogPublicKey is missing"));
    EXPECT_EQ(CountOf("init"), 0u);
    EXPECT_EQ(CountOf("level"), 1u);  // the level is set whether or not the logger started
}

namespace {

// Runs xlogcat; standard error is kept apart.
fwtest::CommandResult XLogCat(const std::string& args, std::string* err = nullptr) {
    // The process id in the name keeps test processes that run side by side from overwriting each
    // other's output.
    std::string errFile = std::string(::testing::TempDir()) + "/xlogcat-err-" + std::to_string(::getpid());
    // With standard error sent to its own file, the captured output holds the entries alone and
    // can be parsed line by line.
    auto r = fwtest::Run(fwtest::Tool("xlogcat") + " " + args + " 2>'" + errFile + "'");
    if (err) *err = engine::files::ReadAllText(errFile);
    engine::files::DeleteFile(errFile);
    return r;
}

}  // namespace

// Writes with the real library in child processes, then reads the file back with the tool and
// compares entry by entry. It goes on to check the text form, a wrong key, files cut short and the
// tool's exit codes.
TEST_F(LogTest, EncryptedLogsDecodeWithXlogcatToExactlyTheEntries) {
    auto service = xlog::KeyPair::Generate();
    auto other = xlog::KeyPair::Generate();
    ASSERT_TRUE(service && other);
    // Must be set before the children start, as they take the setting over and their loggers
    // encrypt to this public key.
    VAvivozozo::Secrets::Set("XLogPublicKey", xlog::HexKey(service->publicKey));
    const std::string keyFile = Path("service.key");
    const std::string otherKey = Path("other.key");
    engine::files::WriteAllText(keyFile, xlog::HexKey(service->privateKey) + "\n", 0600);
    engine::files::WriteAllText(otherKey, xlog::HexKey(other->privateKey) + "\n", 0600);
    const std::string folder = engine::Device().persistentDataPath + "/logfile/";
    const std::string file = folder + "log-" + xlog::Writer::LocalDay(xlog::Writer::SystemNowMs()) + ".xlog";

    // Two runs on one day: each a process of its own, each a segment of the same file.
    std::vector<engine::Json> expected;
    for (int run = 0; run < 2; ++run) {
        int status = fwtest::InChild([&] {
            // The child still has the fake library bound by SetUp. The binding goes back to the
            // default, the built-in library is registered and the logger reset, all before the
            // helper starts the logger.
            XLogDll::ResetForTest();
            XLogDll::RegisterBuiltin();
            Logger::ResetForTest();
            Log::SetLogHelper(std::make_shared<DefaultLogHelper>());
            Log::Debug("run " + std::to_string(run));
            Log::Info("\xE4\xB8\xAD\xE6\x96\x87 and {braces}");
            Log::Warning("warned");
            engine::log::Exception("boom", "at A\nat B");
            // Logs no entry, and so has no counterpart in the expected list.
            Log::Fatal("nowhere");
            for (int i = 0; i < 30; ++i) {
                Log::Error("line " + std::to_string(i));
                Logger::Flush();  // one block per entry from here on
            }
            std::exit(0);  // the library's final flush runs at exit
        });
        ASSERT_EQ(status, 0);
        // Memory written in the child does not reach the parent, so the expected entries are built
        // here a second time. Each run gives 34 of them: debug, info, warning, exception and 30
        // numbered errors, 68 for both runs.
        auto add = [&](int level, std::string text) {
            expected.push_back(engine::Json{{"level", level}, {"text", std::move(text)}});
        };
        add(2, "<color=#888888>run " + std::to_string(run) + "</color>\n");
        add(2, "\xE4\xB8\xAD\xE6\x96\x87 and {braces}\n");
        add(3, "warned\n");
        add(4, "boom\nat A\nat B\n");
        for (int i = 0; i < 30; ++i)
            add(4, "line " + std::to_string(i) + "\n");
    }
    ASSERT_TRUE(engine::files::FileExists(file));
    const engine::Bytes bytes = engine::files::ReadAllBytes(file);
    const std::string asText = engine::ToText(bytes);
    // A word that was logged in both runs must not be readable in the raw file.
    EXPECT_EQ(asText.find("warned"), std::string::npos);

    // Runs the tool in its JSON form, one object per line. The time differs from run to run, so
    // each entry is checked for having one and then loses it before the comparison.
    auto decode = [&](const std::string& path, const std::string& key, std::string* err) {
        auto r = XLogCat("--json --key '" + key + "' '" + path + "'", err);
        std::vector<engine::Json> out;
        for (const auto& line : engine::text::SplitText(r.out, '\n', engine::text::Split::SkipEmpty)) {
            engine::Json j = engine::json::Parse(line);
            EXPECT_TRUE(j.contains("time_ms"));
            j.erase("time_ms");
            out.push_back(j);
        }
        return std::pair(r.status, out);
    };
    std::string err;
    auto [status, entries] = decode(file, keyFile, &err);
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(entries, expected);
    // One segment per process, although both wrote to the same file.
    EXPECT_EQ(xlog::Decode(bytes, service->privateKey).segments, 2u);

    // Text form, and a wrong key names the file.
    auto text = XLogCat("--key '" + keyFile + "' --min-level 3 '" + file + "'");
    EXPECT_EQ(text.status, 0);
    // A minimum level of 3 keeps the warnings and drops the plain entries of level 2.
    EXPECT_NE(text.out.find("[W]["), std::string::npos);
    EXPECT_EQ(text.out.find("[I]["), std::string::npos);
    auto wrong = decode(file, otherKey, &err);
    // With a key that does not fit, the tool gives status 1 and no entries at all, not garbled
    // ones.
    EXPECT_EQ(wrong.first, 1);
    EXPECT_TRUE(wrong.second.empty());
    EXPECT_NE(err.find(file), std::string::npos) << err;

    // A file cut at random bytes decodes up to the cut.
    std::mt19937 rng(11);
    const std::string cut = Path("cut.xlog");
    for (int i = 0; i < 12; ++i) {
        size_t at = std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng);
        engine::files::WriteAllBytes(cut, engine::ByteView(bytes).first(at));
        // The same bytes decoded in this process give the number of entries the tool has to find.
        const xlog::Decoded direct = xlog::Decode(engine::ByteView(bytes).first(at), service->privateKey);
        auto [cutStatus, cutEntries] = decode(cut, keyFile, &err);
        // An assertion that ends the test, because the three-iterator std::equal below would read
        // past the end of the expected list if the tool gave more entries than that.
        ASSERT_LE(cutEntries.size(), expected.size());
        EXPECT_TRUE(std::equal(cutEntries.begin(), cutEntries.end(), expected.begin())) << "cut at " << at;
        EXPECT_EQ(cutEntries.size(), direct.records.size());
        // Status and message are checked only when the decoder itself reports damage, so a cut it
        // finds nothing wrong with makes no demand on them.
        if (!direct.Clean()) {
            EXPECT_EQ(cutStatus, 1);
            EXPECT_NE(err.find("at offset"), std::string::npos) << err;
        }
    }
    // Status 0 is success, 1 a file whose contents do not decode fully, and 2 a call that cannot
    // be carried out, such as one with no arguments or with a file that is not there.
    EXPECT_EQ(XLogCat("--help").status, 0);
    EXPECT_EQ(XLogCat("").status, 2);
    EXPECT_EQ(XLogCat("'" + Path("missing.xlog") + "'").status, 2);
}
