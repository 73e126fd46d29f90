// The packaged-asset stream over the Java asset reader: the desktop reader over a real file, and scripted
// readers for the answers a phone may give.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/java/Bridge.h"
#include "services/AndroidStream.h"
#include "testkit/FakeJava.h"
#include "testkit/TempFolder.h"

using KVPublic::AndroidStream;
using Origin = engine::Stream::Origin;
namespace java = engine::java;
namespace files = engine::files;

namespace {

constexpr const char* kAssetClass = "com.kovalt.assetreader.AssetReader$Asset";

// A scripted asset reader over bytes in memory, whose Read answers `surplus` bytes more than asked (as far as
// the data goes) and moves its position past all of them, or answers null when `nullRead` is set.
struct ScriptedReader {
    // The handlers installed below hold their own shared pointer to this state, so it lives as
    // long as the fake does, and a test can still change it after the reader is built, as the
    // null-answer test does.
    struct State {
        engine::Bytes data;
        int64_t pos = 0;
        size_t surplus = 0;
        bool nullRead = false;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    std::shared_ptr<testkit::FakeJavaClass> fake;

    // Build the reader before the stream that should use it: the constructor installs the fake
    // under the stream's Java class name, and the stream looks the class up when it opens.
    // IsAssetExist answers true for whatever name is asked, so tests may open paths that name no
    // file.
    explicit ScriptedReader(std::string_view data, size_t surplus = 0) {
        state->data = engine::ToBytes(data);
        state->surplus = surplus;
        auto st = state;
        fake = testkit::FakeJavaClass::Install(AndroidStream::kClassName);
        fake->On("IsAssetExist", true)
            .On("CreateAsset", fake->NewObject(kAssetClass))
            .On("GetLength", [st](java::Invocation&) { return java::Value(int64_t(st->data.size())); })
            .On("GetPos", [st](java::Invocation&) { return java::Value(st->pos); })
            .On("Read",
                [st](java::Invocation& inv) {
                    if (st->nullRead) return java::Value();
                    const int64_t size = int64_t(st->data.size());
                    // Seek lets the position go past the end, so the start is lowered to the size
                    // here; without that the iterator range below would begin beyond the data.
                    const int64_t from = std::min(st->pos, size);
                    // With 10 bytes, position 0, 3 asked and a surplus of 4, the answer runs from
                    // 0 to 7. At position 8 the same request stops at 10 and gives two bytes.
                    const int64_t to = std::min(size, from + inv.Arg(0).Int() + int64_t(st->surplus));
                    // The larger value is kept so that a read from beyond the end does not pull
                    // the position back: at position 12 of 10 bytes both ends are 10, the answer
                    // is empty and the position stays 12.
                    st->pos = std::max(st->pos, to);
                    return java::Value(engine::Bytes(st->data.begin() + from, st->data.begin() + to));
                })
            .On("Seek",
                [st](java::Invocation& inv) {
                    // The second argument indexes this table: 0 counts from the start, 1 from the
                    // current position, 2 from the end. The offset is signed, so -3 from the end
                    // of 10 bytes gives 7.
                    const int64_t base[] = {0, st->pos, int64_t(st->data.size())};
                    const int64_t to = base[inv.Arg(1).Int()] + inv.Arg(0).Long();
                    if (to < 0) java::ThrowJava("java.io.IOException", "seek before the start");
                    // The position is assigned and answered in one step; a target before the start
                    // has thrown above, so a failed seek leaves it unchanged.
                    return java::Value(st->pos = to);
                })
            .On("Close", java::Value());
    }
    // Counts the calls recorded since the last ClearCalls on the fake, or since it was installed.
    size_t CountOf(std::string_view member) const { return fake->Calls(member).size(); }
};

// Gives each test a fresh temporary device folder holding one known asset. A test that installs no
// reader of its own runs on the desktop one, which reads this folder.
class AndroidStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice(dir.path());
        // Read only after the device reset, which sets the folder that the paths are built on.
        assets = engine::Device().streamingAssetsPath;
        files::CreateFolder(assets + "/video");
        // Gives 37 letters, wrapping to A after Z, with a line feed after each index divisible by
        // three. That makes 13 line feeds and 50 bytes in all, so altered line ends would show up
        // as a wrong length or content.
        for (int i = 0; i < 37; ++i)
            content += char('A' + i % 26) + std::string(i % 3 == 0 ? "\n" : "");
        files::WriteAllText(assets + "/video/share.mp4", content);
    }
    void TearDown() override { engine::ResetDevice(); }

