// The package decompressor: progress as the worker publishes it, completion only with the whole archive in
// place, every failure as the job's error, refused entries that would leave the folder, and stopping.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "boot/tests/UpdateFixture.h"
#include "boot/update/Decompressor.h"
#include "engine/io/Zip.h"

using VAvivozozo::Decompressor;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Gives the tests an archive on disk, a way to follow a job to its end and a listing of what it
// left. The target folder does not have to exist beforehand.
class Decompress : public updatetest::UpdateTest {
protected:
    std::string Zip(const std::string& name, const engine::zip::Writer& w) {
        std::string path = Path(name);
        w.Write(path);
        return path;
    }
    // Polls as the main thread does until the job is complete or failed; the progress values seen, in order.
    std::vector<float> Run(Decompressor& d, std::chrono::milliseconds limit = 10s) {
        // The value before Start is the first one recorded, so a run that moves at all shows its
        // starting point too.
        std::vector<float> seen{d.Progress()};
        auto end = std::chrono::steady_clock::now() + limit;
        d.Start();
        while (!d.Complete() && !d.IsError() && std::chrono::steady_clock::now() < end) {
            // Only changes are kept. Steps the worker makes between two polls are missed, so a
            // test may check the order of the values but not that each step appears.
            if (d.Progress() != seen.back()) seen.push_back(d.Progress());
            std::this_thread::yield();
        }
        // The loop can end on completion before the last step was polled, so the value is read
        // once more.
        if (d.Progress() != seen.back()) seen.push_back(d.Progress());
        EXPECT_TRUE(d.Complete() || d.IsError()) << "the extraction did not end";
        return seen;
    }
    // Every path below the folder, relative, folders with a trailing "/".
    static std::set<std::string> Tree(const std::string& folder) {
        // A sorted set makes the result independent of the order in which the file system lists
        // entries. A folder that was not created gives the same empty set as an empty one.
        std::set<std::string> out;
        if (!fs::exists(folder)) return out;
        for (const auto& e : fs::recursive_directory_iterator(folder)) {
            std::string rel = fs::relative(e.path(), folder).string();
            out.insert(e.is_directory() ? rel + "/" : rel);
        }
        return out;
    }
    std::string Target() const { return Path("abs"); }
};

TEST_F(Decompress, ExtractsFoldersAndFilesWithProgressInSteps) {
    engine::zip::Writer w;
    w.AddFolder("lua");
    w.AddFile("lua/main", "main script");
    // Much larger than the other entry; progress that counted bytes instead of entries would show
    // up in the check below.
    w.AddFile("assetbundles", std::string(300000, 'x'));
    Decompressor d(Zip("k27.zip", w), Target());
    EXPECT_EQ(d.Progress(), 0.0f);  // before the worker has opened the archive
    EXPECT_FALSE(d.Complete());
    EXPECT_FALSE(d.IsError());
    std::vector<float> seen = Run(d);
    EXPECT_EQ(d.Error(), "");
    EXPECT_TRUE(d.Complete());
    EXPECT_FLOAT_EQ(d.Progress(), 1.0f);
    for (size_t i = 0; i < seen.size(); ++i) {
        // Three entries mean steps of one third. A value of 2/3 gives 2, a whole number, and
        // passes; 0.5 would give 1.5, which rounds to 2 and misses by 0.5.
        float steps = seen[i] * 3;
        EXPECT_NEAR(steps, static_cast<float>(static_cast<int>(steps + 0.5f)), 1e-5) << seen[i];
        if (i > 0) {
            EXPECT_GT(seen[i], seen[i - 1]);
        }
    }
    EXPECT_EQ(Tree(Target()), (std::set<std::string>{"lua/", "lua/main", "assetbundles"}));
    EXPECT_EQ(Read(Target() + "/lua/main"), "main script");
}

TEST_F(Decompress, ProgressCountsEveryEntryOfALargeArchive) {
    engine::zip::Writer w;
    for (int i = 0; i < 300; ++i)
        w.AddFile("b" + std::to_string(i), std::string(2000, static_cast<char>('a' + i % 26)));
    Decompressor d(Zip("k27.zip", w), Target());
    std::vector<float> seen = Run(d);
    EXPECT_TRUE(d.Complete());
    // Polling may skip many of the 300 steps, so only the rise is checked here; the file count
    // below shows that nothing was left out.
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]);
    EXPECT_EQ(Tree(Target()).size(), 300u);
}

TEST_F(Decompress, AnEmptyArchiveIsCompleteOnceOpened) {
    Decompressor d(Zip("empty.zip", engine::zip::Writer()), Target());
    Run(d);
    EXPECT_TRUE(d.Complete());
    EXPECT_FALSE(d.IsError());
    // With no entries there is no step to count, so progress stays at 0 although the job is
    // complete. Callers have to ask Complete() and not wait for a progress of 1.
    EXPECT_EQ(d.Progress(), 0.0f);
}

TEST_F(Decompress, ExistingFilesAreReplacedAndOthersKept) {
    Write(Target() + "/lua/main", "old main");
    Write(Target() + "/mine", "kept");
    engine::zip::Writer w;
    w.AddFile("lua/main", "new main");
    // On Linux a backslash is an ordinary character in a file name. Without the conversion this
    // entry would become one oddly named file instead of lua/sub/x.
    w.AddFile("lua\\sub\\x", "backslashes are folders");
    Decompressor d(Zip("k27.zip", w), Target());
    Run(d);
    ASSERT_TRUE(d.Complete()) << d.Error();
    EXPECT_EQ(Read(Target() + "/lua/main"), "new main");
    EXPECT_EQ(Read(Target() + "/mine"), "kept");
    EXPECT_EQ(Read(Target() + "/lua/sub/x"), "backslashes are folders");
}

