/*
 * Exercises a key-value store that lives in one SQLite file: typed values, deletes, threads, a
 * process killed while saving, and damaged files. The store is reached through free functions and
 * is shared by the whole process, so each test opens it on a temporary folder of its own and
 * closes it before the next. Writes are sure to reach the file only with Save or Close, which is
 * why tests reopen the store before checking.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <thread>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "testkit/Child.h"
#include "testkit/TempFolder.h"

using namespace engine;
using testkit::TempFolder;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { settings::Open(dir.path()); }
    // Comes before dir is destroyed, so the file is closed while its folder still exists. Some
    // tests have closed the store already, so a second Close must do nothing.
    void TearDown() override { settings::Close(); }

    void Reopen() {
        settings::Close();
        settings::Open(dir.path());
    }

    std::string File() const { return dir / settings::kFileName; }

    TempFolder dir;
};

TEST_F(SettingsTest, ValuesKeepTheirTypesAcrossReopen) {
    settings::SetInt("CurLevel", 7);
    settings::SetInt("min", INT_MIN);
    settings::SetInt("max", INT_MAX);
    // 0.1f has no exact binary form, so the plain comparison after reopening demands the very same
    // value, with no loss on the way through the file.
    settings::SetFloat("Debugger.Window.Scale", 0.1f);
    settings::SetFloat("inf", INFINITY);
    settings::SetFloat("nan", NAN);
    settings::SetString("LANGUAGE_SAVE_CODE", "zh-Hans");
    settings::SetString("json", R"({"a":[1,2],"b":"x"})");
    settings::SetString("empty", "");
    settings::Save();
    Reopen();
    EXPECT_EQ(settings::GetInt("CurLevel"), 7);
    EXPECT_EQ(settings::GetInt("min"), INT_MIN);
    EXPECT_EQ(settings::GetInt("max"), INT_MAX);
    EXPECT_EQ(settings::GetFloat("Debugger.Window.Scale"), 0.1f);
    EXPECT_EQ(settings::GetFloat("inf"), INFINITY);
    // NaN compares unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(settings::GetFloat("nan")));
    EXPECT_EQ(settings::GetString("LANGUAGE_SAVE_CODE"), "zh-Hans");
    EXPECT_EQ(settings::GetString("json"), R"({"a":[1,2],"b":"x"})");
    EXPECT_TRUE(settings::HasKey("empty"));
    EXPECT_EQ(settings::GetString("empty", "default"), "");
}

TEST_F(SettingsTest, MissingKeysAndOtherTypesGiveTheDefault) {
    settings::SetInt("i", 5);
    settings::SetFloat("f", 2.5f);
    settings::SetString("s", "12");
    // Each key is read as all three types, and only the type it was written with gives the value.
    // Nothing is converted: the text "12" read as int yields the default -1.
    struct Case {
        const char* key;
        int i;
        float f;
        std::string s;
    } cases[] = {
        {"i", 5, -1.0f, "d"},
        {"f", -1, 2.5f, "d"},
        {"s", -1, -1.0f, "12"},
        {"absent", -1, -1.0f, "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(settings::GetInt(c.key, -1), c.i);
        EXPECT_EQ(settings::GetFloat(c.key, -1.0f), c.f);
        EXPECT_EQ(settings::GetString(c.key, "d"), c.s);
    }
    EXPECT_EQ(settings::GetInt("absent"), 0);
    EXPECT_EQ(settings::GetFloat("absent"), 0.0f);
    EXPECT_EQ(settings::GetString("absent"), "");
    // A write of another type replaces value and type.
    settings::SetString("i", "now text");
    EXPECT_EQ(settings::GetInt("i", -1), -1);
    EXPECT_EQ(settings::GetString("i"), "now text");
}

TEST_F(SettingsTest, KeysOfAnyTextStayKeys) {
    const std::string keys[] = {
        "",
        "it's",
        "say \"hi\"",
        "a/b/../../etc/passwd",
        "C:\\temp\\x",
        "org.gamehost.game_READ_PERMISSION13800138000",
        "ключ",
        "🎮 player",
        "x'); DROP TABLE entries; --",
        "%s%n",
        std::string(5000, 'k'),
    };
    // Adding 100 keeps each expected value apart from 0, which GetInt returns for a key that was
    // lost.
    for (size_t i = 0; i < std::size(keys); ++i)
        settings::SetInt(keys[i], static_cast<int>(i) + 100);
    settings::Save();
    Reopen();
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(settings::GetInt(keys[i]), static_cast<int>(i) + 100) << i;
    // Keys are never file names: the folder holds the store alone.
    EXPECT_EQ(files::ListFiles(dir.path()), std::vector<std::string>{File()});
    EXPECT_TRUE(files::ListFolders(dir.path()).empty());
}

TEST_F(SettingsTest, DeletesReachTheFile) {
    settings::SetInt("a", 1);
    settings::SetInt("b", 2);
    settings::SetInt("c", 3);
    settings::Save();
    // The key is already in the file by now, so the next save has to remove it there and not just
    // in memory.
    settings::DeleteKey("a");
    settings::DeleteKey("never there");
    EXPECT_FALSE(settings::HasKey("a"));
    settings::Save();
    Reopen();
    EXPECT_FALSE(settings::HasKey("a"));
    EXPECT_EQ(settings::GetInt("b"), 2);

    // Order matters here: the wipe must be applied before the later write, or after would be lost
    // with b and c.
    settings::DeleteAll();
    settings::SetInt("after", 9);  // written after the wipe, in the same save
    settings::Save();
    Reopen();
    EXPECT_FALSE(settings::HasKey("b"));
    EXPECT_FALSE(settings::HasKey("c"));
    EXPECT_EQ(settings::GetInt("after"), 9);
}

TEST_F(SettingsTest, CloseSavesAndClosedStoreRefusesUse) {
    settings::SetString("unsaved", "kept by close");
    settings::Close();
    EXPECT_FALSE(settings::IsOpen());
    EXPECT_THROW(settings::GetInt("x"), InvalidOperation);
    EXPECT_THROW(settings::SetInt("x", 1), InvalidOperation);
    EXPECT_THROW(settings::Save(), InvalidOperation);
    settings::Close();
    settings::Open(dir.path());
    EXPECT_EQ(settings::GetString("unsaved"), "kept by close");
}

TEST_F(SettingsTest, SavedValuesSurviveANewProcessAndUnsavedOnesDoNot) {
    settings::SetInt("gen", 1);
    settings::Save();
    settings::Close();  // no connection is carried across fork
    // The child leaves through _exit, which skips exit handlers and static destructors, so nothing
    // can flush the last value. The parent must therefore read 2, not 3.
    int status = testkit::InChild([&] {
        settings::Open(dir.path());
        settings::SetInt("gen", 2);
        settings::SetString("from child", "yes");
        settings::Save();
        settings::SetInt("gen", 3);  // never saved: the process ends without closing
        ::_exit(0);
    });
    ASSERT_EQ(status, 0);
    settings::Open(dir.path());
    EXPECT_EQ(settings::GetInt("gen"), 2);
    EXPECT_EQ(settings::GetString("from child"), "yes");
}

TEST_F(SettingsTest, AKillDuringASaveLeavesOneWholeGeneration) {
    constexpr int kKeys = 60;
    settings::Close();
    for (int round = 0; round < 3; ++round) {
        int pipefd[2];
        ASSERT_EQ(::pipe(pipefd), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipefd[0]);
            settings::Open(dir.path());
            // Each round counts from its own base, 1, 100001 and 200001, so a value left by an
            // earlier round falls short of what the current child reports. The loop never ends by
            // itself, which keeps the child out of the parent's code below.
            for (int gen = round * 100000 + 1;; ++gen) {
                for (int k = 0; k < kKeys; ++k)
                    settings::SetInt("k" + std::to_string(k), gen);
                settings::SetString("text",
                                    "generation " + std::to_string(gen) + std::string(gen % 3000, '.'));
                settings::SetFloat("half", gen * 0.5f);
                settings::Save();
                // Reported only once Save has returned: a number in the pipe stands for a finished
                // save.
                if (::write(pipefd[1], &gen, sizeof gen) != sizeof gen) ::_exit(2);
            }
        }
        ::close(pipefd[1]);
        // Let a few saves land, then kill at a moment that moves from round to round.
        int gen = 0, saves = 0;
        // Waits for 5, 12 and 19 reports in the three rounds and leaves the last number in gen. If
        // the child dies early, read returns 0 and the loop ends, since the parent has closed its
        // own write end.
        while (saves < 5 + round * 7 && ::read(pipefd[0], &gen, sizeof gen) == sizeof gen)
            ++saves;
        std::this_thread::sleep_for(std::chrono::microseconds(300 * round));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(pipefd[0]);
        // The child must have died from the signal; an exit with code 2 would mean its pipe write
        // failed.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;

        log::Capture capture;
        settings::Open(dir.path());
        EXPECT_EQ(capture.Count(log::Type::Warning), 0u) << "the store must not look damaged";
        // May be larger than gen, because the child goes on saving between the last report read
        // and the kill.
        int seen = settings::GetInt("k0", -1);
        EXPECT_GE(seen, gen) << "a save that reported done is kept";
        // All keys must agree with k0; a mix of two numbers would mean that half a save was kept.
        for (int k = 1; k < kKeys; ++k)
            ASSERT_EQ(settings::GetInt("k" + std::to_string(k), -1), seen) << k;
        EXPECT_EQ(settings::GetString("text"),
                  "generation " + std::to_string(seen) + std::string(seen % 3000, '.'));
        EXPECT_EQ(settings::GetFloat("half"), seen * 0.5f);
        settings::Close();
    }
}

TEST(SettingsFile, MissingFileStartsEmptyWithOneLine) {
    TempFolder dir;
    {
        // A first run is not a fault: one plain line, no warning.
        log::Capture capture;
        settings::Open(dir / "new/folder");
        EXPECT_EQ(capture.Count(log::Type::Warning), 0u);
        EXPECT_EQ(capture.Count(log::Type::Plain), 1u);
        EXPECT_FALSE(settings::HasKey("x"));
        settings::SetInt("x", 1);
        settings::Close();
    }
    log::Capture capture;
    settings::Open(dir / "new/folder");
    EXPECT_EQ(capture.Count(log::Type::Warning), 0u);
    EXPECT_EQ(settings::GetInt("x"), 1);
    settings::Close();
}

// A real store with enough entries to span many pages, for damaging.
void MakeStore(const std::string& folder) {
    settings::Open(folder);
    for (int i = 0; i < 400; ++i)
        settings::SetString("key " + std::to_string(i), std::string(200, 'v'));
    settings::Close();
}

TEST(SettingsFile, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::function<void(const std::string& file)> damage;
    } cases[] = {
        {"not SQLite", [](const std::string& f) { files::WriteAllText(f, std::string(5000, 'G')); }},
        {"truncated",
         [](const std::string& f) { ASSERT_EQ(::truncate(f.c_str(), files::Length(f) / 3), 0); }},
        {"pages overwritten",
         [](const std::string& f) {
             auto bytes = files::ReadAllBytes(f);
             // Starts at byte 8192, so the SQLite header at the front stays intact and the damage
             // shows only in later content.
             for (size_t i = 4096 * 2; i < bytes.size(); i += 7)
                 bytes[i] = 0xA5;
             files::WriteAllBytes(f, bytes);
         }},
        {"unknown layout",
         [](const std::string& f) {
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             // The database itself stays valid; a version number the store does not know is enough
             // for it to be refused.
             sqlite3_exec(db, "PRAGMA user_version=7", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"value of the wrong type",
         [](const std::string& f) {
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             // A single row whose type no longer fits its value condemns the whole file, which is
             // set aside like the others.
             sqlite3_exec(db, "UPDATE entries SET type = 0 WHERE key = 'key 1'", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        MakeStore(dir.path());
        std::string file = dir / settings::kFileName;
        c.damage(file);
        // Taken after the damage, to show further down that the file set aside is byte for byte
        // what Open found.
        auto damaged = files::ReadAllBytes(file);

        log::Capture capture;
        settings::Open(dir.path());
        ASSERT_EQ(capture.Count(log::Type::Warning), 1u);
        EXPECT_TRUE(capture.Contains("damaged"));
        EXPECT_FALSE(settings::HasKey("key 1"));
        settings::SetInt("fresh", 1);
        settings::Close();

        auto names = files::ListFiles(dir.path());
        // Just the new store and the old file under its new name; Close leaves no side files
        // behind.
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0], file);
        EXPECT_NE(names[1].find(".damaged-"), std::string::npos) << names[1];
        EXPECT_EQ(files::ReadAllBytes(names[1]), damaged);

        settings::Open(dir.path());
        EXPECT_EQ(settings::GetInt("fresh"), 1);
        settings::Close();
    }
}

TEST(SettingsFile, UsableFromSeveralThreads) {
    TempFolder dir;
    settings::Open(dir.path());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                // Each thread has a key to itself, so the value read back must be its own even
                // while others write and save.
                std::string key = "t" + std::to_string(t);
                settings::SetInt(key, i);
                EXPECT_EQ(settings::GetInt(key), i);
                if (i % 50 == 0) settings::Save();
            }
        });
    }
    for (auto& th : threads)
        th.join();
    settings::Close();
    settings::Open(dir.path());
    // A thread's own last save is at i = 150, so without the save in Close its 199 could be
    // missing.
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(settings::GetInt("t" + std::to_string(t)), 199);
    settings::Close();
}

}  // namespace