    // Reads what is left in chunks of `chunk` bytes.
    static std::string ReadRest(AndroidStream& s, size_t chunk) {
        std::string out;
        std::string buffer(chunk, '\0');
        for (;;) {
            // Only a read of zero bytes ends the loop; a short read is appended and followed by
            // another, so the result does not depend on how the stream divides the data.
            size_t n = s.Read(std::span(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size()));
            if (n == 0) return out;
            EXPECT_LE(n, chunk);
            out.append(buffer, 0, n);
        }
    }

    testkit::TempFolder dir;
    testkit::JavaBridgeScope bridge;
    std::string assets;
    std::string content;
};

TEST_F(AndroidStreamTest, IsAssetExistAsksJavaAboutTheNameAfterTheMarker) {
    struct Case {
        std::string path;
        std::string asked;
    };
    // The third row holds both marker spellings: the cut falls after the first "!assets/", and the
    // later "!/assets/" stays part of the name. Paths without a marker are handed over whole, even
    // absolute ones.
    const Case cases[] = {
        {"jar:file:///data/app/x/base.apk!/assets/video/share.mp4", "video/share.mp4"},
        {"jar:file:///data/app/x/base.apk!assets/video/share.mp4", "video/share.mp4"},
        {"a!assets/b!/assets/c", "b!/assets/c"},
        {"video/share.mp4", "video/share.mp4"},
        {"/storage/emulated/0/video/share.mp4", "/storage/emulated/0/video/share.mp4"},
    };
    auto reader = testkit::FakeJavaClass::Install(AndroidStream::kClassName);
    // Answers chained for one method are given in turn. The five calls below thus receive true,
    // false, null, null, null, and a null must count as "does not exist".
    reader->On("IsAssetExist", true).On("IsAssetExist", false).On("IsAssetExist", java::Value());
    const bool answers[] = {true, false, false, false, false};  // the last answer (null) repeats
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(AndroidStream::IsAssetExist(cases[i].path), answers[i]) << cases[i].path;
        EXPECT_EQ(reader->Calls().back().args, (std::vector<java::Value>{cases[i].asked})) << cases[i].path;
    }
    EXPECT_EQ(AndroidStream::ParsePath("x!/assets/y"), "y");

    // A Java exception must not be turned into a plain "no", or a caller could not tell a refused
    // lookup from a missing asset.
    reader->Throws("IsAssetExist", "java.lang.SecurityException", "no access");
    EXPECT_THROW(AndroidStream::IsAssetExist("video/share.mp4"), java::Exception);
}

TEST_F(AndroidStreamTest, IsAssetExistOnTheDesktopReader) {
    EXPECT_TRUE(AndroidStream::IsAssetExist("video/share.mp4"));
    EXPECT_TRUE(AndroidStream::IsAssetExist(assets + "/video/share.mp4"));  // the full path of this desktop
    EXPECT_TRUE(AndroidStream::IsAssetExist("jar:file:///x/base.apk!/assets/video/share.mp4"));
    EXPECT_FALSE(AndroidStream::IsAssetExist("video/missing.mp4"));
    // A folder in the asset tree is not an asset, although the path exists.
    EXPECT_FALSE(AndroidStream::IsAssetExist("video"));
    EXPECT_FALSE(AndroidStream::IsAssetExist("x!/assets/../secret"));
}

// Every start position, reached from each origin, then everything after it in chunks of several sizes: the
// desktop reader, and readers that answer more than asked.
TEST_F(AndroidStreamTest, ReadsTheWholeFileFromEveryStartAndOrigin) {
    const int64_t n = int64_t(content.size());
    for (size_t surplus : {size_t(0), size_t(1), size_t(5), size_t(100)}) {
        // Declared before the stream so that it is destroyed after it: the stream's destructor
        // still calls Close on the scripted class.
        std::optional<ScriptedReader> scripted;
        if (surplus > 0) scripted.emplace(content, surplus);  // surplus 0: the desktop reader over the file
        AndroidStream s(assets + "/video/share.mp4");
        ASSERT_EQ(s.Length(), n);
        EXPECT_EQ(ReadRest(s, 64), content) << surplus;
        // Runs two positions past the end as well, since seeking there is allowed and must simply
        // read nothing.
        for (int64_t start = 0; start <= n + 2; ++start) {
            const std::string expected = start < n ? content.substr(size_t(start)) : "";
            for (Origin origin : {Origin::Begin, Origin::Current, Origin::End}) {
                // Move somewhere else first so that Current is measured from a position of its own.
                const int64_t from = (start * 7 + 3) % (n + 1);
                ASSERT_EQ(s.Seek(from, Origin::Begin), from);
                // For start 10 of 50 bytes the stream first stands at (10 * 7 + 3) % 51 = 22, so
                // the offset is 10 from the beginning, -12 from the current position and -40 from
                // the end. All three must land on 10.
                const int64_t offset = origin == Origin::Begin     ? start
                                       : origin == Origin::Current ? start - from
                                                                   : start - n;
                ASSERT_EQ(s.Seek(offset, origin), start) << surplus << " " << start;
                EXPECT_EQ(s.Position(), start);
                for (size_t chunk : {size_t(1), size_t(4), size_t(64)}) {
                    // Each chunk size needs its own seek, because the previous pass has left the
                    // stream at the end.
                    s.Seek(start, Origin::Begin);
                    EXPECT_EQ(ReadRest(s, chunk), expected)
                        << "surplus " << surplus << " start " << start << " origin " << int(origin)
                        << " chunk " << chunk;
                    // Reading to the end leaves the position at the length, but a start beyond the
                    // end, 51 or 52 here, must stay where it was. A surplus answer must not show
                    // in the position either.
                    EXPECT_EQ(s.Position(), std::max(start, n));
                }
            }
        }
    }
}

