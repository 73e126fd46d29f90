// The keychain store: its backup file against the published vectors, the Android road with a desktop stand-in
// for the app's Java class, the settings-store road, failures, new processes and interrupted writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/text/Json.h"
#include "framework/sdk/IniFile.h"
#include "framework/sdk/keychain/Keychain.h"
#include "framework/sdk/keychain/KeychainAndroidWrapper.h"
#include "framework/sdk/keychain/KeychainPCWrapper.h"
#include "framework/sdk/keychain/Util.h"
#include "testkit/framework/FrameworkFixture.h"

using KVPublic::Keychain::Keychain;
using KVPublic::Keychain::KeychainBackend;
using KVPublic::Keychain::Android::KeychainAndroidWrapper;
using KVPublic::Keychain::Utils::Util;

namespace {

// What the desktop stand-in of com.kovalt.accountkit.KVKeychain does: one owner-only JSON file of values.
class FileKeychain : public KeychainBackend {
public:
    // The file holds the values, while the external folder is only the answer to ExternalFilesDir
    // and is not used for storage here.
    FileKeychain(std::string file, std::string external)
        : m_file(std::move(file)), m_external(std::move(external)) {}
    // The whole file is read, changed and written again at each save, with nothing kept in memory.
    // That lets a forked child and its parent see each other's values. The planned failure comes
    // before the read, so a refused save leaves the file as it was.
    void SaveUserData(const std::string& key, const std::string& value) override {
        if (failSave) throw engine::Error("java.lang.SecurityException");
        engine::Json all = Read();
        all[key] = value;
        engine::files::WriteAllText(m_file, engine::json::Dump(all), 0600);
    }
    // A key that was never saved gives nullopt, which differs from a saved empty string.
    std::optional<std::string> LoadUserData(const std::string& key) override {
        engine::Json all = Read();
        auto it = all.find(key);
        if (it == all.end()) return std::nullopt;
        return it->get<std::string>();
    }
    std::string ExternalFilesDir() override {
        if (failFolder) throw engine::Error("no current activity");
        return m_external;
    }
    // Deleting the file makes the next Read start from an empty object, so whatever is loaded
    // afterwards must come from the backup.
    void Clear() { engine::files::DeleteFile(m_file); }
    bool failSave = false;
    bool failFolder = false;

private:
    engine::Json Read() {
        if (!engine::files::FileExists(m_file)) return engine::Json::object();
        return engine::json::Parse(engine::files::ReadAllText(m_file));
    }
    std::string m_file, m_external;
};

}  // namespace

class KeychainTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        shared = Path("shared");
        // The backup's place is found by going four levels up from this folder: files,
        // org.gamehost.game, data and Android are taken off, which leaves the shared folder
        // itself.
        external = shared + "/Android/data/org.gamehost.game/files";
        engine::Device().externalFilesPath = external;
        engine::files::CreateFolder(external);
        backend = std::make_shared<FileKeychain>(Path("persistent/kvkeychain.json"), external);
        engine::files::CreateFolder(Path("persistent"));
        KeychainAndroidWrapper::Backend(backend);
    }
    void TearDown() override {
        // A null backend brings back the default one, so the next test does not meet this test's
        // files.
        KeychainAndroidWrapper::Backend(nullptr);
        FrameworkTest::TearDown();
    }
    std::string BackupFolder() const { return shared + "/kovalt/org.gamehost.game/userdata"; }
    // A text as the backup file holds it, under the shipped key of the backup or of the desktop variant.
    static std::string Sealed(const std::string& text, const char* keySetting = "KeychainSaveKey") {
        // The same text under the same key gives the same result each time. The tests rely on this
        // to compare whole files and to find an entry by its encrypted name.
        return Util::EncryptText(text, VAvivozozo::Secrets::Get(keySetting));
    }
    // The name depends on the device identifier at the time of the call, so a test that changes
    // the identifier must do so before it saves or asks for this path.
    std::string BackupFile() const {
        return BackupFolder() + "/" +
               Util::ToString({}, "pubuserdata" + engine::Device().deviceUniqueIdentifier);
    }

    std::string shared, external;
    std::shared_ptr<FileKeychain> backend;
};

// The first argument does not affect the name. The length is not fixed either: the first and third
// names have 30 characters, the second 32.
TEST_F(KeychainTest, FileNamesFollowTheDigest) {
    EXPECT_EQ(Util::ToString("ignored", "pubuserdata"), "9fd89cffad1edae7db71e5823f7286");
    EXPECT_EQ(Util::ToString({}, "pubuserdata0123456789abcdef"), "c08c903088e52be9b8b0a2b0c1df2083");
    EXPECT_EQ(Util::ToString({}, "pubuserdatadevice-1"), "738bef953d75c26e2515893584e1b7");
}

