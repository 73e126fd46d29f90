// tools/mkupdate builds an update from an old and a new resource folder, and testkit's update server serves
// it with its faults; the manifest and patch list read back through the system's own document class.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "boot/tests/UpdateFixture.h"
#include "boot/update/FileMD5.h"
#include "boot/update/HttpDownloader.h"
#include "boot/update/KVUpdateIni.h"
#include "engine/Errors.h"
#include "engine/http/HttpStream.h"
#include "testkit/boot/UpdateServer.h"

using KVPublic::KVUpdateIni;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using updatetest::Mkupdate;
using updatetest::ToolResult;

// The whole body of a GET, from the calling thread; HTTP errors and broken transfers throw engine::IoError.
std::string Get(const std::string& url) {
    engine::HttpStream s(url);
    // The limit is set before Open so that it also covers the wait for the answer's head; a silent
    // server then ends in an exception instead of hanging the test.
    s.StallTimeout(2000ms);
    s.Open();
    std::string body;
    uint8_t buf[4096];
    // Read gives 0 at the end of the body, which ends the loop. A transfer cut short throws
    // instead, so a returned string is a whole body.
    for (size_t n; (n = s.Read(buf, sizeof buf)) > 0;)
        body.append(reinterpret_cast<char*>(buf), n);
    return body;
}

KVUpdateIni Ini(const std::string& text) {
    KVUpdateIni ini;
    ini.LoadText(text);
    return ini;
}

// Lays out two resource folders and leaves running the tool to each test, so that a test can pick
// its own options. NEW has no update.ini, so version numbers not given as options have to come
// from OLD.
class UpdateBuild : public updatetest::UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        // OLD: the packaged resources at patch 5; NEW: one file changed, one added, one unchanged, one gone.
        Write(Path("old/update.ini"),
              "[Setting]\nAppVersion=1.2.0\nCommonVersion=3\nPatchVersion=5\nVersionCode=27\n");
        Write(Path("old/assetbundles"), "manifest v1");
        Write(Path("old/lua/main"), "main v1");
        Write(Path("old/ui/login"), "login");
        Write(Path("old/gone"), "gone");
        Write(Path("new/assetbundles"), "manifest v2");
        Write(Path("new/lua/main"), "main v1");
        Write(Path("new/ui/login"), "login");
        Write(Path("new/ui/shop"), "shop");
    }
    // The options go in front of the three folders. The single quotes keep a folder whose path
    // holds a space together as one argument.
    std::string Args(const std::string& extra = "") const {
        return extra + " '" + Path("old") + "' '" + Path("new") + "' '" + Path("out") + "'";
    }
    std::string Out(const std::string& rel) const { return Path("out/" + rel); }
};