TEST_F(AndroidStreamTest, AnAnswerLongerThanAskedIsCutAndTheRestReadNext) {
    ScriptedReader reader("0123456789", 4);
    // The constructor's existence question is answered true for this name, and the bytes come from
    // the script.
    AndroidStream s("x!/assets/video.mp4");
    uint8_t buffer[8] = {'.', '.', '.', '.', '.', '.', '.', '.'};
    EXPECT_EQ(s.Read(std::span(buffer, 3)), 3u);  // Java answered 7 bytes
    EXPECT_EQ(engine::ToText(buffer), "012.....");
    // Java's own position is 7 by now, yet the stream counts only the three bytes it delivered. If
    // it trusted Java's position, bytes 3 to 6 would be lost.
    EXPECT_EQ(s.Position(), 3);
    // Five bytes go to indexes 2 to 6, so the first two and the last byte of the buffer keep what
    // they held.
    EXPECT_EQ(s.Read(buffer, 2, 5), 5);
    EXPECT_EQ(engine::ToText(buffer), "0134567.");
    EXPECT_EQ(s.Position(), 8);
    EXPECT_EQ(s.Read(buffer, 0, 8), 2);  // what is left
    EXPECT_EQ(engine::ToText(std::span(buffer, 2)), "89");
}

TEST_F(AndroidStreamTest, ANullReadAnswerReadsNothing) {
    ScriptedReader reader("0123456789");
    reader.state->nullRead = true;
    AndroidStream s("video.mp4");
    uint8_t buffer[4] = {};
    EXPECT_EQ(s.Read(buffer), 0u);
    EXPECT_EQ(s.Read(buffer, 0, 4), 0);
    // Both overloads did ask Java, so the zero results come from the null answers and not from an
    // early return.
    EXPECT_EQ(reader.CountOf("Read"), 2u);
    EXPECT_EQ(s.Position(), 0);
}

TEST_F(AndroidStreamTest, ReadLowersTheCountToTheBufferAndAsksJavaOnlyForSomething) {
    ScriptedReader reader("0123456789");
    AndroidStream s("video.mp4");
    uint8_t buffer[6] = {};
    struct Case {
        int32_t offset;
        int32_t count;
        int32_t read;
        std::optional<int32_t> asked;  // the count Java is asked for, none when Java is not asked
    };
    // The buffer has six bytes. At offset 4 a count of 10 is lowered to 2, and at offsets 6 and 7
    // no room is left, which reads nothing and is no error. By the last case six of the ten bytes
    // are used up, so Java is asked for 6 and gives 4.
    const Case cases[] = {
        {0, 4, 4, 4}, {4, 10, 2, 2}, {6, 1, 0, {}}, {7, 1, 0, {}}, {2, 0, 0, {}}, {0, 6, 4, 6},
    };
    for (const Case& c : cases) {
        reader.fake->ClearCalls();
        EXPECT_EQ(s.Read(buffer, c.offset, c.count), c.read) << c.offset << "+" << c.count;
        auto reads = reader.fake->Calls("Read");
        ASSERT_EQ(reads.size(), c.asked ? 1u : 0u) << c.offset << "+" << c.count;
        if (c.asked) {
            EXPECT_EQ(reads[0].args, (std::vector<java::Value>{*c.asked}));
        }
    }
    // The first two cases filled the buffer with 012345; the last one put 6789 over its first four
    // bytes and left 45 standing.
    EXPECT_EQ(engine::ToText(buffer), "678945");
    EXPECT_EQ(s.Read(std::span<uint8_t>()), 0u);
    // Negative values are refused with an exception, unlike an offset past the buffer's end, which
    // only reads nothing.
    EXPECT_THROW(s.Read(buffer, -1, 2), engine::ArgumentError);
    EXPECT_THROW(s.Read(buffer, 0, -2), engine::ArgumentError);
    EXPECT_EQ(reader.CountOf("Read"), 1u);  // the calls of the last case only
}