TEST_F(KeychainTest, TheBackupHoldsExactlyTheEncryptedEntry) {
    // Set before the save so that the file gets the third name of the test above.
    engine::Device().deviceUniqueIdentifier = "device-1";
    Keychain::SaveUserData("uid", std::string("12345"));
    const std::string file = BackupFolder() + "/738bef953d75c26e2515893584e1b7";
    ASSERT_EQ(BackupFile(), file);
    // Section name, key and value are encrypted one by one, while the brackets, the equals sign
    // and the line ends stay plain. An ordinary ini reader can therefore still split the file.
    EXPECT_EQ(engine::files::ReadAllText(file),
              "[" + Sealed("game") + "]\n" + Sealed("uid") + "=" + Sealed("12345") + "\n\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(BackupFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(Keychain::LoadUserData("uid"), "12345");

    // An empty value is allowed and leaves nothing after the equals sign; it is not encrypted.
    // Only a missing value is refused, as the argument test shows.
    Keychain::SaveUserData("uid", std::string());
    EXPECT_EQ(engine::files::ReadAllText(file), "[" + Sealed("game") + "]\n" + Sealed("uid") + "=\n\n");
    EXPECT_EQ(Keychain::LoadUserData("uid"), "");
}

TEST_F(KeychainTest, TheBackupAnswersWhenThePrimaryStoreHasNothing) {
    // UTF-8 bytes with spaces and a slash, to show that text outside ASCII comes back from the
    // backup unchanged.
    const std::string chinese = "\xE5\xBC\xA0\xE4\xB8\x89 / caf\xC3\xA9";
    Keychain::SaveUserData("account list", std::string("a;b;c"));
    Keychain::SaveUserData("name", chinese);
    backend->Clear();
    EXPECT_EQ(Keychain::LoadUserData("account list"), "a;b;c");
    EXPECT_EQ(Keychain::LoadUserData("name"), chinese);
    EXPECT_FALSE(backend->LoadUserData("name").has_value());  // nothing is written back
    EXPECT_EQ(Keychain::LoadUserData("never saved"), "");
    // Loading under the empty key answers with an empty string, whereas saving under it throws.
    EXPECT_EQ(Keychain::LoadUserData(""), "");
}

TEST_F(KeychainTest, LoadingCreatesTheEmptyBackup) {
    EXPECT_FALSE(engine::files::FileExists(BackupFile()));
    // A load that finds nothing in the primary store turns to the backup, and doing so creates the
    // file. Loading is thus not free of side effects.
    EXPECT_EQ(Keychain::LoadUserData("k"), "");
    ASSERT_TRUE(engine::files::FileExists(BackupFile()));
    EXPECT_EQ(engine::files::ReadAllText(BackupFile()), "");
}

TEST_F(KeychainTest, ArgumentsAndPrimaryStoreErrors) {
    try {
        Keychain::SaveUserData("", std::string("v"));
        // FAIL records the failure and returns from the test; it throws nothing, so the catch
        // below cannot hide it.
        FAIL();
    } catch (const engine::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "key can not be null or empty");
    }
    try {
        Keychain::SaveUserData("k", std::nullopt);
        FAIL();
    } catch (const engine::MissingArgumentError& e) {
        EXPECT_EQ(e.ParamName(), "value");
    }
    backend->failSave = true;
    EXPECT_THROW(Keychain::SaveUserData("k", std::string("v")), engine::Error);
    // The primary store is written first and its error reaches the caller, so the backup never
    // holds a value the primary store refused. The two calls with bad arguments left no file
    // either.
    EXPECT_FALSE(engine::files::FileExists(BackupFile()));
}

TEST_F(KeychainTest, ABadBackupAnswersEmpty) {
    Keychain::SaveUserData("k", std::string("value"));
    backend->Clear();
    // A value that is not hexadecimal, then one written under another key.
    KVPublic::IniFile ini;
    ini.Load(BackupFile());
    // The section and key are addressed by their encrypted names, so this replaces the value of
    // the existing entry instead of adding a second one.
    ini[Sealed("game")].Set(Sealed("k"), "XYZ");
    ini.Save(BackupFile());
    EXPECT_EQ(Keychain::LoadUserData("k"), "");
    // This value is well formed but encrypted under another key, so the failure comes later than
    // for "XYZ". The caller gets the same empty answer.
    ini[Sealed("game")].Set(Sealed("k"), Util::EncryptText("value", "otherkey"));
    ini.Save(BackupFile());
    EXPECT_EQ(Keychain::LoadUserData("k"), "");
    engine::files::WriteAllText(BackupFile(), "not an ini file at all\n\x01\x02");
    EXPECT_EQ(Keychain::LoadUserData("k"), "");
    Keychain::SaveUserData("k2", std::string("v2"));  // the malformed lines are dropped, the entry is added
    // Without this the primary store would answer, and the test would not show that the damaged
    // backup was usable again.
    backend->Clear();
    EXPECT_EQ(Keychain::LoadUserData("k2"), "v2");
}

