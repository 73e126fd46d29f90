/*
 * Checks the zip writer, the reader and the extraction to a folder, each test working in a
 * temporary folder of its own. Sound archives come from zip::Writer; RawZip lays out the bytes of
 * those that need wrong sizes, wrong checksums, odd kinds or unusual names. Either way the bytes
 * go through a Reader, and Tree and ReadFile then compare what reached the disk. The later tests
 * extract large generated sets on several threads, where Content and FileName let every file be
 * recomputed from its index and version. They check that progress, failure, stopping and even a
 * killed process leave the folder in a predictable state.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "engine/Errors.h"
#include "engine/io/Zip.h"
#include "testkit/Child.h"

namespace fs = std::filesystem;
namespace zip = engine::zip;

namespace {

// Archives built byte by byte, for the entries a well-behaved writer refuses to make: duplicate names, links,
// hostile names, lying sizes and checksums.
struct RawEntry {
    std::string name;
    std::string data;
    uint32_t unixMode = 0;  // 0: written as an MS-DOS entry without a Unix kind
    bool deflate = false;
    // Combined with the true checksum by exclusive or, so 0 leaves it right and any other value
    // makes it wrong.
    uint32_t crcXor = 0;        // damages the recorded checksum
    // Any negative value means the real size of the data is recorded, which leaves 0 usable as a
    // false size.
    int64_t recordedSize = -1;  // overrides the recorded uncompressed size
};

// Zip numbers are little-endian, so the low byte goes first and bits above the sixteenth are
// dropped. 0x0102 is written as 02 01.
void Put16(std::string& out, uint32_t v) {
    out += char(v & 0xff);
    out += char((v >> 8) & 0xff);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

// Negative window bits make zlib write a bare deflate stream with no header or trailer, the form
// zip method 8 holds. deflateBound sizes the buffer for the worst case, so a single deflate call
// with Z_FINISH can complete, and total_out then trims the unused tail.
std::string RawDeflate(const std::string& in) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, in.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Builds both halves in one pass: `out` takes each local header, name and data, while `central`
// collects the matching directory records. The directory is appended after the last entry and
// followed by the end record that points back to it. Nothing is checked for duplicates or bad
// names, so the entries come out just as given.
std::vector<uint8_t> RawZip(const std::vector<RawEntry>& entries) {
    std::string out, central;
    for (const auto& e : entries) {
        std::string stored = e.deflate ? RawDeflate(e.data) : e.data;
        // The checksum covers the uncompressed data, even for a deflated entry, since that is what
        // a reader compares after inflating.
        uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                                   static_cast<uInt>(e.data.size()))) ^
                       e.crcXor;
        uint32_t size = e.recordedSize >= 0 ? static_cast<uint32_t>(e.recordedSize) : uint32_t(e.data.size());
        // Must be taken before the local header is appended: the directory record has to point at
        // the header's first byte.
        uint32_t offset = static_cast<uint32_t>(out.size());
        // The local header and the directory record share this run of fields in the same order.
        // Writing both from one place makes a false size or checksum agree in the two, so the lie
        // shows only against the data itself.
        auto common = [&](std::string& s) {
            Put16(s, 20);                       // version needed
            Put16(s, 0x800);                    // names in UTF-8
            Put16(s, e.deflate ? 8 : 0);        // method
            Put16(s, 0);                        // time
            // The year counts from 1980 in the top bits, followed by month and day, both from 1.
            // The fixed value 33 is thus 1 January 1980, and a date of plain 0 would have no valid
            // month or day.
            Put16(s, (0 << 9) | (1 << 5) | 1);  // date
            Put32(s, crc);
            Put32(s, static_cast<uint32_t>(stored.size()));
            Put32(s, size);
            Put16(s, static_cast<uint32_t>(e.name.size()));
            Put16(s, 0);  // extra length
        };
        Put32(out, 0x04034b50);
        common(out);
        out += e.name;
        out += stored;

        Put32(central, 0x02014b50);
        // The high byte names the host system, and 3 is Unix. It tells a reader that the upper
        // half of the external attributes holds a Unix mode.
        Put16(central, e.unixMode ? (3 << 8) | 20 : 20);  // made by Unix or MS-DOS
        common(central);
        Put16(central, 0);  // comment length
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        // The mode fills the upper 16 bits, file kind included: 0120777 marks a symbolic link and
        // 0040755 a folder.
        Put32(central, e.unixMode << 16);
        Put32(central, offset);
        central += e.name;
    }
    // Read before the directory is appended, because the end record must give the place where the
    // directory starts.
    uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // The count is written twice, once for this disk and once for the whole archive, which are
    // equal in an archive of one part.
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return {out.begin(), out.end()};
}

std::string Text(const std::vector<uint8_t>& b) {
    return {b.begin(), b.end()};
}

// A file that is missing or can't be opened reads as an empty string, so a comparison with
// non-empty content fails for it too.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& p, std::string_view data) {
    std::ofstream out(p, std::ios::binary);
    out << data;
}

// Every path under a folder, relative, sorted, folders marked with a trailing "/".
std::vector<std::string> Tree(const fs::path& root) {
    std::vector<std::string> out;
    // A missing root and an empty one give the same empty list. Tests that care about the
    // difference ask fs::exists as well.
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string rel = e.path().lexically_relative(root).string();
        // is_directory follows links, so a link to a folder would pass for a folder without the
        // second check. The iterator does not descend into such links by default, so what lies
        // behind them is not listed.
        out.push_back(e.is_directory() && !e.is_symlink() ? rel + "/" : rel);
    }
    // Directory iteration has no promised order; sorting makes the list comparable with a literal
    // one.
    std::sort(out.begin(), out.end());
    return out;
}

class ZipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and a random number together keep test processes that run side by side
        // out of each other's folders.
        std::random_device rd;
        m_dir =
            fs::temp_directory_path() / ("gh-zip-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path Path(const std::string& rel) const { return m_dir / rel; }

    fs::path m_dir;
};

TEST_F(ZipTest, WriterAndReaderRoundTrip) {
    std::string big(300000, '\0');
    // 251 is prime and does not divide 7919, so the bytes step through all values from 0 to 250
    // and repeat every 251 bytes. The data is varied enough to reveal misplaced bytes, yet
    // repetitive enough for deflate to shrink it, as the size check below expects.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) % 251);
    zip::Writer w;
    w.AddFolder("assets");
    w.AddFile("assets/a.txt", "hello", zip::Method::Store);
    w.AddFile("assets/big.bin", big, zip::Method::Deflate);
    w.AddFile("empty", "", zip::Method::Deflate);
    w.AddFile("名前.txt", "utf8");
    w.Write(Path("out.zip"));
    EXPECT_EQ(w.Bytes(), w.Bytes()) << "the same input gives the same bytes";

    // The same checks run first on the bytes in memory and then on the file, so both ways to open
    // an archive must agree.
    for (int fromFile = 0; fromFile < 2; ++fromFile) {
        zip::Reader r = fromFile ? zip::Reader::Open(Path("out.zip")) : zip::Reader::FromBytes(w.Bytes());
        ASSERT_EQ(r.Count(), 5u);
        std::vector<std::string> names;
        for (const auto& e : r.Entries())
            names.push_back(e.name);
        // Entries keep the order in which they were added, and the folder's name gains the
        // trailing "/" that marks it as one.
        EXPECT_EQ(names, (std::vector<std::string>{"assets/", "assets/a.txt", "assets/big.bin", "empty",
                                                   "名前.txt"}));
        EXPECT_TRUE(r.IsFolder(0));
        EXPECT_FALSE(r.IsFolder(1));
        EXPECT_EQ(r.Size(2), big.size());
        EXPECT_LT(r.At(2).compressedSize, big.size());
        EXPECT_EQ(r.At(1).compressedSize, 5u);  // stored
        EXPECT_EQ(Text(r.ReadAll(1)), "hello");
        EXPECT_EQ(Text(r.ReadAll(2)), big);
        EXPECT_EQ(Text(r.ReadAll(3)), "");
        EXPECT_EQ(r.Find("empty"), 3u);
        // Lookup is exact: names that differ in case are different entries.
        EXPECT_FALSE(r.Find("EMPTY").has_value());

        // Streamed reading in a caller's small buffer.
        zip::EntryStream s = r.OpenEntry(2);
        std::string got;
        char buf[1000];
        // Read returns 0 only at the end of the entry. At 1000 bytes at most per call, the 300000
        // bytes need at least 300 calls, so the stream has to keep its place between them.
        while (size_t n = s.Read(buf, sizeof buf)) {
            EXPECT_LE(n, sizeof buf);
            got.append(buf, n);
        }
        EXPECT_EQ(got, big);
        // A finished stream keeps returning 0; reading past the end is no error.
        EXPECT_EQ(s.Read(buf, sizeof buf), 0u);
        EXPECT_THROW(r.At(5), engine::ArgumentError);
    }
}

// A refused call must leave the writer as it was: after four refusals the archive written below
// still holds just the entry "a". A file name that ends in "/" is refused because that ending
// marks a folder.
TEST_F(ZipTest, WriterRefusesBadNamesAndWritesEmptyArchives) {
    zip::Writer w;
    w.AddFile("a", "1");
    EXPECT_THROW(w.AddFile("a", "2"), engine::ArgumentError);
    EXPECT_THROW(w.AddFile("", "2"), engine::ArgumentError);
    EXPECT_THROW(w.AddFile("dir/", "2"), engine::ArgumentError);
    EXPECT_THROW(w.AddFolder(""), engine::ArgumentError);

    zip::Writer empty;
    empty.Write(Path("empty.zip"));
    EXPECT_EQ(zip::Reader::Open(Path("empty.zip")).Count(), 0u);
    // Writing over an archive replaces it whole; no temporary file stays behind.
    w.Write(Path("empty.zip"));
    EXPECT_EQ(zip::Reader::Open(Path("empty.zip")).Count(), 1u);
    // The listing starts at the test's own folder, so a temporary left beside the archive would
    // show up here.
    EXPECT_EQ(Tree(m_dir), std::vector<std::string>{"empty.zip"});
}

TEST_F(ZipTest, DamagedArchivesAreClearErrors) {
    zip::Writer w;
    w.AddFile("a.txt", std::string(5000, 'a'));
    std::vector<uint8_t> good = w.Bytes();
    // The end record is at least 22 bytes long, so losing the last 10 damages it. The half archive
    // stops before that record altogether.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 10);
    std::vector<uint8_t> noEnd(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> garbage(200, 0x5a);

    // A file that can't be opened is an IoError, while one that opens but holds no valid archive
    // is a FormatError.
    EXPECT_THROW(zip::Reader::Open(Path("missing.zip")), engine::IoError);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {{"empty", {}}, {"garbage", garbage}, {"truncated", truncated}, {"half", noEnd}};
    for (const auto& c : cases) {
        EXPECT_THROW(zip::Reader::FromBytes(c.bytes), engine::FormatError) << c.what;
        WriteFile(Path("bad.zip"), Text(c.bytes));
        try {
            zip::Reader::Open(Path("bad.zip"));
            ADD_FAILURE() << c.what << " opened";
        } catch (const engine::FormatError& e) {
            // An error from opening a file must carry its path, so that a user can tell which
            // archive is bad.
            EXPECT_NE(std::string(e.what()).find(Path("bad.zip").string()), std::string::npos) << e.what();
        }
    }
}

// Each archive here must open without complaint, since FromBytes stands outside the try block: the
// directory is well formed and the damage shows only when the entry's data is read.
TEST_F(ZipTest, DamagedEntriesFailWhenRead) {
    std::string data(50000, 'x');
    std::vector<uint8_t> badDeflate = RawZip({{"d", data, 0, true}});
    // Damage the middle of the compressed data.
    badDeflate[30 + 1 + 10] ^= 0xff;
    badDeflate[30 + 1 + 11] ^= 0xff;
    // The two size cases lie in opposite directions: 50000 bytes recorded as 100, and 3 bytes
    // recorded as 10. The first must be caught as output passes the recorded size, the second when
    // the data runs out.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* fragment;
    } cases[] = {
        {"wrong checksum", RawZip({{"e", "payload", 0, false, 0x1234}}), "damaged"},
        {"wrong checksum, deflated", RawZip({{"e", data, 0, true, 1}}), "damaged"},
        {"bad compressed data", badDeflate, "damaged"},
        {"more data than recorded", RawZip({{"e", data, 0, true, 0, 100}}),
         "more data than its recorded size"},
        {"less data than recorded", RawZip({{"e", "abc", 0, false, 0, 10}}), "zip entry"},
    };
    for (const auto& c : cases) {
        zip::Reader r = zip::Reader::FromBytes(c.bytes);
        try {
            r.ReadAll(0);
            ADD_FAILURE() << c.what << " read";
        } catch (const engine::FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

// The kind comes from the Unix mode where there is one: 0120777 is a link, 0010644 a FIFO, and
// "unixdir" is a folder by its mode alone, with no trailing slash. "dir\\" has no mode and counts
// as a folder because its backslash is read as a separator.
TEST_F(ZipTest, ReaderReportsKindsAndLastDuplicate) {
    zip::Reader r = zip::Reader::FromBytes(RawZip({
        {"dup.txt", "first"},
        {"link", "/etc/passwd", 0120777},
        {"fifo", "", 0010644},
        {"dir\\", ""},
        {"unixdir", "", 0040755},
        {"dup.txt", "second"},
    }));
    EXPECT_TRUE(r.At(1).isSymlink);
    EXPECT_TRUE(r.At(2).isSpecial);
    EXPECT_TRUE(r.IsFolder(3));
    EXPECT_TRUE(r.IsFolder(4));
    EXPECT_FALSE(r.IsFolder(0) || r.At(0).isSymlink || r.At(0).isSpecial);
    // Both entries stay in the list, at 0 and 5, and lookup by name picks the later one.
    EXPECT_EQ(r.Find("dup.txt"), 5u);
    EXPECT_EQ(Text(r.ReadAll(*r.Find("dup.txt"))), "second");
}

TEST_F(ZipTest, ExtractsFilesAndFolders) {
    zip::Reader r = zip::Reader::FromBytes(RawZip({
        {"top/", "", 0040755},
        {"top/a.txt", "A"},
        {"top\\sub\\b.txt", "B"},  // "\" read as a separator
        {"./c.txt", "C", 0100755},
        {"deep/er/d.txt", "D", 0, true},  // folders made on the way
        {"dup.txt", "old"},
        {"empty-dir/", ""},
        {"dup.txt", "new"},  // last wins
        {"./", ""},
    }));
    // The options hold only a pointer to the progress object, so it must outlive the extraction.
    zip::ExtractProgress progress;
    zip::ExtractOptions options;
    options.progress = &progress;
    EXPECT_EQ(zip::ExtractAll(r, Path("out"), options), zip::ExtractResult::Completed);
    // Nine entries give ten paths: the two "dup.txt" make one file and "./" makes nothing, while
    // "deep/", "deep/er/" and "top/sub/" are created because files need them.
    EXPECT_EQ(Tree(Path("out")),
              (std::vector<std::string>{"c.txt", "deep/", "deep/er/", "deep/er/d.txt", "dup.txt",
                                        "empty-dir/", "top/", "top/a.txt", "top/sub/", "top/sub/b.txt"}));
    EXPECT_EQ(ReadFile(Path("out/top/sub/b.txt")), "B");
    EXPECT_EQ(ReadFile(Path("out/deep/er/d.txt")), "D");
    EXPECT_EQ(ReadFile(Path("out/dup.txt")), "new");
    // Only plain permissions: the archive's execute bit is not carried over.
    EXPECT_EQ(fs::status(Path("out/c.txt")).permissions() & fs::perms::owner_exec, fs::perms::none);
    // Progress counts entries and not files, so the replaced duplicate and "./" count as well.
    EXPECT_EQ(progress.done.load(), 9u);
    EXPECT_EQ(progress.total.load(), 9u);

    // Extracting again over the same folder replaces the files in place.
    EXPECT_EQ(zip::ExtractAll(r, Path("out"), options), zip::ExtractResult::Completed);
    EXPECT_EQ(ReadFile(Path("out/dup.txt")), "new");
}

TEST_F(ZipTest, EmptyArchiveCompletesWithProgressZero) {
    zip::Writer().Write(Path("empty.zip"));
    zip::ExtractProgress progress;
    // A leftover value from an earlier run: extraction must reset the counter even when there is
    // no entry to count.
    progress.done = 5;
    zip::ExtractOptions options;
    options.progress = &progress;
    EXPECT_EQ(zip::ExtractAll(Path("empty.zip"), Path("out"), options), zip::ExtractResult::Completed);
    EXPECT_EQ(progress.done.load(), 0u);
    EXPECT_EQ(progress.total.load(), 0u);
    EXPECT_TRUE(Tree(Path("out")).empty());
}

// The target starts with a link that leads out of it and a plain file, so a name can be harmless
// in itself and still clash with what is on disk. "first.txt/inner" clashes with another entry of
// the same archive instead.
TEST_F(ZipTest, RefusesHostileArchivesBeforeWritingAnything) {
    fs::create_directories(Path("outside"));
    fs::create_directories(Path("out"));
    fs::create_symlink(Path("outside"), Path("out/link"));
    WriteFile(Path("out/keep.txt"), "kept");
    struct Case {
        RawEntry bad;
        const char* fragment;
    } cases[] = {
        {{"../x", "evil"}, "leaves the target folder"},
        {{"a/../../x", "evil"}, "leaves the target folder"},
        {{"..\\x", "evil"}, "leaves the target folder"},
        {{"a\\..\\..\\outside\\x", "evil"}, "leaves the target folder"},
        {{"/tmp/x", "evil"}, "absolute path"},
        {{"\\tmp\\x", "evil"}, "absolute path"},
        {{"C:\\x", "evil"}, "absolute path"},
        {{"sym", "../outside", 0120777}, "symbolic link"},
        {{"fifo", "", 0010644}, "neither a file nor a folder"},
        {{"link/x", "evil"}, "passes through a symbolic link"},
        {{"link\\x", "evil"}, "passes through a symbolic link"},
        {{"link", "evil"}, "would replace a symbolic link"},
        {{"keep.txt/x", "evil"}, "needs a folder"},
        {{"first.txt/inner", "evil"}, "both a file and a folder"},
        {{".", "evil"}, "has no file name"},
    };
    for (const auto& c : cases) {
        // The bad entry sits between good ones. If names were checked one at a time during
        // writing, "first.txt" and "sub/" would already exist when the refusal came, and the tree
        // comparison would fail.
        std::vector<uint8_t> bytes =
            RawZip({{"first.txt", "good"}, {"sub/", ""}, c.bad, {"last.txt", "good"}});
        zip::Reader r = zip::Reader::FromBytes(bytes);
        zip::ExtractProgress progress;
        zip::ExtractOptions options;
        options.progress = &progress;
        try {
            zip::ExtractAll(r, Path("out"), options);
            ADD_FAILURE() << c.bad.name << " extracted";
        } catch (const engine::FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos)
                << c.bad.name << ": " << e.what();
        }
        EXPECT_EQ(Tree(Path("out")), (std::vector<std::string>{"keep.txt", "link"})) << c.bad.name;
        // A write that went through the link would land in this folder, and "../x" taken literally
        // would land at x beside the target. Both places are looked at, because the tree of the
        // target alone would show neither.
        EXPECT_TRUE(Tree(Path("outside")).empty()) << c.bad.name;
        EXPECT_FALSE(fs::exists(m_dir / "x")) << c.bad.name;
        EXPECT_EQ(progress.done.load(), 0u);
    }
    EXPECT_EQ(ReadFile(Path("out/keep.txt")), "kept");
}

TEST_F(ZipTest, RefusesArchivesLargerThanTheLimit) {
    zip::Reader r =
        zip::Reader::FromBytes(RawZip({{"a", std::string(600, 'a')}, {"b", std::string(600, 'b')}}));
    zip::ExtractOptions options;
    // The limit applies to the sum of the entries, 600 + 600 = 1200, although each one alone would
    // fit.
    options.maxTotalSize = 1000;
    try {
        zip::ExtractAll(r, Path("out"), options);
        ADD_FAILURE() << "extracted";
    } catch (const engine::FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("1200 bytes, more than the limit of 1000"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(fs::exists(Path("out"))) << "a refused archive does not even create its target";
    // A total equal to the limit is accepted, so the bound is inclusive.
    options.maxTotalSize = 1200;
    EXPECT_EQ(zip::ExtractAll(r, Path("out"), options), zip::ExtractResult::Completed);
}

// The bad entry replaces an existing file and has a good one on each side. The entry before it
// stays extracted, the old "b.txt" survives, and "c.txt" is not there. The bomb inflates to 100000
// bytes where 30000 are recorded.
TEST_F(ZipTest, DamagedEntryLeavesNoPartialFile) {
    fs::create_directories(Path("out"));
    WriteFile(Path("out/b.txt"), "previous");
    std::string data(100000, 'z');
    struct Case {
        const char* what;
        RawEntry bad;
    } cases[] = {
        {"checksum", {"b.txt", data, 0, true, 7}},
        {"bomb", {"b.txt", data, 0, true, 0, 30000}},
    };
    for (const auto& c : cases) {
        zip::Reader r = zip::Reader::FromBytes(RawZip({{"a.txt", "A"}, c.bad, {"c.txt", "C"}}));
        zip::ExtractProgress progress;
        zip::ExtractOptions options;
        options.progress = &progress;
        EXPECT_THROW(zip::ExtractAll(r, Path("out"), options), engine::FormatError) << c.what;
        // The folder is not cleared between the two cases, so the second run replaces "a.txt" and
        // must arrive at the same tree.
        EXPECT_EQ(Tree(Path("out")), (std::vector<std::string>{"a.txt", "b.txt"})) << c.what;
        EXPECT_EQ(ReadFile(Path("out/b.txt")), "previous") << c.what;
        EXPECT_EQ(progress.done.load(), 1u) << c.what;
    }
}

TEST_F(ZipTest, StopRequestedBeforehandWritesNothing) {
    zip::Writer w;
    w.AddFile("a", "1");
    std::stop_source stop;
    stop.request_stop();
    zip::ExtractOptions options;
    options.stop = stop.get_token();
    zip::Reader r = zip::Reader::FromBytes(w.Bytes());
    // A stop is an ordinary result and not an exception, so callers have to look at the returned
    // value.
    EXPECT_EQ(zip::ExtractAll(r, Path("out"), options), zip::ExtractResult::Stopped);
    EXPECT_TRUE(Tree(Path("out")).empty());
}

TEST_F(ZipTest, WorkerThreadReportsProgressAndStopsBetweenBuffers) {
    // A small entry, then one that takes thousands of buffers: the stop comes while the second is written.
    zip::Writer w;
    w.AddFile("small.txt", "s");
    w.AddFile("large.bin", std::string(32 << 20, '\0'));
    w.Write(Path("in.zip"));

    zip::ExtractProgress progress;
    // -1 means still running, 99 means an exception was caught, and other values are the
    // ExtractResult itself.
    std::atomic<int> result{-1};
    std::string error;
    {
        std::jthread worker([&](std::stop_token stop) {
            zip::ExtractOptions options;
            options.progress = &progress;
            options.stop = stop;
            try {
                result.store(static_cast<int>(zip::ExtractAll(Path("in.zip"), Path("out"), options)),
                             std::memory_order_release);
            } catch (const std::exception& e) {
                error = e.what();
                result.store(99, std::memory_order_release);
            }
        });
        // Waits until the small entry is counted. The second condition ends the wait if the worker
        // has already finished or failed; without it, an extraction that failed early would leave
        // this loop spinning for good.
        while (progress.done.load(std::memory_order_acquire) < 1 &&
               result.load(std::memory_order_acquire) < 0) {
            std::this_thread::yield();
        }
        // The total is published before the first entry is counted, so whoever sees a count of 1
        // can rely on it.
        EXPECT_EQ(progress.total.load(std::memory_order_acquire), 2u);
        worker.request_stop();
    }  // joined
    // `error` is a plain string written by the worker. Reading it here is sound because leaving
    // the block destroyed the jthread, which joins.
    EXPECT_EQ(error, "");
    EXPECT_EQ(result.load(), static_cast<int>(zip::ExtractResult::Stopped));
    // The interrupted entry is not counted and leaves no file, neither a partial one nor a
    // temporary.
    EXPECT_EQ(progress.done.load(), 1u);
    EXPECT_EQ(Tree(Path("out")), std::vector<std::string>{"small.txt"});

    // Run to the end on a worker: progress reaches the total.
    zip::Writer small;
    // Each file is filled with its own one-letter name, so a mix-up between files would show in
    // the content.
    for (const char* name : {"a", "b", "c"})
        small.AddFile(name, std::string(50000, *name));
    small.Write(Path("small.zip"));
    zip::ExtractProgress full;
    std::jthread([&] {
        zip::ExtractOptions options;
        options.progress = &full;
        zip::ExtractAll(Path("small.zip"), Path("out"), options);
    }).join();
    EXPECT_EQ(full.done.load(), 3u);
    EXPECT_EQ(full.total.load(), 3u);
    EXPECT_EQ(ReadFile(Path("out/c")), std::string(50000, 'c'));
}

// ---- Extraction on several threads ----

// The content of file `i` of the archives below, in version `v`: a few large files among many small ones, so
// that later entries finish before earlier ones.
std::string Content(int i, int v) {
    // Entry 0 has 8 MiB and each later multiple of 40 has 2 MiB plus i bytes. The others take 3000
    // + 7i, so entry 3 has 3021 bytes.
    size_t size = i == 0        ? size_t{8} << 20
                  : i % 40 == 0 ? (size_t{2} << 20) + static_cast<size_t>(i)
                                : 3000u + static_cast<size_t>(i) * 7;
    std::string data(size, '\0');
    // The seed depends on both index and version, so files can be told apart and old content from
    // new. Unsigned arithmetic wraps, which is well defined, and the same arguments give the same
    // bytes in any process.
    uint32_t x = static_cast<uint32_t>(i * 2654435761u + static_cast<uint32_t>(v) * 40503u + 1);
    for (auto& c : data) {
        x = x * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the letter comes from
        // bits 16 and up. Version 2 draws on 26 letters and the others on 8.
        c = static_cast<char>('a' + (x >> 16) % (v == 2 ? 26 : 8));
    }
    return data;
}

// Spreads the files over seven folders, d0 to d6, so threads work in shared folders: file 40
// becomes "d5/f40".
std::string FileName(int i) {
    return "d" + std::to_string(i % 7) + "/f" + std::to_string(i);
}

// Every third file is stored and the rest deflated, so both ways of reading run side by side.
std::vector<uint8_t> Versioned(int files, int v) {
    zip::Writer w;
    for (int i = 0; i < files; ++i)
        w.AddFile(FileName(i), Content(i, v), i % 3 == 2 ? zip::Method::Store : zip::Method::Deflate);
    return w.Bytes();
}

// The temporaries an extraction must not leave behind.
std::vector<std::string> Temporaries(const fs::path& root) {
    std::vector<std::string> out;
    for (const std::string& p : Tree(root)) {
        // Recognises a temporary purely by this piece of its name. If extraction names its
        // temporaries differently, this has to change with it, or the checks below pass without
        // looking at anything.
        if (p.find(".ghzip") != std::string::npos) out.push_back(p);
    }
    return out;
}

TEST_F(ZipTest, ProgressCountsEntriesInOrderWhateverTheThreads) {
    constexpr int kFiles = 120;
    std::vector<uint8_t> bytes = Versioned(kFiles, 1);
    std::vector<std::string> expected;  // made beforehand, so that the observer keeps up
    for (int i = 0; i < kFiles; ++i)
        expected.push_back(Content(i, 1));
    for (unsigned threads : {1u, 4u, 16u}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        // Files of the previous round have the same content, so without this the observer could
        // mistake them for entries already in place.
        fs::remove_all(Path("out"));
        zip::Reader r = zip::Reader::FromBytes(bytes);
        zip::ExtractProgress progress;
        zip::ExtractOptions options;
        options.progress = &progress;
        options.threads = threads;
        std::atomic<bool> finished{false};
        // Written by the observer alone and read after it is joined, so no lock is needed.
        std::vector<std::string> faults;
        std::thread observer([&] {
            // Every entry counted is in place whole, and the count never falls back.
            uint64_t checked = 0;
            for (;;) {
                // Read before the count, and the order matters: once `finished` is seen as true,
                // the count read next is the final one, so the last pass checks all that is left.
                // Read the other way round, the observer could leave with entries unchecked.
                bool last = finished.load(std::memory_order_acquire);
                uint64_t done = progress.done.load(std::memory_order_acquire);
                if (done < checked) faults.push_back("progress fell from " + std::to_string(checked));
                // A count of n promises the entries 0 to n - 1, so a count of 3 lets entries 0, 1
                // and 2 be compared. A later entry that finishes early must not raise the count
                // until those before it are in place.
                for (; checked < done; ++checked) {
                    int i = static_cast<int>(checked);
                    if (ReadFile(Path("out/" + FileName(i))) != expected[static_cast<size_t>(i)])
                        faults.push_back("entry " + std::to_string(i) + " counted before it was in place");
                }
                if (last) return;
            }
        });
        // EXPECT and not ASSERT: returning here would destroy a thread that is not yet joined,
        // which ends the whole process.
        EXPECT_EQ(zip::ExtractAll(r, Path("out"), options), zip::ExtractResult::Completed);
        finished.store(true, std::memory_order_release);
        observer.join();
        EXPECT_EQ(faults, std::vector<std::string>{});
        EXPECT_EQ(progress.done.load(), static_cast<uint64_t>(kFiles));
        for (int i = 0; i < kFiles; ++i)
            ASSERT_EQ(ReadFile(Path("out/" + FileName(i))), expected[static_cast<size_t>(i)]) << i;
        // 120 files and their seven folders make 127 paths; a temporary left behind would raise
        // the number.
        EXPECT_EQ(Tree(Path("out")).size(), static_cast<size_t>(kFiles + 7));
    }
}

// A damaged entry among many, into an empty folder and over an install of other content: the entries before
// it are extracted, it and every entry after it are as they were (old or absent) whichever threads had
// written them already, and no temporary is left.
TEST_F(ZipTest, AFailingEntryStopsTheRestWhateverTheThreads) {
    constexpr int kFiles = 80;
    constexpr int kBad = 40;  // a large entry: the files after it are written before it fails
    struct Case {
        const char* what;
        bool install;
        uint32_t crcXor;
        int64_t recordedSize;
        unsigned threads;
    } cases[] = {
        {"checksum, empty folder", false, 5, -1, 8},
        {"checksum, over an install", true, 5, -1, 8},
        {"more data than recorded, over an install", true, 0, 1000, 8},
        {"checksum, over an install, one thread", true, 5, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Path("out"));
        std::vector<RawEntry> entries;
        for (int i = 0; i < kFiles; ++i) {
            // Even entries are deflated and odd ones stored. The bad entry, 40, is therefore
            // deflated, and with a recorded size of 1000 it inflates to far more than that.
            entries.push_back({FileName(i), Content(i, 2), 0, i % 2 == 0});
            if (i == kBad) {
                entries.back().crcXor = c.crcXor;
                entries.back().recordedSize = c.recordedSize;
            }
        }
        if (c.install) {
            zip::ExtractOptions once;
            zip::Reader old = zip::Reader::FromBytes(Versioned(kFiles, 1));
            ASSERT_EQ(zip::ExtractAll(old, Path("out"), once), zip::ExtractResult::Completed);
            // Entry 43 tests the other half of undoing: where no old file existed, one already
            // written by another thread has to be removed, not put back.
            fs::remove(Path("out/" + FileName(kBad + 3)));  // an entry after the bad one with no file yet
        }
        zip::Reader r = zip::Reader::FromBytes(RawZip(entries));
        zip::ExtractProgress progress;
        zip::ExtractOptions options;
        options.progress = &progress;
        options.threads = c.threads;
        EXPECT_THROW(zip::ExtractAll(r, Path("out"), options), engine::FormatError);
        // Entries 0 to 39 count, and nothing beyond the bad one does, even if other threads had
        // finished it.
        EXPECT_EQ(progress.done.load(), static_cast<uint64_t>(kBad));
        // Files before the bad entry hold version 2. From it onwards they hold version 1 again
        // where the install had them, and are absent where it had none.
        for (int i = 0; i < kFiles; ++i) {
            fs::path p = Path("out/" + FileName(i));
            if (i < kBad)
                ASSERT_EQ(ReadFile(p), Content(i, 2)) << i;
            else if (c.install && i != kBad + 3)
                ASSERT_EQ(ReadFile(p), Content(i, 1)) << i;
            else
                ASSERT_FALSE(fs::exists(p)) << i;
        }
        EXPECT_EQ(Temporaries(Path("out")), std::vector<std::string>{});
    }
}

// The bad name comes last, behind 200 good entries and with 8 threads ready, so any writing that
// began before all names were checked would leave something behind. The target lies one level
// deeper than usual, which puts "../escape" inside "out", where the first check sees it.
TEST_F(ZipTest, EscapingNamesAreRefusedBeforeAnyThreadWrites) {
    for (const char* bad : {"../escape", "d1/../../escape", "/tmp/escape"}) {
        SCOPED_TRACE(bad);
        std::vector<RawEntry> entries;
        // The index runs from 1 to 39 and so avoids 0 and the multiples of 40, whose content is
        // megabytes long.
        for (int i = 0; i < 200; ++i)
            entries.push_back({FileName(i), Content(i % 39 + 1, 1)});
        entries.push_back({bad, "evil"});
        zip::Reader r = zip::Reader::FromBytes(RawZip(entries));
        zip::ExtractOptions options;
        options.threads = 8;
        EXPECT_THROW(zip::ExtractAll(r, Path("out/in"), options), engine::FormatError);
        EXPECT_FALSE(fs::exists(Path("out"))) << "the target is not even created";
        EXPECT_FALSE(fs::exists(Path("escape")));
    }
}

// Files come out with mode 0644 whether they are new or replace one, whatever the process's umask.
TEST_F(ZipTest, FilesComeOutWithMode0644WhateverTheUmask) {
    zip::Reader r = zip::Reader::FromBytes(Versioned(6, 1));
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
        // The umask belongs to the whole process. It is put back before the checks, because a
        // failing ASSERT returns at once and would leave it changed for later tests.
        mode_t before = ::umask(mask);
        zip::ExtractOptions options;
        options.threads = 3;
        fs::remove_all(Path("out"));
        zip::ExtractAll(r, Path("out"), options);  // new files
        fs::remove(Path("out/" + FileName(0)));
        // A read-only file must neither block its replacement nor pass its own mode on to the new
        // one.
        fs::permissions(Path("out/" + FileName(1)), fs::perms::owner_read);
        zip::ExtractAll(r, Path("out"), options);  // replacements, and one new file
        ::umask(before);
        // File 0 was deleted and made anew, file 1 was read-only, and file 5 was replaced in the
        // ordinary way.
        for (int i : {0, 1, 5}) {
            struct stat st;
            ASSERT_EQ(::stat(Path("out/" + FileName(i)).c_str(), &st), 0);
            // The mask removes the file kind but keeps the set-user, set-group and sticky bits, so
            // those must be clear too.
            EXPECT_EQ(st.st_mode & 07777, 0644u) << "umask " << mask << ", file " << i;
        }
    }
}

TEST_F(ZipTest, AReopenedReaderReadsTheSameArchive) {
    zip::Writer w;
    w.AddFile("a", "first");
    w.AddFile("b/c", "second");
    w.Write(Path("in.zip"));
    for (bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "file");
        zip::Reader r = inMemory ? zip::Reader::FromBytes(w.Bytes()) : zip::Reader::Open(Path("in.zip"));
        // The two readers are then used in turn, which shows that reading through one does not
        // disturb the other.
        zip::Reader again = r.Reopen();
        EXPECT_EQ(again.Label(), r.Label());
        ASSERT_EQ(again.Find("b/c"), std::optional<size_t>(1));
        EXPECT_EQ(Text(again.ReadAll(1)), "second");
        EXPECT_EQ(Text(r.ReadAll(0)), "first");
    }
    // This reader opened the archive of two entries, and the path then gets one of three. Reopen
    // must notice and fail, since entry indexes learned from the old directory could point at
    // other data in the new one.
    zip::Reader r = zip::Reader::Open(Path("in.zip"));
    w.AddFile("d", "third");
    w.Write(Path("in.zip"));
    EXPECT_THROW(r.Reopen(), engine::FormatError);
}

// An extraction killed at any moment, into an empty folder or over an install of other content: over an
// install every file is the old one or the whole new one; a second extraction, as the next start runs it,
// puts every file right.
TEST_F(ZipTest, AKilledExtractionIsPutRightByTheNextOne) {
    constexpr int kFiles = 160;
    WriteFile(Path("new.zip"), Text(Versioned(kFiles, 2)));
    for (bool install : {false, true}) {
        // Entry counts near the start, in the middle and just short of the end, out of 160.
        for (uint64_t killAt : {1u, 80u, 159u}) {
            SCOPED_TRACE(std::string(install ? "over an install" : "empty folder") + ", killed after " +
                         std::to_string(killAt));
            fs::remove_all(Path("out"));
            if (install) {
                zip::Reader old = zip::Reader::FromBytes(Versioned(kFiles, 1));
                ASSERT_EQ(zip::ExtractAll(old, Path("out")), zip::ExtractResult::Completed);
            }
            // SIGKILL can't be caught and ends every thread of a process, so the extraction runs
            // in a child. The progress object lives there too, where the killer thread can watch
            // it.
            int status = testkit::InChild([&] {
                zip::ExtractProgress progress;
                std::thread killer([&] {
                    while (progress.done.load(std::memory_order_acquire) < killAt)
                        std::this_thread::yield();
                    ::raise(SIGKILL);
                });
                // Nothing joins this thread, because its signal ends the child as a whole.
                killer.detach();
                zip::ExtractOptions options;
                options.progress = &progress;
                options.threads = 8;
                zip::ExtractAll(Path("new.zip"), Path("out"), options);
                // Extraction may finish before the signal arrives. Waiting here keeps the child
                // from returning normally, which would give a status other than the -1 expected
                // below.
                for (;;)
                    std::this_thread::sleep_for(std::chrono::seconds(1));  // the killer ends it
            });
            ASSERT_EQ(status, -1) << "the child was not killed";
            // Only an install promises a full set of files after the kill; in an empty folder some
            // may not exist yet, and ReadFile would give an empty string for them.
            if (install) {
                for (int i = 0; i < kFiles; ++i) {
                    std::string got = ReadFile(Path("out/" + FileName(i)));
                    // Either version is acceptable for each file, since the kill can fall before
                    // or after its replacement. Anything else is a torn write.
                    ASSERT_TRUE(got == Content(i, 1) || got == Content(i, 2)) << "a half file " << i;
                }
            }
            // Runs over whatever the killed process left behind, with default options, and must
            // need no cleaning up first.
            ASSERT_EQ(zip::ExtractAll(Path("new.zip"), Path("out")), zip::ExtractResult::Completed);
            for (int i = 0; i < kFiles; ++i)
                ASSERT_EQ(ReadFile(Path("out/" + FileName(i))), Content(i, 2)) << i;
        }
    }
}

}  // namespace
