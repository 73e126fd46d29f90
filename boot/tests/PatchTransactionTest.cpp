// Installing a patch all at once (KVPublic::PatchTransaction): the commit, its roll-back when a step fails,
// recovery of a commit cut short at every step (from an image of the disk taken at that step), and the
// checks of keys and targets.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "boot/tests/UpdaterFixture.h"
#include "boot/update/FileMD5.h"
#include "boot/update/KVUpdateIni.h"
#include "boot/update/PatchTransaction.h"
#include "engine/io/Files.h"
#include "framework/resources/ResourceMgr.h"

namespace {

namespace fs = std::filesystem;
using KVPublic::PatchTransaction;
using updatetest::ReadTree;
using updatetest::Tree;

// The installed patch 5 and the staged patch 6: one file replaced, one added in a new folder, one kept.
const Tree kOld = {{"a", "a v5"}, {"d/b", "b v5"}};
const Tree kStaged = {{"a", "a v6"}, {"n/c", "c v6"}};
const Tree kNew = {{"a", "a v6"}, {"d/b", "b v5"}, {"n/c", "c v6"}};

class PatchTransactionTest : public updatetest::UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        VAvivozozo::ResourceMgr::DestroyInstance();
        Install(kOld, 5);
        files = Stage(kStaged);
    }
    void TearDown() override {
        PatchTransaction::StepHookForTest({});
        VAvivozozo::ResourceMgr::DestroyInstance();
        UpdateTest::TearDown();
    }

    std::string Assets() const { return PatchTransaction::AssetsFolder(); }

    void Install(const Tree& tree, int patchVersion) {
        engine::files::DeleteFolder(Assets());
        engine::files::CreateFolder(Assets());
        updatetest::WriteTree(Assets(), tree);
        KVPublic::KVUpdateIni local;
        local["Setting"].Set("AppVersion", KVPublic::IniValue("1.2.0"));
        local["Setting"].Set("PatchVersion", KVPublic::IniValue(std::to_string(patchVersion)));
        for (const auto& [key, content] : tree)
            local.GetFiles().Set(key,
                                 KVPublic::IniValue(KVPublic::FileMD5::GetFileMD5(Assets() + "/" + key)));
        local.Save(KVPublic::KVUpdateIni::updateIniPath());
    }
    static std::vector<PatchTransaction::File> Stage(const Tree& tree) {
        std::vector<PatchTransaction::File> out;
        for (const auto& [key, content] : tree) {
            std::string path = PatchTransaction::StagedPath(key);
            Write(path, content);
            out.push_back({key, KVPublic::FileMD5::GetFileMD5(path)});
        }
        return out;
    }

    // The asset folder holds exactly `tree`, and the local manifest records it at `patchVersion`.
    void ExpectInstalled(const Tree& tree, int patchVersion) {
        EXPECT_EQ(ReadTree(Assets()), tree);
        KVPublic::KVUpdateIni local = KVPublic::KVUpdateIni::LocalUpdateIni();
        EXPECT_EQ(local.GetResVersion(), patchVersion);
        EXPECT_EQ(local.GetBundleVersion(), "1.2.0");
        EXPECT_EQ(local.GetFiles().Count(), tree.size());
        for (const auto& [key, content] : tree)
            EXPECT_EQ(local.GetFileMD5(key), KVPublic::FileMD5::GetFileMD5(Assets() + "/" + key)) << key;
    }

    // The old patch installed, the new one staged, and the journal a commit of it writes: the disk of a
    // commit stopped right after its journal.
    void WriteJournalOfThePatch() {
        std::string journal;
        PatchTransaction::StepHookForTest([&](std::string_view step) {
            if (step == "journal") journal = Read(PatchTransaction::JournalPath());
        });
        PatchTransaction::Commit(files, 6);
        PatchTransaction::StepHookForTest({});
        Install(kOld, 5);
        files = Stage(kStaged);
        Write(PatchTransaction::JournalPath(), journal);
        engine::files::CreateFolder(PatchTransaction::BackupFolder());
    }

    std::vector<PatchTransaction::File> files;
};

TEST_F(PatchTransactionTest, CommitMovesEveryFileInAndWritesTheManifestOnce) {
    std::vector<std::string> steps;
    PatchTransaction::StepHookForTest([&](std::string_view step) { steps.emplace_back(step); });
    PatchTransaction::Commit(files, 6);
    ExpectInstalled(kNew, 6);
    EXPECT_EQ(steps, (std::vector<std::string>{"journal", "move a", "move n/c", "manifest"}));
    EXPECT_FALSE(PatchTransaction::Pending());
    EXPECT_FALSE(engine::files::FolderExists(PatchTransaction::Folder()));
    EXPECT_EQ(log.Count(engine::log::Type::Error), 0u);
    EXPECT_TRUE(log.Contains("Cover update.ini with version: 6"));
}