TEST_F(KeychainTest, NoBackupWithoutAPlaceInSharedStorage) {
    engine::log::Capture log;
    // The Java call for the folder fails: one warning, no backup, the primary store still works.
    backend->failFolder = true;
    // Failing to find the folder costs only the backup: the save does not throw, and the load is
    // answered by the primary store.
    Keychain::SaveUserData("k", std::string("v"));
    EXPECT_EQ(Keychain::LoadUserData("k"), "v");
    EXPECT_FALSE(engine::files::FolderExists(shared + "/kovalt"));
    EXPECT_TRUE(log.Contains("Error fetching native Android external storage dir: no current activity"));
    // A folder whose four levels up leave the shared storage.
    backend = std::make_shared<FileKeychain>(Path("persistent/kvkeychain.json"), shared + "/short");
    KeychainAndroidWrapper::Backend(backend);
    Keychain::SaveUserData("k", std::string("v"));
    // This asks for the place once more after the save, so the count below also shows that a
    // repeated refusal is not logged again.
    EXPECT_FALSE(KeychainAndroidWrapper::GetSaveFile().has_value());
    EXPECT_FALSE(engine::files::FolderExists(root.path() + "/kovalt"));
    // Said once, with the folder that was refused.
    size_t skipped = 0;
    // Each message adds 0 or 1. Searching backwards from position 0 can match only at the start,
    // so the first condition is a prefix test.
    for (const auto& message : log.Messages(engine::log::Type::Warning))
        skipped +=
            message.rfind("Keychain backup skipped: its folder ", 0) == 0 &&
            message.find("/kovalt/org.gamehost.game lies outside the shared storage") != std::string::npos;
    EXPECT_EQ(skipped, 1u);
    // The saved value must not reach the log; it is looked for as it would stand before a closing
    // quote.
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.message.find("v\""), std::string::npos);
}

TEST_F(KeychainTest, AwayFromAndroidTheSettingsStoreHoldsTheValues) {
    KeychainAndroidWrapper::Backend(nullptr);
    engine::Device().platform = engine::PlatformKind::LinuxPlayer;
    engine::settings::Open(engine::Device().persistentDataPath);
    Keychain::SaveUserData("k", std::string("v"));
    EXPECT_EQ(engine::settings::GetString("k"), "v");
    EXPECT_EQ(Keychain::LoadUserData("k"), "v");
    EXPECT_FALSE(engine::files::FolderExists(shared + "/kovalt"));
    // Survives a new process: the store was saved at the write.
    engine::settings::Close();
    // The parent closed the store before the fork and opens it again only after the child has
    // ended, so the value it then loads was read from disk.
    int status = fwtest::InChild([&] {
        engine::settings::Open(engine::Device().persistentDataPath);
        Keychain::SaveUserData("from child", std::string("\xE4\xB8\xAD"));
        ::_exit(0);  // no close: only what the save wrote counts
    });
    ASSERT_EQ(status, 0);
    engine::settings::Open(engine::Device().persistentDataPath);
    EXPECT_EQ(Keychain::LoadUserData("from child"), "\xE4\xB8\xAD");
}

