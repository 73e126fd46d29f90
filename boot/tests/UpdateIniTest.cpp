// The update manifest and patch-list document: typed reading, exact writing, the local copy's writers, the
// patch selection rule, file digests and the comparison of application versions.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "boot/tests/UpdateFixture.h"
#include "boot/update/FileMD5.h"
#include "boot/update/KVUpdateIni.h"
#include "engine/Errors.h"

using KVPublic::FileMD5;
using KVPublic::IniValue;
using KVPublic::KVUpdateIni;

namespace {

// Parse works on text in memory, while LocalPath names a file under the device root. The base
// fixture makes that root new for each test, so a test begins without a local copy unless it
// writes one.
class UpdateIni : public updatetest::UpdateTest {
protected:
    static KVUpdateIni Parse(const std::string& text) {
        KVUpdateIni ini;
        ini.LoadText(text);
        return ini;
    }
    std::string LocalPath() const { return KVUpdateIni::updateIniPath(); }
};

// The manifest of the fixtures, with the address of the remote copy and the patch root filled in.
const char* kManifest =
    "[Setting]\n"
    "AppVersion=1.2.0\n"
    "CommonVersion=3\n"
    "PatchVersion=5\n"
    "VersionCode=27\n"
    "UpdateInfoUrl=http://127.0.0.1:8080/update.ini\n"
    "ObbUrl=http://127.0.0.1:8080/obb\n"
    "ObbMd5=\n"
    "PatchInfoUrl=http://127.0.0.1:8080/patch/6\n"
    "AppUrl=http://127.0.0.1:8080/app/vex.apk\n"
    "AppPackageMd5=\n"
    "\n"
    "[MD5]\n"
    "assetbundles=D41D8CD98F00B204E9800998ECF8427E\n"
    "\n"
    "[SIZE]\n"
    "assetbundles=0\n"
    "\n";

TEST_F(UpdateIni, ReadsEverySettingOfTheManifest) {
    KVUpdateIni ini = Parse(kManifest);
    EXPECT_EQ(ini.GetBundleVersion(), "1.2.0");
    EXPECT_EQ(ini.GetCommonVersion(), 3);
    EXPECT_EQ(ini.GetResVersion(), 5);
    EXPECT_EQ(ini.GetVersionCode(), 27);
    EXPECT_EQ(ini.GetRemoteIniUrl(), "http://127.0.0.1:8080/update.ini");
    EXPECT_EQ(ini.GetObbUrl(), "http://127.0.0.1:8080/obb");
    EXPECT_EQ(ini.GetObbMd5(), "");
    EXPECT_EQ(ini.GetPatchUrl(), "http://127.0.0.1:8080/patch/6");
    EXPECT_EQ(ini.GetAppUrl(), "http://127.0.0.1:8080/app/vex.apk");
    EXPECT_EQ(ini.GetAppPackageMd5(), "");
    EXPECT_EQ(ini.GetFileMD5("assetbundles"), updatetest::kMd5Empty);
    EXPECT_EQ(ini.GetFileSize("assetbundles"), 0);
    // Section and key names ignore letter case.
    EXPECT_EQ(Parse("[setting]\nappversion=2.0\n").GetBundleVersion(), "2.0");
}

// Each value is stored under a text key and an integer key, so both readings of one input are
// checked. The text loses its outer blanks, the quotes and the blanks inside them. The number must
// be a decimal integer with an optional sign that fits 32 bits, otherwise it reads as 0:
// 2147483648 is one too large and gives 0, though its text is kept. An empty value reads like an
// absent key.
TEST_F(UpdateIni, ValuesReadAsTextAndIntegersWithTheirFallbacks) {
    struct Case {
        const char* value;  // nullptr: the key is absent
        std::string text;
        int32_t number;
    };
    const Case cases[] = {
        {" \"  abc  \" ", "abc", 0},
        {" 12 ", "12", 12},
        {"3.0", "3.0", 0},
        {"0x10", "0x10", 0},
        {"1,000", "1,000", 0},
        {"+7", "+7", 7},
        {"-3", "-3", -3},
        {"2147483648", "2147483648", 0},
        {"", "", 0},
        {nullptr, "", 0},
    };
    for (const Case& c : cases) {
        std::string text = "[Setting]\n";
        if (c.value) text += std::string("AppVersion=") + c.value + "\nPatchVersion=" + c.value + "\n";
        KVUpdateIni ini = Parse(text);
        EXPECT_EQ(ini.GetBundleVersion(), c.text) << (c.value ? c.value : "(absent)");
        EXPECT_EQ(ini.GetResVersion(), c.number) << (c.value ? c.value : "(absent)");
    }
}

TEST_F(UpdateIni, WritesTheDocumentExactly) {
    KVUpdateIni ini;
    ini["Setting"].Set("AppVersion", IniValue("1.2.0"));
    ini["Setting"].Set("PatchVersion", IniValue("6"));
    ini.GetFiles().Set("lua", IniValue("ABC"));
    // Keys keep the order in which they were set, and a blank line closes each section, the last
    // one included.
    EXPECT_EQ(ini.GetContents(), "[Setting]\nAppVersion=1.2.0\nPatchVersion=6\n\n[MD5]\nlua=ABC\n\n");
    // Other sections and keys pass through unchanged.
    KVUpdateIni other = Parse("[Setting]\nAppVersion=1.0\nMine= keep ; this\n\n[Extra]\nk=v\n");
    // Mine keeps its leading blank and its semicolon: trimming belongs to the typed getters, not
    // to loading or saving, and a semicolon inside a value does not start a comment.
    EXPECT_EQ(other.GetContents(), "[Setting]\nAppVersion=1.0\nMine= keep ; this\n\n[Extra]\nk=v\n\n");
}

// The later line wins: lua/main=00ff replaces the digest given for Lua/Main, so one entry remains
// and LUA/MAIN finds it too.
TEST_F(UpdateIni, DigestsAreUpperCasedAndKeysDifferingInCaseAreOneEntry) {
    KVUpdateIni ini =
        Parse("[MD5]\nLua/Main=abcdef0123456789abcdef0123456789\nlua/main=00ff\n[SIZE]\nlua/main=x\n");
    EXPECT_EQ(ini.GetFiles().Count(), 1u);
    EXPECT_EQ(ini.GetFileMD5("LUA/MAIN"), "00FF");
    EXPECT_EQ(ini.GetFileMD5("absent"), "");
    EXPECT_EQ(ini.GetFileSize("lua/main"), 0);  // not a number
    EXPECT_EQ(ini.GetFileSize("absent"), 0);

    KVUpdateIni empty;
    // This check has to come before GetFiles, because that call creates the section when it is
    // missing.
    EXPECT_FALSE(empty.ContainsSection("MD5"));
    EXPECT_EQ(empty.GetFiles().Count(), 0u);  // created, empty
    EXPECT_TRUE(empty.ContainsSection("MD5"));
}

// The getter returns the empty text and does not fall back on some default address, so a caller
// can tell that the address is missing and supply it with SetRemoteIniUrl.
TEST_F(UpdateIni, ARemoteCopyWithoutItsAddressNamesTheEmptyAddress) {
    KVUpdateIni remote = Parse("[Setting]\nAppVersion=1.2.0\n");
    EXPECT_EQ(remote.GetRemoteIniUrl(), "");
    EXPECT_NE(remote.GetRemoteIniUrl(), "http://127.0.0.1:8080/update.ini");
    remote.SetRemoteIniUrl("http://x/update.ini");
    EXPECT_EQ(remote.GetRemoteIniUrl(), "http://x/update.ini");
}

TEST_F(UpdateIni, AMissingLocalCopyIsAnEmptyDocument) {
    // A missing manifest is not an error here, unlike a missing file in the digest functions,
    // which throw IoError.
    KVUpdateIni local = KVUpdateIni::LocalUpdateIni();
    EXPECT_EQ(local.Count(), 0u);
    EXPECT_EQ(local.GetBundleVersion(), "");
    EXPECT_EQ(local.GetResVersion(), 0);
    EXPECT_EQ(KVUpdateIni::updateIniPath(), Persistent("update.ini"));
    EXPECT_EQ(KVUpdateIni::engineIniPath(), Streaming("update.ini"));

    // Saving after reading a missing file writes only the sections that now hold keys.
    local.GetFiles();
    local["Setting"].Set("PatchVersion", IniValue("1"));
    local.Save(LocalPath());
    // The MD5 section that GetFiles created holds no key, so it does not appear in the saved text.
    EXPECT_EQ(Read(LocalPath()), "[Setting]\nPatchVersion=1\n\n");
}

// The caller passes a key and a path, not a digest, so the recorded value comes from the bytes on
// disk. The other digests and settings must outlive the rewrite of the file.
TEST_F(UpdateIni, UpdateFileMD5RecordsTheActualDigestAndKeepsEveryOtherEntry) {
    Write(LocalPath(), kManifest);
    Write(Path("abs/lua/main"), "abc");
    EXPECT_EQ(KVUpdateIni::UpdateFileMD5("lua/main", Path("abs/lua/main")), updatetest::kMd5Abc);
    KVUpdateIni local = KVUpdateIni::LocalUpdateIni();
    EXPECT_EQ(local.GetFileMD5("lua/main"), updatetest::kMd5Abc);
    EXPECT_EQ(local.GetFileMD5("assetbundles"), updatetest::kMd5Empty);
    EXPECT_EQ(local.GetResVersion(), 5);
    EXPECT_EQ(local.GetRemoteIniUrl(), "http://127.0.0.1:8080/update.ini");

    KVUpdateIni::UpdateResVer(6);
    EXPECT_TRUE(log.Contains("Cover update.ini with version: 6"));
    // UpdateResVer changes the file and not the document already in memory, so the copy is loaded
    // again to see patch 6.
    local = KVUpdateIni::LocalUpdateIni();
    EXPECT_EQ(local.GetResVersion(), 6);
    EXPECT_EQ(local.GetFileMD5("lua/main"), updatetest::kMd5Abc);
}

TEST_F(UpdateIni, UpdateFileMD5OfAMissingFileFailsWithItsTextAndWritesNothing) {
    Write(LocalPath(), kManifest);
    try {
        KVUpdateIni::UpdateFileMD5("lua/main", Path("abs/lua/main"));
        FAIL() << "no error";
    } catch (const engine::IoError& e) {
        // A result of 0 from rfind with start position 0 means that the message begins with this
        // text. The two prefixes show the digest error wrapped by the outer call.
        EXPECT_EQ(std::string(e.what()).rfind("UpdateFileMD5() fail, error:GetFileMD5() fail, error:", 0), 0u)
            << e.what();
    }
    // The failure must leave the manifest exactly as it was, without even an empty entry for the
    // key.
    EXPECT_EQ(Read(LocalPath()), kManifest);
}

TEST_F(UpdateIni, FileDigestsAndSizes) {
    Write(Path("empty"), "");
    Write(Path("abc"), "abc");
    EXPECT_EQ(FileMD5::GetFileMD5(Path("empty")), updatetest::kMd5Empty);
    EXPECT_EQ(FileMD5::GetFileMD5(Path("abc")), updatetest::kMd5Abc);
    EXPECT_EQ(FileMD5::GetFileSize(Path("abc")), 3);
    // The plus sign turns each lambda into a plain function pointer. Without it the two would have
    // different types and the list could not be deduced.
    for (auto fn : {+[](const std::string& p) { FileMD5::GetFileMD5(p); },
                    +[](const std::string& p) { FileMD5::GetFileSize(p); }}) {
        try {
            fn(Path("missing"));
            ADD_FAILURE() << "no error";
        } catch (const engine::IoError& e) {
            std::string what = e.what();
            EXPECT_TRUE(what.rfind("GetFileMD5() fail, error:", 0) == 0 ||
                        what.rfind("GetFileSize() fail, error:", 0) == 0)
                << what;
            // The message has to name the file, so that a failed update can be traced to it.
            EXPECT_NE(what.find("missing"), std::string::npos) << what;
        }
    }
}

// The selection walks the patch list, not the local copy: onlylocal is ignored, and same is
// skipped because digests compare without regard to letter case. A key unknown to the local copy
// counts as changed, which is why new and nosize are chosen along with changed.
TEST_F(UpdateIni, APatchFetchesTheFilesWhoseDigestsDiffer) {
    KVUpdateIni local = Parse(
        "[MD5]\n"
        "same=AAAA\n"
        "changed=BBBB\n"
        "onlylocal=CCCC\n");
    KVUpdateIni patch = Parse(
        "[Setting]\nPatchVersion=99\n"
        "[MD5]\n"
        "new=1111\n"
        "same=aaaa\n"  // lower case matches the local upper case
        "changed=2222\n"
        "nosize=3333\n"
        "[SIZE]\n"
        "new=10\n"
        "same=1000\n"
        "changed=2147483647\n");
    KVUpdateIni::PatchTargets t = KVUpdateIni::SelectPatchFiles(local, patch);
    EXPECT_EQ(t.keys, (std::vector<std::string>{"new", "changed", "nosize"}));  // patch-list order
    // The parts are 10, 2147483647 and 0, together 2147483657, which no longer fits a signed
    // 32-bit integer. The 1000 bytes of same are not counted, since that file is not fetched.
    EXPECT_EQ(t.totalSize, 10 + 2147483647LL);  // 64-bit sum; a missing size adds 0

    EXPECT_TRUE(KVUpdateIni::SelectPatchFiles(local, KVUpdateIni()).keys.empty());
    // Against a missing local copy every file counts as changed.
    EXPECT_EQ(KVUpdateIni::SelectPatchFiles(KVUpdateIni(), patch).keys.size(), 4u);
}

// Components compare as numbers, so 10 is above 9 and 01 equals 1. When the shared components are
// equal the longer version is the higher one: 1.2.0 is above 1.2. A valid version has two to four
// components made of digits alone, each at most 2147483647.
TEST_F(UpdateIni, ApplicationVersionsCompareComponentByComponent) {
    struct Case {
        const char* a;
        const char* b;
        // No value means that one of the two texts is not a version; a caller must not take that
        // for equal, which is 0.
        std::optional<int> order;
    };
    const Case cases[] = {
        {"1.10.0", "1.9.0", 1},
        {"1.9.0", "1.10.0", -1},
        {"1.2", "1.2.0", -1},
        {"1.2.0", "1.2", 1},
        {"1.2.0", "1.2.0", 0},
        {"0.0", "0.0", 0},
        {"2.0", "1.99.99.99", 1},
        {"1.2.3.4", "1.2.3.5", -1},
        {"01.2", "1.2", 0},
        {"2147483647.0", "0.0", 1},
        {"1", "1.0", std::nullopt},
        {"1.2.3.4.5", "1.0", std::nullopt},
        {"1..2", "1.0", std::nullopt},
        {"1.-2", "1.0", std::nullopt},
        {"a.b", "1.0", std::nullopt},
        {"", "1.0", std::nullopt},
        {" 1.2", "1.0", std::nullopt},
        {"1.2 ", "1.0", std::nullopt},
        {"1.2.", "1.0", std::nullopt},
        {"2147483648.0", "1.0", std::nullopt},
        {"1.0", "+1.0", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KVUpdateIni::CompareVersion(c.a, c.b), c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(KVUpdateIni::ParseVersion("1.10.3"), (std::vector<int32_t>{1, 10, 3}));
}

// A process killed at any moment while it records digests leaves a local copy that reads whole: the keys
// recorded so far, each with its digest, never a truncated file.
TEST_F(UpdateIni, KilledWritersNeverLeaveATruncatedLocalCopy) {
    Write(LocalPath(), kManifest);
    Write(Path("abs/file"), "abc");
    // The fixed seed repeats the sequence of delays, but where a kill lands in a write still
    // depends on scheduling.
    std::mt19937 random(12345);
    // The number of keys in the file so far, which is also the number of the next key to record.
    int recordedBefore = 0;
    for (int round = 0; round < 20; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The loop has no end condition: the child has to stay in it until it is killed, or it
            // would go on as a second copy of the test run. SIGKILL cannot be caught, so no
            // clean-up follows in the child.
            for (int i = recordedBefore;; ++i)
                KVUpdateIni::UpdateFileMD5("k" + std::to_string(i), Path("abs/file"));
        }
        // Once the child has recorded one more key (however slow the machine), kill it at a random moment.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The parent reads the file while the child is rewriting it, so these reads rely on whole
        // files as well. The deadline keeps a stuck child from hanging the test; the check that n
        // has grown then fails.
        while (!KVUpdateIni::LocalUpdateIni().GetFiles().ContainsKey("k" + std::to_string(recordedBefore)) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Up to 5 milliseconds more spreads the kills over different points of a write.
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<>(0, 5000)(random)));
        ::kill(pid, SIGKILL);
        // Waiting for the child ensures that it has ended before the file is read, and leaves no
        // zombie process behind.
        int status = 0;
        ::waitpid(pid, &status, 0);

        std::string text = Read(LocalPath());
        // On a shorter text the unsigned subtraction below would wrap round and substr would
        // throw.
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
        KVUpdateIni local = KVUpdateIni::LocalUpdateIni();
        // Each recording rewrites the whole document, so the manifest's own entries are checked as
        // well as the new keys.
        ASSERT_EQ(local.GetResVersion(), 5);
        ASSERT_EQ(local.GetFileMD5("assetbundles"), updatetest::kMd5Empty);
        int n = 0;
        // Keys are recorded in rising order, so the count stops at the first gap; the comparison
        // with Count below would then reveal a key beyond it.
        while (local.GetFiles().ContainsKey("k" + std::to_string(n))) {
            ASSERT_EQ(local.GetFileMD5("k" + std::to_string(n)), updatetest::kMd5Abc);
            ++n;
        }
        // Exactly the keys k0..k(n-1): one more than the manifest's own entry.
        EXPECT_EQ(local.GetFiles().Count(), static_cast<size_t>(n) + 1);
        EXPECT_GT(n, recordedBefore);
        // The next child goes on with k(n), so the file grows from round to round and later kills
        // meet longer writes.
        recordedBefore = n;
    }
}

}  // namespace