// A step that fails before the manifest names the new patch puts the old one back whole.
TEST_F(PatchTransactionTest, AFailureBeforeTheManifestPutsTheOldPatchBack) {
    for (const char* failAt : {"journal", "move a", "move n/c"}) {
        SCOPED_TRACE(failAt);
        Install(kOld, 5);
        files = Stage(kStaged);
        PatchTransaction::StepHookForTest([&](std::string_view step) {
            if (step == failAt) throw std::runtime_error("disk gone");
        });
        EXPECT_THROW(PatchTransaction::Commit(files, 6), PatchTransaction::Error);
        ExpectInstalled(kOld, 5);
        EXPECT_FALSE(PatchTransaction::Pending());
    }
}

TEST_F(PatchTransactionTest, AManifestThatCannotBeWrittenPutsTheOldPatchBack) {
    // A folder where the local manifest goes: it can be neither read nor replaced.
    const std::string manifest = KVPublic::KVUpdateIni::updateIniPath();
    fs::rename(manifest, Path("kept.ini"));
    engine::files::CreateFolder(manifest);
    try {
        PatchTransaction::Commit(files, 6);
        ADD_FAILURE() << "the commit did not fail";
    } catch (const PatchTransaction::Error& e) {
        EXPECT_EQ(e.Key(), "update.ini");
    }
    EXPECT_FALSE(PatchTransaction::Pending());
    fs::remove(manifest);
    fs::rename(Path("kept.ini"), manifest);
    ExpectInstalled(kOld, 5);
}

TEST_F(PatchTransactionTest, KeptFilesOfAnEarlierPatchAreNeverPutBack) {
    // An earlier commit was cut short after its journal was removed and before its folder was.
    Write(PatchTransaction::BackupFolder() + "/a", "a v3");
    PatchTransaction::StepHookForTest([](std::string_view step) {
        if (step == "move n/c") throw std::runtime_error("disk gone");
    });
    EXPECT_THROW(PatchTransaction::Commit(files, 6), PatchTransaction::Error);
    ExpectInstalled(kOld, 5);
}

TEST_F(PatchTransactionTest, CommitRefusesWhatItCannotInstall) {
    struct Case {
        const char* name;
        std::vector<PatchTransaction::File> files;
        const char* key;
    };
    const std::vector<Case> cases = {
        {"not staged", {{"missing", updatetest::kMd5Empty}}, "missing"},
        {"leaves the folder", {{"../x", updatetest::kMd5Empty}}, "../x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            PatchTransaction::Commit(c.files, 6);
            ADD_FAILURE() << "accepted";
        } catch (const PatchTransaction::Error& e) {
            EXPECT_EQ(e.Key(), c.key);
        }
        ExpectInstalled(kOld, 5);
        EXPECT_FALSE(PatchTransaction::Pending());
    }
}

// A process stopped after any step of a commit leaves the disk as the image taken at that step; the next
// start's recovery finishes the patch from there.
TEST_F(PatchTransactionTest, RecoveryFinishesACommitCutShortAtAnyStep) {
    const fs::path data = engine::Device().persistentDataPath;
    const fs::path images = Path("images");
    fs::create_directories(images);
    std::vector<std::string> steps;
    PatchTransaction::StepHookForTest([&](std::string_view step) {
        steps.emplace_back(step);
        fs::copy(data, images / std::to_string(steps.size()), fs::copy_options::recursive);
    });
    PatchTransaction::Commit(files, 6);
    PatchTransaction::StepHookForTest({});
    ASSERT_EQ(steps.size(), 4u);
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("stopped after " + steps[i]);
        fs::remove_all(data);
        fs::copy(images / std::to_string(i + 1), data, fs::copy_options::recursive);
        VAvivozozo::ResourceMgr::DestroyInstance();
        // The journal goes last, so every image holds it; recovery repeats what was done already.
        EXPECT_TRUE(PatchTransaction::Pending());
        EXPECT_EQ(PatchTransaction::Recover(), PatchTransaction::Recovery::Completed);
        ExpectInstalled(kNew, 6);
        EXPECT_FALSE(PatchTransaction::Pending());
        // A second start finds nothing to do.
        EXPECT_EQ(PatchTransaction::Recover(), PatchTransaction::Recovery::None);
    }
}

// A commit stopped between keeping a file and moving its replacement in: the file is in neither place.
TEST_F(PatchTransactionTest, RecoveryFinishesAMoveCutInHalf) {
    WriteJournalOfThePatch();
    fs::rename(Assets() + "/a", PatchTransaction::BackupFolder() + "/a");

    EXPECT_EQ(PatchTransaction::Recover(), PatchTransaction::Recovery::Completed);
    ExpectInstalled(kNew, 6);
}

