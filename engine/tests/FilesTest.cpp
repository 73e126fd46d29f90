/*
 * Checks the file helpers against a real file system, with each test working in temporary folders
 * of its own. The cases cover reading and writing, replacing one or several files as a single
 * step, copying, deleting, listing and the handling of path texts. Failures are provoked for real
 * where possible, through missing folders, a file size limit or links, and through a test hook for
 * renames. After a failure the tests look at the old contents and often at the folder's full
 * listing, since a leftover temporary counts as an error too.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/Errors.h"
#include "engine/io/Files.h"
#include "testkit/TempFolder.h"

using namespace engine;
using testkit::TempFolder;

namespace {

// Keeps the permission bits together with set-user, set-group and sticky, and drops the file type
// that st_mode also holds. If stat fails, the expectation reports it and the zeroed struct yields
// 0.
int ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return static_cast<int>(st.st_mode & 07777);
}

// Names in a folder, temporaries included (they start with ".").
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    // Directory iteration has no promised order, so the names are sorted before tests compare them
    // with fixed lists.
    std::sort(out.begin(), out.end());
    return out;
}

// Views the text as bytes without copying, so the text must outlive the span. String literals do.
std::span<const uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(Files, ReadsBackWhatWasWritten) {
    TempFolder dir;
    // A line end closes a line and does not open another, so "one" and "one\n" both give one line,
    // while leading empty lines count. The carriage return before a line feed is dropped. The last
    // case passes its length of 11, because a plain literal would end at the NUL.
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\n", {"one"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"\n\nx", {"", "", "x"}},
        {std::string("nul\0inside\n", 11), {std::string("nul\0inside", 10)}},
    };
    for (const auto& c : cases) {
        std::string path = dir / "f.txt";
        files::WriteAllText(path, c.text);
        EXPECT_EQ(files::ReadAllText(path), c.text);
        EXPECT_EQ(files::ReadAllLines(path), c.lines);
        auto bytes = files::ReadAllBytes(path);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.text);
        EXPECT_EQ(files::Length(path), static_cast<int64_t>(c.text.size()));
    }
}

TEST(Files, FilesThatReportNoSizeOrGrowAreReadWhole) {
    // /proc files report a size of 0 and are read by growing the buffer.
    std::string status = files::ReadAllText("/proc/self/status");
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // text begins with "Name:".
    EXPECT_EQ(status.rfind("Name:", 0), 0u);
    EXPECT_NE(status.find("VmPeak"), std::string::npos) << "past the first block";
    TempFolder dir;
    std::string big(3 << 20, 'x');
    // A different last byte shows that the end of the three mebibytes arrived and that the tail is
    // not just more of the same filler.
    big.back() = 'y';
    files::WriteAllText(dir / "big", big);
    EXPECT_EQ(files::ReadAllText(dir / "big"), big);
}

TEST(Files, ReadsFilesWhoseSizeIsNotKnownOrExactAlike) {
    TempFolder dir;
    // A regular file of exactly its size, the sizes around the end-of-file probe included.
    for (size_t n : {size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{100000}}) {
        std::string text(n, 'x');
        // Changing every seventh byte makes shifted, repeated or missing blocks visible. Equal
        // filler would hide everything but a wrong length.
        for (size_t i = 0; i < n; i += 7)
            text[i] = static_cast<char>('a' + i % 26);
        files::WriteAllText(dir / "f", text);
        EXPECT_EQ(files::ReadAllText(dir / "f"), text) << n;
    }
    // A pipe reports no size and delivers more than the first guess, in pieces.
    std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string fed(30000, 'p');
    for (size_t i = 0; i < fed.size(); i += 13)
        fed[i] = static_cast<char>('0' + i % 10);
    // The writer needs its own thread: opening a pipe for writing waits until someone opens it for
    // reading, and the main thread does that in ReadAllText below.
    std::thread writer([&] {
        FILE* f = std::fopen(fifo.c_str(), "wb");
        if (!f) return;
        for (size_t at = 0; at < fed.size(); at += 5000) {
            std::fwrite(fed.data() + at, 1, std::min<size_t>(5000, fed.size() - at), f);
            // Flushing after each 5000 bytes hands the data over in six pieces, so the reader
            // meets short reads that are not the end. The end comes only when the writer closes.
            std::fflush(f);
        }
        std::fclose(f);
    });
    std::string got = files::ReadAllText(fifo);
    writer.join();
    EXPECT_EQ(got, fed);
    EXPECT_NE(files::ReadAllText("/proc/self/status").find("Name:"), std::string::npos);
}

TEST(Files, ErrorsNameThePathAndTheReason) {
    TempFolder dir;
    std::string missing = dir / "missing.txt";
    try {
        files::ReadAllText(missing);
        FAIL() << "no error";
    } catch (const IoError& e) {
        // The message has to carry both the path and the system's reason, because a caller that
        // logs it has nothing else to go by.
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
    }
    EXPECT_THROW(files::Length(missing), IoError);
    // A folder is no readable file, so it gives an error and not an empty result.
    EXPECT_THROW(files::ReadAllBytes(dir.path()), IoError);
    // Writing does not create missing folders. Callers make them first with CreateFolder.
    EXPECT_THROW(files::WriteAllText(dir / "no/such/folder/f", "x"), IoError);
    EXPECT_THROW(files::WriteAllText(dir.path(), "x"), IoError);
}

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
    TempFolder dir;
    std::string path = dir / "save.json";
    files::WriteAllText(path, "old contents");
    files::WriteAllText(path, "new");
    EXPECT_EQ(files::ReadAllText(path), "new");
    // Names also lists dot files, so this shows that the temporary used for the replacement is
    // gone.
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"save.json"});
}

TEST(Files, AtomicWriteKeepsOrSetsTheMode) {
    TempFolder dir;
    // The mask can only be read by setting another one, so it is put back at once. With a mask of
    // 022, a new file is expected to have mode 0644.
    mode_t mask = ::umask(022);
    ::umask(mask);
    std::string fresh = dir / "fresh";
    files::WriteAllText(fresh, "a");
    EXPECT_EQ(ModeOf(fresh), 0666 & ~static_cast<int>(mask));

    std::string secret = dir / "secret";
    files::WriteAllText(secret, "key", 0600);
    EXPECT_EQ(ModeOf(secret), 0600);
    // A replacement puts a new file in the old one's place, so the mode has to be carried over on
    // purpose. Otherwise a file kept to its owner would become readable by others on the next
    // save.
    files::WriteAllText(secret, "key 2");  // replacing keeps the mode
    EXPECT_EQ(ModeOf(secret), 0600);
    EXPECT_EQ(files::ReadAllText(secret), "key 2");
}

TEST(Files, FailedAtomicWriteKeepsTheOldFile) {
    TempFolder dir;
    std::string path = dir / "data.bin";
    files::WriteAllText(path, "precious");
    // A file size limit makes the write fail half way, after the temporary exists.
    ::signal(SIGXFSZ, SIG_IGN);
    // By default, going over the limit kills the process with SIGXFSZ. With the signal ignored,
    // the write returns an error instead, which the code can turn into an IoError.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, to 1000 bytes against a text of 5000. The hard limit stays,
    // so the process may raise the soft one again before the checks.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string big(5000, 'x');
    EXPECT_THROW(files::WriteAllText(path, big), IoError);
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(files::ReadAllText(path), "precious");
    // The half-written temporary has to be removed after the failure, not merely left unused.
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"data.bin"});
}

// Several files replaced as one step: all old or all new, whatever step fails.
TEST(Files, WriteAllTogetherLeavesAllOldOrAllNew) {
    TempFolder dir;
    files::CreateFolder(dir / "a");
    files::CreateFolder(dir / "b");
    const std::string first = dir / "a/level.json", second = dir / "b/level.lua";
    // Writes both files in one call. They lie in different folders, so each folder can be checked
    // for leftovers separately.
    auto both = [&](std::string_view x, std::string_view y) {
        std::vector<files::FileText> list{{first, x}, {second, y}};
        files::WriteAllTogether(list);
    };
    both("json 1", "lua 1");
    EXPECT_EQ(files::ReadAllText(first), "json 1");
    EXPECT_EQ(files::ReadAllText(second), "lua 1");
    both("json 2, longer than the first", "lua 2");
    EXPECT_EQ(files::ReadAllText(first), "json 2, longer than the first");
    EXPECT_EQ(files::ReadAllText(second), "lua 2");

    struct Case {
        const char* name;
        std::string secondTarget;
        int failingRename;  // 1 the first rename after staging, 2 the second; 0 none
    };
    // The three cases stop at successive points: while the new texts are being written aside, at
    // the first replacement, and after one file has already been replaced. The last is the hard
    // one, since the first file must get its old text back.
    for (const Case& c : {Case{"the second file cannot be staged", dir / "missing/level.lua", 0},
                          Case{"the first rename fails", second, 1},
                          Case{"the second rename fails after the first replaced its file", second, 2}}) {
        SCOPED_TRACE(c.name);
        std::vector<files::FileText> list{{first, "json 3"}, {c.secondTarget, "lua 3"}};
        // Arms the hook for this call only. It is set back to 0 straight afterwards, so that a
        // rename in later code does not fail by accident.
        files::FailRenameForTest(c.failingRename);
        EXPECT_THROW(files::WriteAllTogether(list), IoError);
        files::FailRenameForTest(0);
        EXPECT_EQ(files::ReadAllText(first), "json 2, longer than the first");
        EXPECT_EQ(files::ReadAllText(second), "lua 2");
        // Neither the staged texts nor copies kept for going back may remain, whichever step
        // failed.
        EXPECT_EQ(Names(dir / "a"), std::vector<std::string>{"level.json"});
        EXPECT_EQ(Names(dir / "b"), std::vector<std::string>{"level.lua"});
    }

    // A target that did not exist before is removed again when a later rename fails.
    std::vector<files::FileText> fresh{{dir / "a/new.json", "x"}, {dir / "b/new.lua", "y"}};
    files::FailRenameForTest(2);
    EXPECT_THROW(files::WriteAllTogether(fresh), IoError);
    files::FailRenameForTest(0);
    EXPECT_EQ(Names(dir / "a"), std::vector<std::string>{"level.json"});
    EXPECT_EQ(Names(dir / "b"), std::vector<std::string>{"level.lua"});
    std::vector<files::FileText> twice{{first, "x"}, {first, "y"}};
    // The same target twice has no sensible outcome, as one text would replace the other. It is
    // refused as a wrong argument, not as a failure of the disk.
    EXPECT_THROW(files::WriteAllTogether(twice), ArgumentError);
}

TEST(Files, ReadersNeverSeeAHalfWrittenFile) {
    TempFolder dir;
    std::string path = dir / "shared";
    // The two texts differ in both letter and length, so an empty, cut or mixed read equals
    // neither of them.
    const std::string a(20000, 'a'), b(7000, 'b');
    // The file must exist before the reader starts. A read of a missing file throws, and an
    // exception that leaves a thread ends the process.
    files::WriteAllText(path, a);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop.load()) {
            std::string s = files::ReadAllText(path);
            if (s != a && s != b) ++bad;
        }
    });
    // Even rounds write b and odd ones a, so every round changes the contents under the reader.
    for (int i = 0; i < 100; ++i)
        files::WriteAllText(path, i % 2 ? a : b);
    stop = true;
    // The reader is joined before the count is read, so its last comparison is included.
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(Files, AppendCreatesThenAdds) {
    TempFolder dir;
    std::string path = dir / "log.txt";
    files::AppendAllText(path, "one\n");
    files::AppendAllBytes(path, Bytes("two\n"));
    EXPECT_EQ(files::ReadAllText(path), "one\ntwo\n");
}

TEST(Files, CopyOverwritesOnlyWhenAsked) {
    TempFolder dir;
    std::string from = dir / "from", to = dir / "to";
    std::string big(300000, '\0');
    // Since 31 is odd, the values run through all 256 bytes before they repeat. The copy therefore
    // has to cope with NUL and with bytes above 127.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31);
    files::WriteAllText(from, big, 0640);
    files::WriteAllText(to, "keep");
    // Without permission to overwrite, an existing target is an error, and its contents must
    // survive the attempt.
    EXPECT_THROW(files::Copy(from, to, false), IoError);
    EXPECT_EQ(files::ReadAllText(to), "keep");
    files::Copy(from, to, true);
    EXPECT_EQ(files::ReadAllText(to), big);
    // The copy takes the mode of its source, even where the target already existed with another
    // one.
    EXPECT_EQ(ModeOf(to), 0640);
    files::Copy(from, dir / "new", false);
    EXPECT_EQ(files::ReadAllText(dir / "new"), big);
    EXPECT_THROW(files::Copy(dir / "missing", dir / "x", true), IoError);
    // A missing source must be noticed without leaving an empty target behind.
    EXPECT_FALSE(files::FileExists(dir / "x"));
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"from", "new", "to"}));
}

TEST(Files, DeletesFilesAndFolderTreesWithoutFollowingLinks) {
    TempFolder dir, outside;
    files::WriteAllText(outside / "survivor", "x");
    files::CreateFolder(dir / "tree/a/b");
    files::WriteAllText(dir / "tree/a/b/f", "x");
    // The link inside the tree leads to a folder elsewhere. Deleting the tree may remove the link
    // itself, but must not go through it.
    ASSERT_EQ(::symlink(outside.path().c_str(), (dir / "tree/a/link").c_str()), 0);

    // The two kinds are kept apart: deleting a folder as a file, or a file as a folder, is an
    // error. Something that is already gone only gives false.
    EXPECT_THROW(files::DeleteFile(dir / "tree"), IoError);
    EXPECT_THROW(files::DeleteFolder(dir / "tree/a/b/f"), IoError);
    EXPECT_TRUE(files::DeleteFile(dir / "tree/a/b/f"));
    EXPECT_FALSE(files::DeleteFile(dir / "tree/a/b/f"));
    EXPECT_TRUE(files::DeleteFolder(dir / "tree"));
    EXPECT_FALSE(files::DeleteFolder(dir / "tree"));
    EXPECT_FALSE(files::FolderExists(dir / "tree"));
    // Still there after the whole tree went, so the link was removed and not followed.
    EXPECT_TRUE(files::FileExists(outside / "survivor"));
}

TEST(Files, CreatesFolderChains) {
    TempFolder dir;
    files::CreateFolder(dir / "a/b/c");
    files::CreateFolder(dir / "a/b/c");  // existing is fine
    EXPECT_TRUE(files::FolderExists(dir / "a/b/c"));
    EXPECT_FALSE(files::FileExists(dir / "a/b/c"));
    files::WriteAllText(dir / "a/file", "x");
    // A file stands where the chain needs a folder, so nothing can be created below it. The next
    // line is stricter than for an existing folder: a file of that name does not count as done.
    EXPECT_THROW(files::CreateFolder(dir / "a/file/sub"), IoError);
    EXPECT_THROW(files::CreateFolder(dir / "a/file"), IoError);
}

TEST(Files, ListsSortedWithPatterns) {
    TempFolder dir;
    for (const char* f :
         {"b.xlog", "a.xlog", "c.txt", "noext", "A.XLOG", "sub/deep.xlog", "sub/inner/z.txt"}) {
        // Makes the parent first, because some of the names lie in subfolders and writing does not
        // create them.
        files::CreateFolder(files::FolderName(dir / f));
        files::WriteAllText(dir / f, "x");
    }
    files::CreateFolder(dir / "empty");
    auto rel = [&](std::vector<std::string> paths) {
        // Cuts off the temporary folder and the slash after it, so that the lists can be compared
        // with fixed texts.
        for (auto& p : paths)
            p = p.substr(dir.path().size() + 1);
        return paths;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(rel(files::ListFolders(dir.path())), (V{"empty", "sub"}));
    EXPECT_EQ(rel(files::ListFolders(dir.path(), true)), (V{"empty", "sub", "sub/inner"}));
    // The order is by byte value, which puts the upper-case name before the lower-case ones.
    // Without the recursive flag, files in subfolders are left out.
    EXPECT_EQ(rel(files::ListFiles(dir.path())), (V{"A.XLOG", "a.xlog", "b.xlog", "c.txt", "noext"}));
    // This pattern means every file, "noext" with no dot in its name included.
    EXPECT_EQ(rel(files::ListFiles(dir.path(), "*.*")), rel(files::ListFiles(dir.path())));
    // Patterns respect case, so "A.XLOG" is not among the matches.
    EXPECT_EQ(rel(files::ListFiles(dir.path(), "*.xlog")), (V{"a.xlog", "b.xlog"}));
    EXPECT_EQ(rel(files::ListFiles(dir.path(), "*.xlog", true)), (V{"a.xlog", "b.xlog", "sub/deep.xlog"}));
    EXPECT_EQ(rel(files::ListFiles(dir.path(), "*", true)),
              (V{"A.XLOG", "a.xlog", "b.xlog", "c.txt", "noext", "sub/deep.xlog", "sub/inner/z.txt"}));
    EXPECT_THROW(files::ListFiles(dir / "missing"), IoError);
    EXPECT_THROW(files::ListFolders(dir / "c.txt"), IoError);
}

TEST(Files, NewestFirstOrdersByCreation) {
    TempFolder dir;
    std::vector<std::string> made;
    // The creation order m, z, a is neither alphabetical nor its reverse, so sorting by name in
    // either direction cannot give the expected result by chance.
    for (const char* name : {"m", "z", "a"}) {
        files::WriteAllText(dir / name, "x");
        made.push_back(dir / name);
        // The pause gives each file a creation time of its own. Files made within one tick of the
        // clock could not be put in order.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    EXPECT_EQ(files::NewestFirst(files::ListFiles(dir.path())),
              (std::vector<std::string>{dir / "a", dir / "z", dir / "m"}));
    auto created = files::CreationTime(dir / "m");
    auto now = std::chrono::system_clock::now();
    EXPECT_LE(created, now);
    EXPECT_GT(created, now - std::chrono::minutes(1));
    EXPECT_THROW(files::CreationTime(dir / "missing"), IoError);
}

TEST(Files, PathTexts) {
    struct Case {
        std::string path, file, folder, stem, ext;
        bool absolute;
    } cases[] = {
        {"a/b.txt", "b.txt", "a", "b", ".txt", false},
        {"/x/y/b.tar.gz", "b.tar.gz", "/x/y", "b.tar", ".gz", true},
        {"b.txt", "b.txt", "", "b", ".txt", false},
        {"/b", "b", "/", "b", "", true},
        {"a/", "", "a", "", "", false},
        {"a//b", "b", "a", "b", "", false},
        {"dir/.hidden", ".hidden", "dir", ".hidden", "", false},
        {"dir/trailing.", "trailing.", "dir", "trailing", "", false},
        {"dots.in/name", "name", "dots.in", "name", "", false},
        {"", "", "", "", "", false},
    };
    // A few rows set the rules. A dot at the start of a name begins no extension, and one at the
    // end gives an empty extension but is still cut from the stem. A dot in a folder's name plays
    // no part. The folder of "/b" is "/", while that of "b.txt" is empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files::FileName(c.path), c.file);
        EXPECT_EQ(files::FolderName(c.path), c.folder);
        EXPECT_EQ(files::NameWithoutExtension(c.path), c.stem);
        EXPECT_EQ(files::Extension(c.path), c.ext);
        EXPECT_EQ(files::IsAbsolute(c.path), c.absolute);
    }
    EXPECT_EQ(files::Combine("a", "b"), "a/b");
    EXPECT_EQ(files::Combine("a/", "b"), "a/b");
    EXPECT_EQ(files::Combine("", "b"), "b");
    EXPECT_EQ(files::Combine("a", ""), "a");
    // An absolute second part replaces the first instead of being joined to it.
    EXPECT_EQ(files::Combine("a", "/abs"), "/abs");
}

TEST(Files, CanonicalPathResolvesDotsAndLinks) {
    TempFolder dir;
    std::string real = files::CanonicalPath(dir.path());  // the temporary folder may itself be a link
    files::CreateFolder(dir / "real/sub");
    ASSERT_EQ(::symlink((dir / "real").c_str(), (dir / "link").c_str()), 0);
    // The link is replaced by its target and the dots are resolved, although x.txt itself does not
    // exist.
    EXPECT_EQ(files::CanonicalPath(dir / "link/sub/../sub/./x.txt"), real + "/real/sub/x.txt");
    EXPECT_EQ(files::CanonicalPath(dir / "real/sub/"), real + "/real/sub");
    // Below a folder that does not exist there are no links to follow, so "a/.." simply cancels
    // out.
    EXPECT_EQ(files::CanonicalPath(dir / "nope/a/../b"), real + "/nope/b");
    EXPECT_TRUE(files::IsAbsolute(files::CanonicalPath("relative")));
}

TEST(Files, JoinInsideRefusesPathsThatLeave) {
    struct Ok {
        std::string rel, joined;
    } ok[] = {
        {"a.txt", "/base/a.txt"},
        {"sub/a.txt", "/base/sub/a.txt"},
        {"./sub//a.txt", "/base/sub/a.txt"},
        {"sub/", "/base/sub"},
        {"..a/b..", "/base/..a/b.."},
        {"name with spaces/ключ", "/base/name with spaces/ключ"},
    };
    // Joining also tidies: "./", doubled slashes and a closing slash disappear. Only a part that
    // is exactly ".." means the parent, so "..a" and "b.." are ordinary names.
    for (const auto& c : ok)
        EXPECT_EQ(files::JoinInside("/base", c.rel), c.joined) << c.rel;
    EXPECT_EQ(files::JoinInside("/base/", "a"), "/base/a");

    const std::string refused[] = {
        "",
        ".",
        "./",
        "/etc/passwd",
        "..",
        "../x",
        "a/../../x",
        "a/..",
        "a\\..\\x",
        "C:\\x",
        std::string("a\0b", 3),
        "//server/share",
    };
    // The empty text, "." and "a/.." do not climb out, but they name the base itself and not
    // something within it. Backslashes are refused as well, although POSIX allows them in names,
    // and so is an embedded NUL, where a system call would stop reading the path.
    for (const auto& r : refused)
        EXPECT_THROW(files::JoinInside("/base", r), ArgumentError) << r;
    try {
        files::JoinInside("/base", std::string("bad\0name", 8));
    } catch (const ArgumentError& e) {
        // The NUL appears as an escape in the message. Written as it is, it would end the C string
        // from what() in the middle of the path.
        EXPECT_STREQ(e.what(), "Path 'bad\\x00name' contains a NUL character");
    }
}

}  // namespace