TEST_F(KeychainTest, ValuesSurviveANewProcess) {
    int status = fwtest::InChild([&] {
        Keychain::SaveUserData("device id", std::string("d-1"));
        Keychain::SaveUserData("name", std::string("\xE6\x9D\x8E\xE5\x9B\x9B"));
        ::_exit(0);
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Keychain::LoadUserData("device id"), "d-1");
    backend->Clear();  // as after a reinstall: only the backup in shared storage is left
    EXPECT_EQ(Keychain::LoadUserData("device id"), "d-1");
    EXPECT_EQ(Keychain::LoadUserData("name"), "\xE6\x9D\x8E\xE5\x9B\x9B");
}

TEST_F(KeychainTest, AnInterruptedBackupWriteLosesNothing) {
    const std::string saveKey = VAvivozozo::Secrets::Get("KeychainSaveKey");
    // Keeps the highest number of entries seen in any round. If it stays 0, the checks in the loop
    // never ran on real data and the test must not pass.
    size_t largest = 0;
    for (int round = 0; round < 4; ++round) {
        // Both stores are emptied so that every round counts its keys from key0 again.
        engine::files::DeleteFolder(shared + "/kovalt");
        backend->Clear();
        // The child says when its first save is whole, so that the kill falls into a later one however
        // loaded the machine is.
        int ready[2];
        // The pipe has to exist before the fork so that both processes hold its ends.
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            // The loop has no end, so the child saves until it is killed and never runs the
            // parent's part of the test.
            for (int i = 0;; ++i) {
                Keychain::SaveUserData("key" + std::to_string(i), "value" + std::to_string(i));
                if (i == 0) {
                    char one = 1;
                    (void)!::write(ready[1], &one, 1);
                }
            }
        }
        ::close(ready[1]);
        // The read waits for the first save. As the parent has closed its own writing end, a child
        // that dies early ends the read with no byte instead of leaving it waiting for ever.
        char got = 0;
        (void)!::read(ready[0], &got, 1);
        ::close(ready[0]);
        // The waits are 5, 25, 45 and 65 ms, so the kill lands at different points of the run.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 20 * round));
        ::kill(pid, SIGKILL);
        int st = 0;
        ::waitpid(pid, &st, 0);
        // The backup is some whole state of the run: every key up to the last saved one, with its value.
        // (Killed before the first save had finished, it is empty or not there yet.)
        if (!engine::files::FileExists(BackupFile())) continue;
        KVPublic::IniFile ini;
        ini.Load(BackupFile());
        const KVPublic::IniSection* section = ini.TryGetSection(Util::EncryptText("game", saveKey));
        if (!section) {
            // A backup without the section must have no sections at all; anything else would be a
            // half-written file.
            EXPECT_EQ(ini.Count(), 0u);
            continue;
        }
        largest = std::max(largest, section->Count());
        size_t i = 0;
        // Entries come in the order they were saved, so position i must hold key i and value i.
        // With three entries these are key0 to key2, and a lost, doubled or mixed-up entry fails.
        for (const auto& [k, v] : *section) {
            EXPECT_EQ(Util::DecryptText(k, saveKey), "key" + std::to_string(i));
            EXPECT_EQ(Util::DecryptText(v.ToString(), saveKey), "value" + std::to_string(i));
            ++i;
        }
    }
    EXPECT_GT(largest, 0u) << "no round saved anything before it was killed";
}

TEST_F(KeychainTest, TheDesktopWrapperKeepsItsBackupUnderTheDataFolder) {
    using KVPublic::Keychain::PC::KeychainPCWrapper;
    engine::settings::Open(engine::Device().persistentDataPath);
    KeychainPCWrapper::SaveUserData("uid", std::string("12345"));
    // The file name comes from "pubuserdata" alone, without the device identifier: it is the first
    // name in the digest test. The key setting differs from the Android backup's too.
    const std::string file =
        engine::Device().persistentDataPath + "/user/common/9fd89cffad1edae7db71e5823f7286";
    EXPECT_EQ(KeychainPCWrapper::GetSaveFilePath(), file);
    const std::string section = "[" + Sealed("game", "KeychainPCKey") + "]\n";
    EXPECT_EQ(engine::files::ReadAllText(file).substr(0, section.size()), section);
    // Removes the value from the primary store, so the next load has to take it from the backup
    // file.
    engine::settings::DeleteKey("uid");
    EXPECT_EQ(KeychainPCWrapper::LoadUserData("uid"), "12345");
    engine::files::WriteAllText(file, section + Sealed("uid", "KeychainPCKey") + "=XYZ\n");
    // A value that is not hexadecimal throws here, unlike on the Android road, where the same
    // damage gives an empty string.
    EXPECT_THROW(KeychainPCWrapper::LoadUserData("uid"), engine::FormatError);
}

TEST_F(KeychainTest, OnAndroidTheAppsJavaClassIsThePrimaryStore) {
    // The default backend on Android talks to com.kovalt.accountkit.KVKeychain through the Java bridge (here
    // its desktop class) and finds the external folder through the current activity.
    KeychainAndroidWrapper::Backend(nullptr);
    engine::Device().platform = engine::PlatformKind::Android;
    Keychain::SaveUserData("device id", std::string("\xE4\xB8\xAD-7"));
    EXPECT_EQ(Keychain::LoadUserData("device id"), "\xE4\xB8\xAD-7");
    // The backup file can be there only if the external folder was found through the activity, so
    // this checks that part of the default backend as well.
    EXPECT_TRUE(engine::files::FileExists(BackupFile()));
    EXPECT_EQ(Keychain::LoadUserData("absent"), "");
}
