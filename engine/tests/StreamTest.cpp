/*
 * Holds the file stream and the memory stream to one set of rules by running the same checks over
 * a table of factories, each of which opens a stream on the same ten bytes. A fresh folder and
 * stream are made per factory, so no position or closed state carries over. The last test covers
 * what only files can run into: a path that cannot be opened.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/Errors.h"
#include "engine/io/Files.h"
#include "engine/io/Stream.h"
#include "testkit/TempFolder.h"

using namespace engine;
using testkit::TempFolder;

namespace {

// Each byte is the digit of its own offset, so the text read shows where the stream stood.
const std::vector<uint8_t> kData = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

// Both read-only streams must behave the same; each case makes one over kData.
struct Maker {
    const char* name;
    std::function<std::unique_ptr<Stream>(const TempFolder&)> make;
};

const Maker kMakers[] = {
    {"file",
     [](const TempFolder& dir) -> std::unique_ptr<Stream> {
         files::WriteAllBytes(dir / "data", kData);
         return std::make_unique<FileReadStream>(dir / "data");
     }},
    {"memory",
     [](const TempFolder&) -> std::unique_ptr<Stream> { return std::make_unique<MemoryReadStream>(kData); }},
};

// Cuts the buffer to the count Read returns, so a short read shows as a short string: asking for
// 100 at offset 7 gives "789".
std::string ReadText(Stream& s, size_t n) {
    std::string out(n, '\0');
    size_t got = s.Read({reinterpret_cast<uint8_t*>(out.data()), n});
    out.resize(got);
    return out;
}

TEST(Stream, ReadsAndSeeksFromEveryOrigin) {
    for (const auto& m : kMakers) {
        SCOPED_TRACE(m.name);
        TempFolder dir;
        auto s = m.make(dir);
        EXPECT_EQ(s->Length(), 10);
        EXPECT_EQ(ReadText(*s, 3), "012");
        EXPECT_EQ(s->Position(), 3);
        EXPECT_EQ(s->Seek(2, Stream::Origin::Current), 5);
        EXPECT_EQ(ReadText(*s, 2), "56");
        EXPECT_EQ(s->Seek(-3, Stream::Origin::End), 7);
        EXPECT_EQ(ReadText(*s, 100), "789");
        EXPECT_EQ(ReadText(*s, 1), "");
        EXPECT_EQ(s->Seek(1, Stream::Origin::Begin), 1);
        EXPECT_EQ(ReadText(*s, 1), "1");
        // Past the end is a position like any other; nothing is read there.
        EXPECT_EQ(s->Seek(5, Stream::Origin::End), 15);
        EXPECT_EQ(ReadText(*s, 4), "");
        EXPECT_EQ(s->Position(), 15);
        // Before the start is refused and the position stays.
        EXPECT_THROW(s->Seek(-1, Stream::Origin::Begin), ArgumentError);
        // From 15, stepping back 16 would land on -1.
        EXPECT_THROW(s->Seek(-16, Stream::Origin::Current), ArgumentError);
        // 10 + INT64_MAX does not fit in a signed 64-bit number; it must be refused, not wrapped
        // round to some other position.
        EXPECT_THROW(s->Seek(INT64_MAX, Stream::Origin::End), ArgumentError);
        EXPECT_EQ(s->Position(), 15);
    }
}

TEST(Stream, ReadOnlyStreamsRefuseChanges) {
    for (const auto& m : kMakers) {
        SCOPED_TRACE(m.name);
        TempFolder dir;
        auto s = m.make(dir);
        uint8_t b = 'x';
        EXPECT_THROW(s->Write({&b, 1}), NotImplemented);
        EXPECT_THROW(s->Flush(), NotImplemented);
        EXPECT_THROW(s->SetLength(3), NotImplemented);
        // Setting the position this way is refused as well, although Seek moves it.
        EXPECT_THROW(s->Position(3), NotImplemented);
        EXPECT_EQ(s->Position(), 0);
        EXPECT_EQ(s->Length(), 10);
    }
}

TEST(Stream, ClosedStreamsRefuseUse) {
    for (const auto& m : kMakers) {
        SCOPED_TRACE(m.name);
        TempFolder dir;
        auto s = m.make(dir);
        s->Close();
        // A second Close is allowed and changes nothing.
        s->Close();
        uint8_t b;
        EXPECT_THROW(s->Read({&b, 1}), InvalidOperation);
        EXPECT_THROW(s->Seek(0, Stream::Origin::Begin), InvalidOperation);
        EXPECT_THROW(s->Length(), InvalidOperation);
        EXPECT_THROW(s->Position(), InvalidOperation);
    }
}

TEST(Stream, FileStreamNamesAMissingFile) {
    TempFolder dir;
    try {
        FileReadStream s(dir / "absent.bundle");
        FAIL();
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("absent.bundle"), std::string::npos);
    }
    // The folder exists but cannot be read as a file, so it fails like a missing one.
    EXPECT_THROW(FileReadStream{dir.path()}, IoError);
}

}  // namespace
