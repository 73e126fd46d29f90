// The writer and the reader of xlog files, checked against each other and against the layout of
// docs/formats.md ("Log files").
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "native/xlog/Format.h"
#include "native/xlog/Reader.h"
#include "native/xlog/Writer.h"

namespace fs = std::filesystem;
using namespace xlog;

namespace {

// A temporary folder that lives as long as the object. Tests declare it before their Writer, so
// the writer is destroyed first and its final write-out still finds the folder.
class Folder {
public:
    Folder() {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string of its own, and it holds the real path afterwards.
        std::string pattern = (fs::temp_directory_path() / "xlog-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~Folder() {
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Reads the whole file as it is on disk at this moment. A file that cannot be opened gives an
// empty vector, not an error.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The stream closes on return, so a Writer or reader started
// afterwards sees all the bytes.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::vector<std::string> Texts(const Decoded& d) {
    std::vector<std::string> out;
    for (const auto& r : d.records)
        out.push_back(r.text);
    return out;
}

// Lists the names directly in the folder, sorted because directory_iterator promises no order. It
// throws when the folder does not exist.
std::vector<std::string> XlogFiles(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A writer on a fixed clock and day, with a long interval so that only FlushSync writes.
WriterOptions Options(const std::string& folder, std::atomic<int64_t>* clock = nullptr) {
    WriterOptions o;
    // The subfolder is normally not there yet, so the writer has to create it.
    o.folder = folder + "/logfile/";
    o.interval = 3600;
    // The clock pointer is copied into the lambda, so the atomic must outlive the writer: declare
    // it first. Without a clock every entry gets the same time.
    o.nowMs = [clock] { return clock ? clock->load() : int64_t{1715000000000}; };
    // The day depends on one fixed limit and not on the machine's time zone: 1715000000000 gives
    // 20240506 and 1715200000000 gives 20240507.
    o.dayOf = [](int64_t ms) {
        return ms < 1715100000000 ? std::string("20240506") : std::string("20240507");
    };
    return o;
}

}  // namespace

TEST(XLogWriter, EntriesComeBackExactlyWithLevelAndTime) {
    Folder dir;
    std::atomic<int64_t> clock{1715000000123};
    Writer w(Options(dir.Path(), &clock));
    w.SetLevel(2);
    w.Write(1, "debug is below the level\n");
    w.Write(2, "info\n");
    clock += 5;
    // The explicit length is needed because a plain C string would end at the first NUL. The
    // literal has 21 characters, so 22 takes in its terminating NUL as well, and the entry ends
    // with that byte.
    w.Write(4, std::string("with\0nul and \xff bytes\n", 22));
    w.Write(6, "level none is never an entry level\n");
    w.Write(-1, "neither is a negative one\n");
    // An empty text is still an entry and must come back as a record.
    w.Write(5, "");
    w.FlushSync();
    std::string file = dir.Path() + "/logfile/log-20240506.xlog";
    EXPECT_EQ(w.CurrentFile(), file);
    Decoded d = Decode(ReadBytes(file), std::nullopt);
    ASSERT_TRUE(d.Clean()) << d.problems[0].message;
    // Of the six entries, level 1 is below the set level, and 6 and -1 are not entry levels.
    // Levels 2, 4 and 5 remain.
    ASSERT_EQ(d.records.size(), 3u);
    EXPECT_EQ(d.records[0].level, 2);
    EXPECT_EQ(d.records[0].timeMs, 1715000000123);
    EXPECT_EQ(d.records[0].text, "info\n");
    EXPECT_EQ(d.records[1].level, 4);
    EXPECT_EQ(d.records[1].timeMs, 1715000000128);
    EXPECT_EQ(d.records[1].text, std::string("with\0nul and \xff bytes\n", 22));
    EXPECT_EQ(d.records[2].text, "");
    EXPECT_FALSE(d.records[0].hasThread);

    // The level set to none writes nothing more.
    w.SetLevel(6);
    w.Write(5, "fatal under level none\n");
    w.FlushSync();
    EXPECT_EQ(Decode(ReadBytes(file), std::nullopt).records.size(), 3u);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Only the owner may read or write a log file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(XLogWriter, EncryptedFilesNeedTheServicePrivateKey) {
    Folder dir;
    auto service = KeyPair::Generate();
    auto other = KeyPair::Generate();
    ASSERT_TRUE(service && other);
    WriterOptions o = Options(dir.Path());
    o.encrypt = true;
    o.publicKey = service->publicKey;
    std::vector<std::string> written;
    {
        Writer w(o);
        for (int i = 0; i < 50; ++i) {
            written.push_back("secret entry " + std::to_string(i) + "\n");
            w.Write(2 + i % 3, written.back());
            // Flushes after entries 9, 19, 29, 39 and 49 make five blocks of ten entries, which
            // the problem message and the damage check below rely on. Nothing is left for the
            // writer's final write-out.
            if (i % 10 == 9) w.FlushSync();
        }
    }
    auto bytes = ReadBytes(dir.Path() + "/logfile/log-20240506.xlog");
    std::string asText(bytes.begin(), bytes.end());
    EXPECT_EQ(asText.find("secret entry"), std::string::npos);
    EXPECT_EQ(bytes[4] & kFlagEncrypted, kFlagEncrypted);

    Decoded good = Decode(bytes, service->privateKey);
    ASSERT_TRUE(good.Clean());
    EXPECT_EQ(Texts(good), written);
    for (size_t i = 0; i < good.records.size(); ++i)
        EXPECT_EQ(good.records[i].level, 2 + static_cast<int>(i) % 3);

    // With the wrong key the blocks are reported together as one problem that names their number,
    // not as five problems.
    Decoded wrong = Decode(bytes, other->privateKey);
    EXPECT_TRUE(wrong.records.empty());
    ASSERT_EQ(wrong.problems.size(), 1u);
    EXPECT_NE(wrong.problems[0].message.find("5 blocks"), std::string::npos) << wrong.problems[0].message;

    Decoded none = Decode(bytes, std::nullopt);
    EXPECT_TRUE(none.records.empty());
    EXPECT_FALSE(none.Clean());

    // A single flipped bit in a block is caught by its tag; the other blocks still read.
    auto damaged = bytes;
    // The first block starts right after the header and the key, the same offset the problem must
    // report. The flip hits the byte at index 7 of that block, which holds entries 0 to 9, so 50 -
    // 10 = 40 records still read.
    damaged[kHeaderSize + kKeySize + 4 + 3] ^= 0x10;
    Decoded d = Decode(damaged, service->privateKey);
    EXPECT_EQ(d.records.size(), 40u);
    ASSERT_EQ(d.problems.size(), 1u);
    EXPECT_EQ(d.problems[0].offset, kHeaderSize + kKeySize);
}

TEST(XLogWriter, EachStartIsASegmentAndADayChangeStartsTheNextFile) {
    Folder dir;
    std::atomic<int64_t> clock{1715000000000};
    {
        Writer w(Options(dir.Path(), &clock));
        w.Write(2, "first run\n");
    }
    {
        Writer w(Options(dir.Path(), &clock));
        w.Write(2, "second run\n");
        // This puts the second entry into the first day's file before the clock moves on.
        w.FlushSync();
        clock = 1715200000000;  // the next day
        w.Write(3, "next day\n");
    }
    EXPECT_EQ(XlogFiles(dir.Path() + "/logfile"),
              (std::vector<std::string>{"log-20240506.xlog", "log-20240507.xlog"}));
    Decoded day1 = Decode(ReadBytes(dir.Path() + "/logfile/log-20240506.xlog"), std::nullopt);
    EXPECT_TRUE(day1.Clean());
    // Both runs appended to the same file, one segment for each start.
    EXPECT_EQ(day1.segments, 2u);
    EXPECT_EQ(Texts(day1), (std::vector<std::string>{"first run\n", "second run\n"}));
    Decoded day2 = Decode(ReadBytes(dir.Path() + "/logfile/log-20240507.xlog"), std::nullopt);
    EXPECT_EQ(Texts(day2), std::vector<std::string>{"next day\n"});
}

TEST(XLogWriter, SeveralFilesPerDayNumberEachStart) {
    Folder dir;
    WriterOptions o = Options(dir.Path());
    o.multiFilePerDay = true;
    o.prefix = "app";
    for (int i = 0; i < 3; ++i) {
        // The options are copied into each writer, so one set serves all three runs. Each writer
        // ends with its loop pass, which writes its entry before the next one picks a number.
        Writer w(o);
        w.Write(2, "run " + std::to_string(i));
    }
    EXPECT_EQ(
        XlogFiles(dir.Path() + "/logfile"),
        (std::vector<std::string>{"app-20240506-1.xlog", "app-20240506-2.xlog", "app-20240506-3.xlog"}));
    // File numbers start at 1 and the loop at 0, so file 3 holds "run 2".
    EXPECT_EQ(Texts(Decode(ReadBytes(dir.Path() + "/logfile/app-20240506-3.xlog"), std::nullopt)),
              std::vector<std::string>{"run 2"});
}

TEST(XLogWriter, FullFormatRecordsCarryProcessAndThread) {
    Folder dir;
    WriterOptions o = Options(dir.Path());
    o.simpleFormat = false;
    {
        Writer w(o);
        w.Write(3, "warned");
    }
    Decoded d = Decode(ReadBytes(dir.Path() + "/logfile/log-20240506.xlog"), std::nullopt);
    ASSERT_EQ(d.records.size(), 1u);
    EXPECT_TRUE(d.records[0].hasThread);
    EXPECT_EQ(d.records[0].pid, static_cast<uint32_t>(::getpid()));
    // The thread id depends on the platform, so the test only asks that one was recorded.
    EXPECT_NE(d.records[0].tid, 0u);
}

TEST(XLogWriter, ACutFileDecodesUpToTheCutAndTheNextStartCutsTheTornTail) {
    Folder dir;
    auto service = KeyPair::Generate();
    ASSERT_TRUE(service);
    for (bool encrypt : {false, true}) {
        SCOPED_TRACE(encrypt ? "encrypted" : "plain");
        // Each pass has its own folder, so the second one does not append to the file of the
        // first.
        std::string folder = dir.Path() + (encrypt ? "/e" : "/p");
        WriterOptions o = Options(folder);
        o.encrypt = encrypt;
        if (encrypt) o.publicKey = service->publicKey;
        std::vector<uint64_t> blockEnds;  // file size after each block: one entry per block
        std::string file = folder + "/logfile/log-20240506.xlog";
        {
            Writer w(o);
            for (int i = 0; i < 20; ++i) {
                // The growing padding gives the blocks different lengths: entry 0 has none, entry
                // 19 has 133 characters.
                w.Write(2, "entry " + std::to_string(i) + std::string(static_cast<size_t>(i * 7), 'x'));
                w.FlushSync();
                blockEnds.push_back(fs::file_size(file));
            }
        }
        auto whole = ReadBytes(file);
        std::optional<Key> key;
        if (encrypt) key = service->privateKey;
        // Fixed seeds keep the random cuts the same from run to run, so a failure can be repeated.
        std::mt19937 rng(encrypt ? 7 : 3);
        std::vector<size_t> cuts;
        for (int i = 0; i < 40; ++i)
            cuts.push_back(std::uniform_int_distribution<size_t>(0, whole.size() - 1)(rng));
        // Every offset inside the last block too.
        for (size_t c = blockEnds[18]; c < whole.size(); ++c)
            cuts.push_back(c);
        for (size_t cut : cuts) {
            std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            Decoded d = Decode(part, key);
            size_t complete = 0;
            // Counts the blocks that lie wholly before the cut. A cut at blockEnds[18] leaves 19
            // complete blocks, and so does every later cut inside the last block.
            while (complete < blockEnds.size() && blockEnds[complete] <= cut)
                ++complete;
            ASSERT_EQ(d.records.size(), complete) << "cut at " << cut;
            for (size_t i = 0; i < complete; ++i)
                ASSERT_EQ(d.records[i].text.substr(0, 6), "entry ");
            // A cut goes unnoticed only where nothing is left half written: an empty file, a file
            // of just its header, or the end of a block. Every other cut must be reported as a
            // problem.
            bool atBoundary = cut == 0 || cut == HeaderSize(encrypt ? kFlagEncrypted : 0) ||
                              std::find(blockEnds.begin(), blockEnds.end(), cut) != blockEnds.end();
            EXPECT_EQ(d.Clean(), atBoundary) << "cut at " << cut;
        }
        // A crash left a torn last block: the next start cuts it and appends a segment after the whole
        // blocks.
        std::vector<uint8_t> torn(whole.begin(), whole.end() - 3);
        WriteBytes(file, torn);
        {
            Writer w(o);
            w.Write(4, "after the crash");
        }
        Decoded d = Decode(ReadBytes(file), key);
        EXPECT_TRUE(d.Clean()) << d.problems[0].message;
        // The torn block held entry 19. The 19 entries before it survive, and the new one makes
        // 20.
        ASSERT_EQ(d.records.size(), 20u);
        EXPECT_EQ(d.records.back().text, "after the crash");
        EXPECT_EQ(d.segments, 2u);
    }
}

TEST(XLogWriter, AFileWithADamagedFirstHeaderIsKeptAside) {
    Folder dir;
    // The writer has not run yet, so the test makes the folder itself to place the bad file there.
    fs::create_directories(dir.Path() + "/logfile");
    std::string file = dir.Path() + "/logfile/log-20240506.xlog";
    WriteBytes(file, std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'l', 'o', 'g', ' ', 'f', 'i', 'l',
                                          'e', '!', '!', '!'});
    {
        Writer w(Options(dir.Path()));
        w.Write(2, "fresh");
    }
    EXPECT_EQ(XlogFiles(dir.Path() + "/logfile"),
              (std::vector<std::string>{"log-20240506.xlog", "log-20240506.xlog.damaged"}));
    EXPECT_EQ(Texts(Decode(ReadBytes(file), std::nullopt)), std::vector<std::string>{"fresh"});
    Decoded bad = Decode(ReadBytes(file + ".damaged"), std::nullopt);
    EXPECT_FALSE(bad.Clean());
    EXPECT_TRUE(bad.records.empty());
}

TEST(XLogWriter, PastTheMemoryBoundEntriesAreDroppedAndCounted) {
    Folder dir;
    WriterOptions o = Options(dir.Path());
    o.memoryBound = 4096;
    // A threshold far above the memory bound can't be reached. An early write-out would make room
    // in the buffer and spoil the count of kept entries.
    o.blockThreshold = 1u << 20;  // no early write-out
    Writer w(o);
    std::string text(100, 'a');
    int kept = 0;
    for (int i = 0; i < 100; ++i) {
        uint64_t before = w.Dropped();
        w.Write(2, text);
        // Dropped() goes up within the Write call that drops the entry, so an unchanged count
        // means this entry was kept.
        kept += w.Dropped() == before;
    }
    // The bound counts whole records, the fixed part and the text together, and a record that
    // would fit only in part is dropped.
    EXPECT_EQ(kept, static_cast<int>(4096 / (RecordFixedSize(true) + 100)));
    EXPECT_EQ(w.Dropped(), static_cast<uint64_t>(100 - kept));
    w.FlushSync();
    Decoded d = Decode(ReadBytes(w.CurrentFile()), std::nullopt);
    // The count record is written on top of the kept entries, although they had filled the buffer.
    ASSERT_EQ(d.records.size(), static_cast<size_t>(kept + 1));
    EXPECT_EQ(d.records.back().text, std::to_string(100 - kept) + " entries dropped");
    EXPECT_EQ(d.records.back().level, 3);
}

// Each write-out after drops ends with one count record of the entries dropped since the write-out before;
// a write-out without drops has none, and the records add up to Dropped().
TEST(XLogWriter, EachWriteOutCountsTheEntriesDroppedSinceTheLast) {
    struct Round {
        int dropped;
        const char* record;  // the last record of the round's write-out; nullptr: no count record
    };
    const Round rounds[] = {
        {1, "1 entry dropped"}, {0, nullptr}, {37, "37 entries dropped"}, {2, "2 entries dropped"}};
    Folder dir;
    WriterOptions o = Options(dir.Path());
    o.memoryBound = 4096;
    o.blockThreshold = 1u << 20;  // no early write-out
    Writer w(o);
    const std::string text(100, 'a');
    const int fits = static_cast<int>(4096 / (RecordFixedSize(true) + 100));
    size_t records = 0;
    uint64_t total = 0;
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.dropped);
        // Each flush empties the buffer, so every round again has room for exactly `fits` entries
        // and the rest are dropped.
        for (int i = 0; i < fits + r.dropped; ++i)
            w.Write(2, text);
        w.FlushSync();
        total += static_cast<uint64_t>(r.dropped);
        // The total is never reset, unlike the number in the count record: after the four rounds
        // it is 1, 1, 38 and 40.
        EXPECT_EQ(w.Dropped(), total);
        Decoded d = Decode(ReadBytes(w.CurrentFile()), std::nullopt);
        // The file is decoded from its start each time, so the records of earlier rounds are added
        // to this round's.
        ASSERT_EQ(d.records.size(), records + static_cast<size_t>(fits) + (r.record ? 1 : 0));
        records = d.records.size();
        if (r.record) {
            EXPECT_EQ(d.records.back().text, r.record);
            EXPECT_EQ(d.records.back().level, 3);
        } else {
            EXPECT_EQ(d.records.back().text, text);
        }
    }
}

TEST(XLogWriter, AnUnusableFolderKeepsEntriesForTheNextTry) {
    Folder dir;
    // A file where the log folder should be: the folder cannot be made.
    WriteBytes(dir.Path() + "/logfile", {1, 2, 3});
    Writer w(Options(dir.Path()));
    w.Write(2, "kept in memory");
    // The flush returns even though it could not write, and the entry stays in memory.
    w.FlushSync();
    EXPECT_EQ(w.CurrentFile(), "");
    fs::remove(dir.Path() + "/logfile");
    w.Write(2, "and this one");
    w.FlushSync();
    // The entry held back comes first, so the order of the Write calls is kept across the failure.
    EXPECT_EQ(Texts(Decode(ReadBytes(w.CurrentFile()), std::nullopt)),
              (std::vector<std::string>{"kept in memory", "and this one"}));
}

TEST(XLogWriter, AFailedWriteIsCutBackAndRetriedInANewSegment) {
    Folder dir;
    auto service = KeyPair::Generate();
    ASSERT_TRUE(service);
    WriterOptions o = Options(dir.Path());
    o.encrypt = true;
    o.publicKey = service->publicKey;
    // Atomic because the writer's own thread may call the write function as well as the test
    // through FlushSync. It is declared before the writer, which uses it up to its final
    // write-out.
    std::atomic<int> failNext{0};
    o.write = [&failNext](int fd, const uint8_t* d, size_t n) -> long {
        if (failNext > 0) {
            --failNext;
            // Half the block reaches the disk, then the disk is full.
            ssize_t part = ::write(fd, d, n / 2);
            (void)part;
            // Set after the partial write, since that call may change errno itself.
            errno = ENOSPC;
            return -1;
        }
        return static_cast<long>(::write(fd, d, n));
    };
    Writer w(o);
    w.Write(2, "one");
    w.FlushSync();
    uint64_t size = fs::file_size(w.CurrentFile());
    // Armed only after "one" is on disk, so the single failure hits the block with "two".
    failNext = 1;
    w.Write(2, "two");
    w.FlushSync();
    EXPECT_EQ(fs::file_size(w.CurrentFile()), size);  // nothing of the failed block stays
    w.Write(2, "three");
    w.FlushSync();
    Decoded d = Decode(ReadBytes(w.CurrentFile()), service->privateKey);
    EXPECT_TRUE(d.Clean());
    EXPECT_EQ(Texts(d), (std::vector<std::string>{"one", "two", "three"}));
    // The first segment holds "one". The retry opens the second, which takes "two" and "three".
    EXPECT_EQ(d.segments, 2u);
}

TEST(XLogWriter, TheThreadWritesEveryInterval) {
    Folder dir;
    WriterOptions o = Options(dir.Path());
    o.interval = 0.02;
    Writer w(o);
    w.Write(2, "written without a flush");
    std::string file = dir.Path() + "/logfile/log-20240506.xlog";
    // Waits at most 500 times 10 ms, about five seconds, for the thread to act. A file holding no
    // more than its header does not end the wait.
    for (int i = 0; i < 500 && !(fs::exists(file) && fs::file_size(file) > kHeaderSize); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Texts(Decode(ReadBytes(file), std::nullopt)),
              std::vector<std::string>{"written without a flush"});
}

TEST(XLogWriter, ManyThreadsWriteWhileOthersFlush) {
    Folder dir;
    WriterOptions o = Options(dir.Path());
    // The short interval and the small threshold make the thread's write-outs overlap with the
    // FlushSync calls, of which each of the four threads makes five.
    o.interval = 0.005;
    o.blockThreshold = 512;
    Writer w(o);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&w, t] {
            for (int i = 0; i < 500; ++i) {
                w.Write(2, std::to_string(t) + ":" + std::to_string(i));
                if (i % 100 == 0) w.FlushSync();
            }
        });
    for (auto& t : threads)
        t.join();
    // Called after the joins, so all 2000 entries are in the buffer or on disk before the final
    // write-out.
    w.Stop();
    w.Write(2, "after the stop");
    Decoded d = Decode(ReadBytes(dir.Path() + "/logfile/log-20240506.xlog"), std::nullopt);
    EXPECT_TRUE(d.Clean());
    auto texts = Texts(d);
    std::set<std::string> seen(texts.begin(), texts.end());
    EXPECT_EQ(d.records.size(), 2000u);
    // Distinct texts are counted as well, because a lost entry and a duplicated one would cancel
    // out in the record count.
    EXPECT_EQ(seen.size(), 2000u);
    // Each thread's entries keep their order.
    for (int t = 0; t < 4; ++t) {
        // Starting at -1 makes 0 the first number expected. An entry "2:37" must be the one right
        // after "2:36" among the records of thread 2, whatever other threads wrote between them.
        int last = -1;
        for (const auto& r : d.records) {
            auto colon = r.text.find(':');
            if (std::stoi(r.text.substr(0, colon)) != t) continue;
            int i = std::stoi(r.text.substr(colon + 1));
            EXPECT_EQ(i, last + 1);
            last = i;
        }
    }
}