TEST_F(AndroidStreamTest, OpeningLogsThePathAndAMissingFileFails) {
    engine::log::Capture log;
    {
        AndroidStream s("jar:file:///x/base.apk!/assets/video/share.mp4");
        EXPECT_TRUE(s.CanRead());
        EXPECT_TRUE(s.CanSeek());
        EXPECT_FALSE(s.CanWrite());
    }
    // The logged text holds the name after the marker, not the full path that was passed in.
    EXPECT_EQ(log.Messages(engine::log::Type::Warning),
              (std::vector<std::string>{"打印视频获取路径：video/share.mp4"}));
    log.Clear();
    try {
        AndroidStream s("jar:file:///x/base.apk!/assets/video/missing.mp4");
        ADD_FAILURE() << "opened a missing file";
    } catch (const engine::NotFound& e) {
        // The exception carries the same text that is logged, so either one identifies the asset.
        EXPECT_STREQ(e.what(), "file not exist video/missing.mp4");
    }
    EXPECT_EQ(log.Messages(engine::log::Type::Plain),
              (std::vector<std::string>{"file not exist video/missing.mp4"}));
    // Neither the closed stream nor the failed opening may leave a Java handle behind.
    EXPECT_EQ(java::LiveObjectCount(), 0u);
}

TEST_F(AndroidStreamTest, CloseClosesTheJavaAssetOnceAndReleasesIt) {
    ScriptedReader reader("0123456789");
    {
        AndroidStream s("video.mp4");
        EXPECT_EQ(java::LiveObjectCount(), 1u);
        s.Close();
        // A second Close does nothing, so callers may close explicitly and still let the
        // destructor run.
        s.Close();
        EXPECT_EQ(reader.CountOf("Close"), 1u);
        EXPECT_EQ(java::LiveObjectCount(), 0u);
        uint8_t buffer[2];
        // After Close the handle is gone, so each of these must throw before it reaches Java.
        EXPECT_THROW(s.Read(buffer), engine::InvalidOperation);
        EXPECT_THROW(s.Read(buffer, 0, 2), engine::InvalidOperation);
        EXPECT_THROW(s.Seek(0, Origin::Begin), engine::InvalidOperation);
        EXPECT_THROW(s.Length(), engine::InvalidOperation);
        EXPECT_THROW(s.Position(), engine::InvalidOperation);
    }
    EXPECT_EQ(reader.CountOf("Close"), 1u);
    {
        AndroidStream s("video.mp4");  // the destructor closes
    }
    EXPECT_EQ(reader.CountOf("Close"), 2u);
    EXPECT_EQ(java::LiveObjectCount(), 0u);

    // A Java Close that fails still releases the handle; from the destructor it is logged.
    reader.fake->Throws("Close", "java.io.IOException", "close failed");
    {
        AndroidStream s("video.mp4");
        // The error reaches the caller only after the handle has been given up, which is why the
        // next Close has nothing left to do and does not throw.
        EXPECT_THROW(s.Close(), java::Exception);
        EXPECT_EQ(java::LiveObjectCount(), 0u);
        s.Close();
    }
    engine::log::Capture log;
    { AndroidStream s("video.mp4"); }
    // An exception leaving a destructor would end the program, so the failure can only be reported
    // through the log.
    EXPECT_TRUE(log.Contains("close failed"));
    EXPECT_EQ(java::LiveObjectCount(), 0u);
}

TEST_F(AndroidStreamTest, WritingAndResizingAreNotOffered) {
    AndroidStream s("video/share.mp4");
    const uint8_t data[1] = {1};
    EXPECT_THROW(s.Write(data), engine::NotImplemented);
    EXPECT_THROW(s.Flush(), engine::NotImplemented);
    EXPECT_THROW(s.SetLength(3), engine::NotImplemented);
    // Position with an argument is the setter, which throws although Seek works; the overload
    // without one still answers.
    EXPECT_THROW(s.Position(3), engine::NotImplemented);
    EXPECT_EQ(s.Position(), 0);
}

TEST_F(AndroidStreamTest, JavaExceptionsReachTheCaller) {
    AndroidStream s("video/share.mp4");
    try {
        s.Seek(-1, Origin::Begin);  // the desktop reader refuses a position before the start
        ADD_FAILURE() << "no exception";
    } catch (const java::Exception& e) {
        // The Java class name travels with the exception, so callers can tell kinds of failure
        // apart.
        EXPECT_EQ(e.JavaClass(), "java.lang.IllegalArgumentException");
    }
    auto reader = testkit::FakeJavaClass::Install(AndroidStream::kClassName);
    reader->Throws("CreateAsset", "java.io.IOException", "package unreadable");
    EXPECT_THROW(AndroidStream("video/share.mp4"), java::Exception);
}

}  // namespace