TEST_F(Decompress, FailuresBecomeTheJobsErrorAndTheJobNeverCompletes) {
    Write(Path("garbage.zip"), "this is not a zip archive");
    struct Case {
        const char* name;
        std::string archive;
        const char* fragment;
    } cases[] = {
        {"missing archive", Path("missing.zip"), "missing.zip"},
        {"not an archive", Path("garbage.zip"), "garbage.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decompressor d(c.archive, Target());
        Run(d);
        EXPECT_TRUE(d.IsError());
        EXPECT_FALSE(d.Complete());
        // The message names the archive, so a log line alone tells which file was at fault.
        EXPECT_NE(d.Error().find(c.fragment), std::string::npos) << d.Error();
        EXPECT_TRUE(Tree(Target()).empty());
    }
}

TEST_F(Decompress, EntriesLeavingTheFolderRefuseTheWholeArchive) {
    // An absolute path, a parent folder, a parent reached through a folder, the same with a
    // backslash, and a drive letter.
    const char* names[] = {"/outside_abs", "../outside", "lua/../../outside", "..\\outside", "C:/outside"};
    for (const char* bad : names) {
        SCOPED_TRACE(bad);
        engine::zip::Writer w;
        // Harmless and placed ahead of the bad entry, so an empty target shows that not even the
        // entries before the bad one are left behind.
        w.AddFile("first", "would be fine");
        w.AddFile(bad, "escape");
        Decompressor d(Zip("bad.zip", w), Target());
        Run(d);
        EXPECT_TRUE(d.IsError());
        EXPECT_FALSE(d.Complete());
        EXPECT_NE(d.Error().find("refused"), std::string::npos) << d.Error();
        EXPECT_TRUE(Tree(Target()).empty());
        // The target is Path("abs"), so one level up from it is exactly this path.
        EXPECT_FALSE(fs::exists(Path("outside")));
        EXPECT_FALSE(fs::exists("/outside_abs"));
    }

    // A symbolic link entry, made by the system's zip tool.
    fs::create_directories(Path("src"));
    // The link points outside the target. Written as a link, it would let a later entry or reader
    // reach through the asset folder to another place.
    fs::create_symlink("/etc/passwd", Path("src/link"));
    Write(Path("src/plain"), "plain");
    // The -y option stores the link itself; without it zip follows the link and packs the file it
    // points to. The tool has to be installed, or the assertion below ends the test.
    std::string cmd = "cd '" + Path("src") + "' && zip -q -y '" + Path("link.zip") + "' plain link";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Decompressor d(Path("link.zip"), Target());
    Run(d);
    EXPECT_TRUE(d.IsError());
    EXPECT_TRUE(Tree(Target()).empty());
}

// The constructor already sets and logs the error, so the job is failed before Start, and Start
// then has nothing to run.
TEST_F(Decompress, AnEmptyArchivePathFailsFromTheStart) {
    Decompressor d("", Target());
    EXPECT_TRUE(d.IsError());
    EXPECT_EQ(d.Error(), "Decompress failed. Target zip path reference null or empty");
    EXPECT_TRUE(log.Contains("Decompress failed. Target zip path reference null or empty"));
    d.Start();  // no worker
    EXPECT_FALSE(d.Complete());
    EXPECT_EQ(d.Progress(), 0.0f);
}

TEST_F(Decompress, DisposeStopsTheWorkerAndLeavesNoPartialFile) {
    engine::zip::Writer w;
    // Twenty-four files of 1 MiB each, stored uncompressed, give the worker enough to write that
    // Dispose usually meets it in the middle.
    for (int i = 0; i < 24; ++i)
        w.AddFile("big" + std::to_string(i), std::string(1 << 20, static_cast<char>(i)),
                  engine::zip::Method::Store);
    std::string archive = Zip("big.zip", w);
    auto d = std::make_unique<Decompressor>(archive, Target());
    d->Start();
    // Waits for the first finished entry, so that Dispose meets a worker that is really
    // extracting. The error check keeps a failed job from looping here for ever.
    while (d->Progress() == 0.0f && !d->IsError())
        std::this_thread::yield();
    auto started = std::chrono::steady_clock::now();
    d->Dispose();
    // The bound shows that Dispose asks the worker to stop and does not hang waiting for it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    // The worker may still have finished first, so both outcomes are accepted and the file count
    // is checked only when it was cut short.
    bool complete = d->Complete();
    d.reset();
    for (const std::string& p : Tree(Target())) {
        EXPECT_EQ(p.find(".ghzip"), std::string::npos) << p;
        // A file under its final name must be whole, 1048576 bytes; one cut short may appear
        // neither under that name nor under the temporary one.
        if (p.back() != '/') {
            EXPECT_EQ(fs::file_size(Target() + "/" + p), 1u << 20) << p;
        }
    }
    if (!complete) {
        EXPECT_LT(Tree(Target()).size(), 24u);
    }

    // Destroying a running decompressor joins its worker too.
    auto e = std::make_unique<Decompressor>(archive, Path("abs2"));
    // Destroyed right after the start and without waiting for progress, so the worker may not even
    // have opened the archive yet.
    e->Start();
    e.reset();
}

}  // namespace