TEST_F(UpdateBuild, TheToolWritesTheManifestThePatchListAndTheChangedFiles) {
    ToolResult r = Mkupdate(Args("--patch-version 6 --set ObbUrl=obb --set AppUrl=app/vex.apk"));
    ASSERT_EQ(r.status, 0) << r.out;
    // Listed are the four files of NEW. Shipped are ui/shop, which OLD lacks, and assetbundles,
    // whose content went from v1 to v2; lua/main and ui/login have the same bytes in both folders.
    EXPECT_NE(r.out.find("4 files listed, 2 shipped (1 added, 1 changed)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 file(s) of OLD are not in NEW"), std::string::npos) << r.out;

    KVUpdateIni manifest = Ini(Read(Out("update.ini")));
    EXPECT_EQ(manifest.GetBundleVersion(), "1.2.0");  // from OLD's package manifest
    EXPECT_EQ(manifest.GetCommonVersion(), 3);
    EXPECT_EQ(manifest.GetResVersion(), 6);
    EXPECT_EQ(manifest.GetVersionCode(), 27);
    // Without --base-url the tool writes relative addresses, which the update server later turns
    // into its own.
    EXPECT_EQ(manifest.GetRemoteIniUrl(), "update.ini");
    EXPECT_EQ(manifest.GetPatchUrl(), "patch/6");
    EXPECT_EQ(manifest.GetObbUrl(), "obb");

    // The list names every file of NEW, shipped or not, because a device compares its own digests
    // with the whole list to find out what it needs.
    KVUpdateIni list = Ini(Read(Out("patch/6/patch.txt")));
    EXPECT_EQ(list.GetFiles().Keys(),
              (std::vector<std::string>{"assetbundles", "lua/main", "ui/login", "ui/shop"}));
    // The expected values come from the updater's own FileMD5 run on the source files, so the tool
    // and the device must agree on the digest and on the way it is written.
    for (const std::string& key : list.GetFiles().Keys()) {
        EXPECT_EQ(list.GetFileMD5(key), KVPublic::FileMD5::GetFileMD5(Path("new/" + key))) << key;
        EXPECT_EQ(list.GetFileSize(key), KVPublic::FileMD5::GetFileSize(Path("new/" + key))) << key;
    }
    EXPECT_EQ(Read(Out("patch/6/assetbundles")), "manifest v2");
    EXPECT_EQ(Read(Out("patch/6/ui/shop")), "shop");
    EXPECT_FALSE(fs::exists(Out("patch/6/lua/main")));  // unchanged since OLD
    // The manifest belongs at the root of the output, where it names the current patch folder; it
    // is no resource of the patch.
    EXPECT_FALSE(fs::exists(Out("patch/6/update.ini")));

    // A device at OLD's files fetches exactly the shipped ones.
    KVUpdateIni local;
    // The device records the digests of OLD. Against the list, assetbundles differs and ui/shop
    // has no entry, so both are selected; lua/main and ui/login match, and "gone" is not on the
    // list and is passed over.
    for (const char* key : {"assetbundles", "lua/main", "ui/login", "gone"})
        local.GetFiles().Set(
            key, KVPublic::IniValue(KVPublic::FileMD5::GetFileMD5(Path(std::string("old/") + key))));
    EXPECT_EQ(KVUpdateIni::SelectPatchFiles(local, list).keys,
              (std::vector<std::string>{"assetbundles", "ui/shop"}));

    // The next patch keeps the earlier one; --all ships every file; an absolute base address.
    Write(Path("new/lua/main"), "main v3");
    // OUT already holds patch 6 here. The base address ends in a slash, and the addresses expected
    // below show that it is not doubled when joined. --app-version takes the place of the 1.2.0
    // read from OLD.
    r = Mkupdate(Args("--patch-version 7 --all --app-version 1.2.1 --base-url http://cdn.example/app/"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::exists(Out("patch/6/patch.txt")));
    EXPECT_EQ(Read(Out("patch/7/lua/main")), "main v3");
    // ui/login is the same in OLD and NEW, so its presence here is the effect of --all.
    EXPECT_EQ(Read(Out("patch/7/ui/login")), "login");
    manifest = Ini(Read(Out("update.ini")));
    EXPECT_EQ(manifest.GetRemoteIniUrl(), "http://cdn.example/app/update.ini");
    EXPECT_EQ(manifest.GetPatchUrl(), "http://cdn.example/app/patch/7");
    EXPECT_EQ(manifest.GetBundleVersion(), "1.2.1");
}

TEST_F(UpdateBuild, TheToolRefusesWhatWouldBreakAnUpdateAndLeavesTheOutputAsItWas) {
    // One good run fills the output first, so that the refusals below have a manifest and a patch
    // folder they could damage.
    ASSERT_EQ(Mkupdate(Args("--patch-version 6")).status, 0);
    const std::string manifest = Read(Out("update.ini"));
    // Status 2 marks a command line that is wrong in itself, status 1 a well-formed request
    // refused for what it would do or for what is on disk. Patch 6 was built just above and patch
    // 5 equals OLD's own number, so both are refused. Other=1 has the KEY=VALUE form and is
    // refused all the same, so the key counts too.
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {Args("--patch-version 6"), 1, "exists already"},
        {Args("--patch-version 5"), 1, "is not above the PatchVersion 5"},
        {Args(""), 2, "no patch number"},
        {Args("--patch-version 8 --app-version 1.x"), 1, "is not an application version"},
        {Args("--patch-version x"), 2, "--patch-version needs a whole number"},
        {Args("--patch-version 8 --set Other=1"), 2, "--set takes KEY=VALUE"},
        {Args("--frobnicate"), 2, "unknown option"},
        {"'" + Path("old") + "' '" + Path("nothing") + "' '" + Path("out") + "' --patch-version 8", 1,
         Path("nothing") + ": No such file or directory"},
        {"one two", 2, "give three folders"},
    };
    // All rows run against the same output without a reset, so a row that left something behind
    // would show in the checks after the loop. EXPECT lets the remaining rows run after a
    // mismatch.
    for (const Case& c : cases) {
        ToolResult r = Mkupdate(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
    // The link is added after the loop because it stays in NEW and would get in the way of the
    // other rows. Number 9 is unused and above 5, which leaves the link as the reason for the
    // refusal.
    fs::create_symlink("/etc/passwd", Path("new/link"));
    ToolResult r = Mkupdate(Args("--patch-version 9"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("symbolic link"), std::string::npos) << r.out;

    EXPECT_EQ(Read(Out("update.ini")), manifest);
    std::vector<std::string> patches;
    // A single entry is expected, so the unspecified order of the directory iterator does not
    // matter. A half-built folder 8 or 9 would show up here.
    for (const auto& e : fs::directory_iterator(Out("patch")))
        patches.push_back(e.path().filename().string());
    EXPECT_EQ(patches, (std::vector<std::string>{"6"}));

    ToolResult help = Mkupdate("--help");
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match at the very start alone, which makes this a prefix test.
    EXPECT_EQ(help.out.rfind("usage: mkupdate [options] OLD NEW OUT", 0), 0u);
}

// Adds a built patch 6 and a running server to the folders of UpdateBuild. The server starts after
// the build, and a failed build ends SetUp with a fatal failure, so the test body is not run.
class UpdateServing : public UpdateBuild {
protected:
    void SetUp() override {
        UpdateBuild::SetUp();
        // One address is relative and one absolute, so the tests can see the server complete the
        // first and pass the second through unchanged.
        ToolResult r = Mkupdate(Args("--patch-version 6 --set ObbUrl=obb --set AppUrl=http://other/vex.apk"));
        ASSERT_EQ(r.status, 0) << r.out;
        server.Start();
    }
    // Built together with the fixture, before SetUp has written anything; it is given the path of
    // a folder that the tool fills later.
    testkit::UpdateServer server{Path("out")};
};

TEST_F(UpdateServing, ServesTheManifestWithItsOwnAddressesThePatchListAndTheFiles) {
    KVUpdateIni manifest = Ini(Get(server.ManifestUrl()));
    EXPECT_EQ(manifest.GetRemoteIniUrl(), server.ManifestUrl());
    EXPECT_EQ(manifest.GetPatchUrl(), server.Url("/patch/6"));
    EXPECT_EQ(manifest.GetObbUrl(), server.Url("/obb"));
    EXPECT_EQ(manifest.GetAppUrl(), "http://other/vex.apk");
    EXPECT_EQ(manifest.GetResVersion(), 6);
    EXPECT_EQ(server.PatchPath(), "/patch/6");

    KVUpdateIni list = Ini(Get(manifest.GetPatchUrl() + "/" + KVUpdateIni::patchInfoFile));
    EXPECT_EQ(list.GetFiles().Count(), 4u);
    EXPECT_EQ(Get(manifest.GetPatchUrl() + "/ui/shop"), "shop");
    EXPECT_THROW(Get(server.Url("/patch/6/missing")), engine::IoError);
    // Decoded, the path leads to out/update.ini, which exists and is served under /update.ini. The
    // error therefore comes from the way the file is addressed, not from its absence.
    EXPECT_THROW(Get(server.Url("/patch/%2e%2e/update.ini")), engine::IoError);  // decoded by the server
    // The one request is the first GET of this test; the encoded path is not counted as
    // /update.ini.
    EXPECT_EQ(server.Requests("/update.ini").size(), 1u);

    server.SetSetting("PatchVersion", "7");
    // std::nullopt takes the key out of the served manifest, and the getter then gives an empty
    // string.
    server.SetSetting("AppUrl", std::nullopt);
    manifest = Ini(Get(server.ManifestUrl()));
    EXPECT_EQ(manifest.GetResVersion(), 7);
    EXPECT_EQ(manifest.GetAppUrl(), "");
}

TEST_F(UpdateServing, MovesNameAnotherAddress) {
    // After a move both the old and the new address serve a manifest naming the new one. A client
    // that follows it finds the address it just used and has no reason to move again.
    server.Move("/moved/update.ini");
    EXPECT_EQ(Ini(Get(server.ManifestUrl())).GetRemoteIniUrl(), server.Url("/moved/update.ini"));
    EXPECT_EQ(Ini(Get(server.Url("/moved/update.ini"))).GetRemoteIniUrl(), server.Url("/moved/update.ini"));

    // Two manifests naming each other, and one that names no address at all.
    server.ServeManifest("/a.ini", server.Url("/b.ini"));
    server.ServeManifest("/b.ini", server.Url("/a.ini"));
    server.ServeManifest("/none.ini", std::nullopt);
    EXPECT_EQ(Ini(Get(server.Url("/a.ini"))).GetRemoteIniUrl(), server.Url("/b.ini"));
    EXPECT_EQ(Ini(Get(server.Url("/b.ini"))).GetRemoteIniUrl(), server.Url("/a.ini"));
    KVUpdateIni none = Ini(Get(server.Url("/none.ini")));
    // ContainsKey tells a missing key from a key with an empty value, which the getter alone would
    // not show.
    EXPECT_FALSE(none.TryGetSection("Setting")->ContainsKey("UpdateInfoUrl"));
    EXPECT_EQ(none.GetResVersion(), 6);
}

TEST_F(UpdateServing, FaultsApplyToTheirPathForTheirNumberOfRequests) {
    const std::string file = server.FilePath("ui/shop");
    // With times = 1 the fault answers one request and is gone. The faults below give no count and
    // last until they are replaced or cleared.
    server.SetFault(file, testkit::UpdateFault{.status = 500, .times = 1});
    EXPECT_THROW(Get(server.Url(file)), engine::IoError);
    EXPECT_EQ(Get(server.Url(file)), "shop");  // the fault was used up

    // Two of the four bytes of "shop" arrive. The client has to report that as an error, not as a
    // shorter body.
    server.SetFault(file, testkit::UpdateFault{.truncateAt = 2});
    EXPECT_THROW(Get(server.Url(file)), engine::IoError);
    // Setting a fault replaces the one before it: the page arrives whole, not cut after two bytes.
    server.SetFault(file, testkit::UpdateFault{.body = std::string("<html>portal</html>")});
    EXPECT_EQ(Get(server.Url(file)), "<html>portal</html>");
    server.ClearFault(file);

    // Wrong digests: a changed file, or a changed digest in the patch list.
    server.SetFault(file, testkit::UpdateFault{.corrupt = true});
    // The corrupted file keeps its length of 4, so a size check would pass it and the digest has
    // to tell.
    std::string corrupted = Get(server.Url(file));
    EXPECT_EQ(corrupted.size(), 4u);
    EXPECT_NE(corrupted, "shop");
    server.ClearFaults();
    server.SetPatchDigest("ui/shop", updatetest::kMd5Empty);
    EXPECT_EQ(Ini(Get(server.Url(server.PatchListPath()))).GetFileMD5("ui/shop"), updatetest::kMd5Empty);

    // A stall before the answer is cut by the client's stall time-out.
    server.SetFault("/update.ini", testkit::UpdateFault{.stallBeforeHead = 3s});
    // Get has a fixed limit of two seconds, so the stream is used directly here; that also shows
    // that Open itself throws, before any Read.
    engine::HttpStream s(server.ManifestUrl());
    s.StallTimeout(200ms);
    auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(s.Open(), engine::IoError);
    // The bound lies between the 200 ms limit and the 3 s stall. It leaves room for a slow
    // machine, yet a client that waited for the server would miss it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

TEST_F(UpdateServing, ADownloadCheckedAgainstThePatchListNeverPlacesAWrongFile) {
    KVUpdateIni list = Ini(Get(server.Url(server.PatchListPath())));
    const std::string target = Path("abs/ui/shop");
    engine::files::CreateFolder(Path("abs/ui"));
    // The corrupt round has to come first: the good round leaves a file at the target, and the
    // check that nothing was placed would then fail.
    for (bool corrupt : {true, false}) {
        // In the second round this replaces the lasting fault with one that does nothing, so the
        // file is served as it is.
        server.SetFault(server.FilePath("ui/shop"), testkit::UpdateFault{.corrupt = corrupt});
        VAvivozozo::HttpDownloader d(VAvivozozo::PackageInfo("shop", server.Url(server.FilePath("ui/shop")),
                                                             target, list.GetFileMD5("ui/shop")));
        d.Start();
        // Polls for at least four seconds (2000 times 2 ms) before giving up. Complete turns true
        // after a failure as well, so Error has to be read to tell how it ended.
        for (int i = 0; i < 2000 && !d.Complete(); ++i)
            std::this_thread::sleep_for(2ms);
        ASSERT_TRUE(d.Complete());
        if (corrupt) {
            EXPECT_EQ(d.Error(), "Downloaded file not match source file in server.");
            EXPECT_FALSE(fs::exists(target));
        } else {
            EXPECT_EQ(d.Error(), "");
            EXPECT_EQ(Read(target), "shop");
        }
    }
}

}  // namespace