TEST_F(PatchTransactionTest, RecoveryUndoesAPatchThatCannotBeFinished) {
    // The disk as the commit left it after its first move, except that a folder now stands where the
    // second file goes.
    WriteJournalOfThePatch();
    fs::rename(Assets() + "/a", PatchTransaction::BackupFolder() + "/a");
    fs::rename(PatchTransaction::StagedPath("a"), Assets() + "/a");
    engine::files::CreateFolder(Assets() + "/n/c/in-the-way");

    EXPECT_EQ(PatchTransaction::Recover(), PatchTransaction::Recovery::RolledBack);
    ExpectInstalled(kOld, 5);
    EXPECT_FALSE(PatchTransaction::Pending());
    EXPECT_TRUE(log.Contains("undid the interrupted patch 6"));
}

// A journal read back at the start meets the asset folder as it is then: a symbolic link planted in it leads
// nothing of the patch, neither a move nor an undo, to the files it points at.
TEST_F(PatchTransactionTest, RecoveryNeverReachesThroughASymbolicLink) {
    struct Case {
        const char* what;
        const char* journal;
        const char* staged;  // one more staged file
    };
    const std::vector<Case> cases = {
        {"an added file undone through the link, after a move that cannot be done (a folder in the way)",
         "[Patch]\nPatchVersion=6\n\n[MD5]\nlink/x=1\nd=2\n\n[New]\nlink/x=1\n", "d"},
        {"a staged file moved through the link",
         "[Patch]\nPatchVersion=6\n\n[MD5]\nlink/x=1\n\n[New]\nlink/x=1\n", "link/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Install(kOld, 5);
        files = Stage(kStaged);
        Write(PatchTransaction::StagedPath(c.staged), "staged");
        Write(Path("elsewhere/x"), "not the patch's");
        fs::create_directory_symlink(Path("elsewhere"), Assets() + "/link");
        Write(PatchTransaction::JournalPath(), c.journal);

        EXPECT_EQ(PatchTransaction::Recover(), PatchTransaction::Recovery::RolledBack);
        EXPECT_EQ(ReadTree(Path("elsewhere")), (Tree{{"x", "not the patch's"}}));
        fs::remove(Assets() + "/link");
        ExpectInstalled(kOld, 5);
        EXPECT_FALSE(PatchTransaction::Pending());
    }
}

TEST_F(PatchTransactionTest, AnUnreadableJournalStaysAndTouchesNothing) {
    for (const char* text : {"", "[Patch]\nPatchVersion=x\n", "[MD5]\na=ABC\n"}) {
        SCOPED_TRACE(text);
        Write(PatchTransaction::JournalPath(), text);
        EXPECT_EQ(PatchTransaction::Recover(), PatchTransaction::Recovery::Failed);
        EXPECT_TRUE(PatchTransaction::Pending());
        ExpectInstalled(kOld, 5);
        EXPECT_THROW(PatchTransaction::Commit(files, 6), PatchTransaction::Error);
        engine::files::DeleteFile(PatchTransaction::JournalPath());
    }
}

TEST_F(PatchTransactionTest, DiscardKeepsAPendingPatch) {
    Write(PatchTransaction::JournalPath(), "[Patch]\nPatchVersion=6\n");
    PatchTransaction::Discard();
    EXPECT_TRUE(engine::files::FileExists(PatchTransaction::StagedPath("a")));
    engine::files::DeleteFile(PatchTransaction::JournalPath());
    PatchTransaction::Discard();
    EXPECT_FALSE(engine::files::FolderExists(PatchTransaction::Folder()));
}

TEST_F(PatchTransactionTest, RelativePathOfAKey) {
    struct Case {
        std::string key;
        std::optional<std::string> relative;
    };
    const std::vector<Case> cases = {
        {"a", "a"},
        {"d/b", "d/b"},
        {"d/./b", "d/b"},
        {"d//b/", "d/b"},
        {"d/../b", "b"},
        {"a\\b", "a\\b"},  // an ordinary character of a file name on this system
        {"", std::nullopt},
        {".", std::nullopt},
        {"d/..", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"\\x", std::nullopt},
        {"..", std::nullopt},
        {"../x", std::nullopt},
        {"d/../../x", std::nullopt},
        {"..\\x", std::nullopt},
        {"d\\..\\..\\x", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PatchTransaction::RelativePath(c.key), c.relative) << c.key;
}

TEST_F(PatchTransactionTest, CheckTargetRefusesWhatStandsInTheWay) {
    fs::create_directory_symlink(Path("elsewhere"), Assets() + "/link");
    engine::files::CreateFolder(Assets() + "/folder");
    struct Case {
        const char* relative;
        const char* reason;  // a part of it; "" when the target is fine
    };
    const std::vector<Case> cases = {
        {"a", ""},
        {"new/deep/file", ""},
        {"d/new", ""},
        {"link/x", "symbolic link"},
        {"link", "symbolic link"},
        {"a/x", "a file is in the way of a folder"},
        {"folder", "a folder is in the way"},
    };
    for (const Case& c : cases) {
        std::string reason = PatchTransaction::CheckTarget(c.relative);
        if (*c.reason == '\0')
            EXPECT_EQ(reason, "") << c.relative;
        else
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.relative << ": " << reason;
    }
}

}  // namespace
