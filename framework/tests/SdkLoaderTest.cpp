// The SDK's package and data-file loaders: package bundles and data files looked up in the persistent data
// folder before the application package's streaming assets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetCounts.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/java/Bridge.h"
#include "framework/sdk/PubABLoader.h"
#include "framework/sdk/PubABManager.h"
#include "framework/sdk/PubFileLoader.h"
#include "testkit/FakeJava.h"
#include "testkit/framework/FrameworkFixture.h"

using KVPublic::PubABLoader;
using KVPublic::PubABManager;
using KVPublic::PubFileLoader;

namespace {

// Serves both as the name written into the test bundles and as the file name under the PubUI
// folder.
constexpr const char* kPackage = "com.kovalt.baseui";

// A package bundle holding a toast template and a text naming where the copy lies.
engine::Bytes PackageBundle(const std::string& where) {
    engine::bundles::BundleWriter w(kPackage);
    // Stored under a short name with a file name beside it, so cases can ask for "tips_item" as
    // well as "tips_item.prefab".
    w.Add("tips_item", engine::AssetKind::Template,
          engine::ToBytes(R"({"children": [{"name": "TextTips"}]})"), "tips_item.prefab");
    w.Add("where", engine::AssetKind::TextAsset, engine::ToBytes(where), "where.txt");
    return w.ToBytes();
}

// The cases write real files into the persistent and the streaming folder, call the static
// loaders, and tell from the content which copy was read. The log, the Java call log and the
// per-file open counters show how the loader got there: what it asked, how often it opened a file
// and what it reported.
class SdkLoaders : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Open counts start from zero here, so the numbers the cases compare cover their own
        // loads.
        engine::ResetFileCounters();
        player.Boot();
    }
    // The manager's dictionary, the two hooks and the open bundles are static and would carry over
    // into the next case. The hooks must go in particular because they capture local variables of
    // the case by reference.
    void TearDown() override {
        PubABManager::Clean();
        PubFileLoader::FunLoadFile = nullptr;
        PubFileLoader::FunDecrypt = nullptr;
        engine::AssetBundle::UnloadAll(true);
        FrameworkTest::TearDown();
    }

    // The relative path has to include the loader's own folder, such as PubUI or PubData; without
    // it the file lies outside what the loader looks through.
    std::string InUpdate(const std::string& relative) {
        return engine::Device().persistentDataPath + "/" + relative;
    }
    std::string InPackage(const std::string& relative) {
        return engine::Device().streamingAssetsPath + "/" + relative;
    }
    static void Put(const std::string& path, const engine::Bytes& bytes) {
        // The target's parent folders may not exist yet, so they are made before the write.
        engine::files::CreateFolder(engine::files::FolderName(path));
        engine::files::WriteAllBytes(path, bytes);
    }
    // A bundle that did not open, or that lacks the text, gives "(none)", so a failed load shows
    // as a plain mismatch instead of a null access.
    static std::string Where(engine::AssetBundle* bundle) {
        auto* text = bundle ? bundle->Load<engine::TextAsset>("where") : nullptr;
        return text ? std::string(text->Text()) : "(none)";
    }

    testkit::JavaBridgeScope bridge;
    engine::log::Capture log;
    engine::Player player;
};

// ---------------------------------------------------------------- packages

TEST_F(SdkLoaders, APackageInBothPlacesOpensFromThePersistentFolder) {
    Put(InUpdate("PubUI/com.kovalt.baseui"), PackageBundle("update"));
    Put(InPackage("PubUI/com.kovalt.baseui"), PackageBundle("package"));
    EXPECT_EQ(Where(PubABLoader::LoadAb(kPackage)), "update");
    // An empty call log proves the order of the lookup: the persistent folder was tried first and
    // ended the search.
    EXPECT_TRUE(engine::java::CallLog("com.kovalt.assetreader.AssetReader").empty())
        << "the package is not asked for what the persistent folder holds";
}

TEST_F(SdkLoaders, APackagedCopyIsFoundThroughTheJavaAssetReaderOnAndroid) {
    Put(InPackage("PubUI/com.kovalt.baseui"), PackageBundle("package"));
    // On Android the streaming assets lie inside the application archive, so the bundle path is
    // the archive's path followed by "!assets", not a folder.
    EXPECT_EQ(PubABLoader::StreamingBundlePath(), engine::Device().dataPath + "!assets");
    EXPECT_EQ(Where(PubABLoader::LoadAb(kPackage)), "package");
    auto calls = engine::java::CallLog("com.kovalt.assetreader.AssetReader");
    ASSERT_EQ(calls.size(), 1u);
    // The reader gets the path relative to the assets root, without the archive in front, and is
    // asked once.
    EXPECT_EQ(calls[0].ToString(),
              R"(static com.kovalt.assetreader.AssetReader.IsAssetExist("PubUI/com.kovalt.baseui"))");
}

TEST_F(SdkLoaders, APackagedCopyIsAPlainFileElsewhere) {
    // Switched before the first loader call, because the choice between Java reader and plain file
    // follows the current platform.
    engine::Device().platform = engine::PlatformKind::LinuxPlayer;
    Put(InPackage("PubUI/com.kovalt.baseui"), PackageBundle("package"));
    EXPECT_EQ(PubABLoader::StreamingBundlePath(), engine::Device().streamingAssetsPath);
    EXPECT_EQ(Where(PubABLoader::LoadAb(kPackage)), "package");
    EXPECT_TRUE(engine::java::CallLog("com.kovalt.assetreader.AssetReader").empty());
}

TEST_F(SdkLoaders, TheFolderOverridesReplaceTheRelativeFolder) {
    Put(InUpdate("NewUI/com.kovalt.baseui"), PackageBundle("update"));
    // Overrides the persistent side; the streaming side has its own setting and stays at PubUI, as
    // the next two checks show.
    PubABLoader::DataRelatePathUpdate = "NewUI";
    EXPECT_EQ(PubABLoader::RelateUpate(), "NewUI");
    EXPECT_EQ(PubABLoader::RelateStream(), "PubUI");
    EXPECT_EQ(Where(PubABLoader::LoadAb(kPackage)), "update");
    // An empty override means the default folder. The field is static, so this also puts it back
    // for the cases after this one.
    PubABLoader::DataRelatePathUpdate.clear();
    EXPECT_EQ(PubABLoader::LoadAb(kPackage), nullptr) << "back to PubUI, where there is nothing";
}

TEST_F(SdkLoaders, APackageThatCannotBeOpenedGivesNoneAndOneLoggedException) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string package;
        size_t exceptions;
    };
    std::vector<Case> cases = {
        {"missing in both places", [] {}, kPackage, 0},
        {"damaged", [this] { Put(InUpdate("PubUI/com.kovalt.baseui"), engine::ToBytes("not a zip")); },
         kPackage, 1},
        {"a name leaving its folder", [this] { Put(InUpdate("outside"), PackageBundle("outside")); },
         "../outside", 1},
        {"a failing Java asset reader",
         [] {
             // Kept last because the fake class stays installed: every lookup that reaches the
             // Java reader from here on would throw.
             testkit::FakeJavaClass::Install("com.kovalt.assetreader.AssetReader")
                 ->Throws("IsAssetExist", "java.io.IOException", "reader gone");
         },
         kPackage, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Cleared after arrange, so the count covers LoadAb alone.
        log.Clear();
        EXPECT_EQ(PubABLoader::LoadAb(c.package), nullptr);
        EXPECT_EQ(log.Count(engine::log::Type::Exception), c.exceptions);
        // Removes the damaged file. Otherwise the last case would stop at it in the persistent
        // folder and not reach the Java reader.
        engine::files::DeleteFile(InUpdate("PubUI/com.kovalt.baseui"));
    }
    // The log is cleared at the start of a round and not after it, so the last case's messages are
    // still here.
    EXPECT_TRUE(log.Contains("reader gone"));
}

TEST_F(SdkLoaders, TwoAssetsOfOnePackageOpenItsBundleOnceUntilClean) {
    std::string file = InUpdate("PubUI/com.kovalt.baseui");
    Put(file, PackageBundle("update"));
    auto* tmpl = PubABManager::Load<engine::Template>(kPackage, "tips_item.prefab");
    auto* text = PubABManager::Load<engine::TextAsset>(kPackage, "where");
    ASSERT_NE(tmpl, nullptr);
    ASSERT_NE(text, nullptr);
    // Two loads, one open: the second asset came from the bundle kept in the dictionary.
    EXPECT_EQ(engine::CountersFor(file).opens, 1);
    EXPECT_EQ(PubABManager::package2ABDict.size(), 1u);

    // The Ref turns false once its object is destroyed, which a raw pointer could not show.
    engine::Ref<engine::Template> held(tmpl);
    PubABManager::Clean();
    EXPECT_TRUE(PubABManager::package2ABDict.empty());
    EXPECT_FALSE(held) << "Clean unloads the bundle with the objects loaded from it";
    EXPECT_NE(PubABManager::Load<engine::Template>(kPackage, "tips_item"), nullptr);
    EXPECT_EQ(engine::CountersFor(file).opens, 2) << "the next load opens the bundle again";
}

TEST_F(SdkLoaders, TheAssetIsNamedByTheLastPartOfItsPath) {
    Put(InUpdate("PubUI/com.kovalt.baseui"), PackageBundle("update"));
    auto* plain = PubABManager::Load<engine::Template>(kPackage, "tips_item");
    EXPECT_NE(plain, nullptr);
    // Folders and extension are dropped before the lookup. Comparing pointers shows that both
    // names reach the same loaded object.
    EXPECT_EQ(PubABManager::Load<engine::Template>(kPackage, "Res/ui/prefab/tips_item.prefab"), plain);
}

TEST_F(SdkLoaders, AnAssetOfAnotherTypeGivesNoneAndKeepsTheBundleCached) {
    std::string file = InUpdate("PubUI/com.kovalt.baseui");
    Put(file, PackageBundle("update"));
    // The asset exists but is a template, so asking for it as text gives null; this must not cost
    // the cached bundle, which the following load uses without another open.
    EXPECT_EQ(PubABManager::Load<engine::TextAsset>(kPackage, "tips_item"), nullptr);
    ASSERT_EQ(PubABManager::package2ABDict.count(kPackage), 1u);
    EXPECT_TRUE(PubABManager::package2ABDict.find(kPackage)->second);
    EXPECT_NE(PubABManager::Load<engine::Template>(kPackage, "tips_item"), nullptr);
    EXPECT_EQ(engine::CountersFor(file).opens, 1);
    EXPECT_EQ(PubABManager::Load<engine::Template>(kPackage, "missing"), nullptr);
    EXPECT_EQ(PubABManager::Load<engine::Template>("com.kovalt.absent", "tips_item"), nullptr);
    EXPECT_EQ(PubABManager::package2ABDict.size(), 1u) << "a package that did not open is not cached";
}

TEST_F(SdkLoaders, UnloadABForgetsOnePackage) {
    Put(InUpdate("PubUI/com.kovalt.baseui"), PackageBundle("update"));
    Put(InUpdate("PubUI/com.kovalt.other"), PackageBundle("other"));
    engine::Ref<engine::Template> tips(PubABManager::Load<engine::Template>(kPackage, "tips_item"));
    engine::Ref<engine::Template> other(
        PubABManager::Load<engine::Template>("com.kovalt.other", "tips_item"));
    PubABManager::UnloadAB(kPackage);
    // A package that was not loaded is passed over and leaves the dictionary as it is.
    PubABManager::UnloadAB("com.kovalt.never");
    EXPECT_FALSE(tips);
    // Both bundle files were written with the same inner name, so the manager has to tell them
    // apart by the package name it was asked for.
    EXPECT_TRUE(other);
    EXPECT_EQ(PubABManager::package2ABDict.size(), 1u);
}

TEST_F(SdkLoaders, ABundleUnloadedElsewhereIsOpenedAgain) {
    Put(InUpdate("PubUI/com.kovalt.baseui"), PackageBundle("update"));
    engine::AssetBundle* first = PubABManager::GetAssetBundle(kPackage);
    ASSERT_NE(first, nullptr);
    // Unloads behind the manager's back: its dictionary still lists the package, so the next call
    // has to notice that the bundle is gone.
    engine::AssetBundle::UnloadAll(true);
    engine::AssetBundle* again = PubABManager::GetAssetBundle(kPackage);
    ASSERT_NE(again, nullptr);
    // Reads from the bundle instead of comparing it with the first pointer, since a new object may
    // reuse the old address.
    EXPECT_EQ(Where(again), "update");
}

// ---------------------------------------------------------------- data files

TEST_F(SdkLoaders, LinesSplitAtLineFeedsWithCarriageReturnLineFeedsMadeLineFeeds) {
    struct Case {
        std::string content;
        std::vector<std::string> lines;
    };
    const std::string bom = "\xEF\xBB\xBF";
    // The rule is two steps: CR LF becomes LF, then the text is cut at every LF. So "a\r\r\nb"
    // loses one CR and gives "a\r" and "b", a lone CR cuts nothing, and a final LF leaves an empty
    // last line.
    std::vector<Case> cases = {
        {"a\r\nb\n", {"a", "b", ""}},
        {"a\nb\n", {"a", "b", ""}},
        {"a\rb", {"a\rb"}},
        {"a\r\r\nb", {"a\r", "b"}},
        {bom + "a\nb", {bom + "a", "b"}},
        {"one", {"one"}},
        {"\n", {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        Put(InPackage("PubData/ban/whitelist.txt"), engine::ToBytes(c.content));
        auto lines = PubFileLoader::LoadLines("ban/whitelist.txt");
        ASSERT_TRUE(lines);
        EXPECT_EQ(*lines, c.lines);
    }
}

TEST_F(SdkLoaders, TheTextIsUtf8WithIllFormedBytesReplaced) {
    // 0xFF cannot occur in UTF-8. As text it becomes U+FFFD, the three bytes EF BF BD, while
    // LoadBytes hands back the four bytes unchanged.
    Put(InPackage("PubData/words.txt"), engine::Bytes{'o', 'k', 0xFF, '!'});
    EXPECT_EQ(PubFileLoader::LoadStr("words.txt"), "ok\xEF\xBF\xBD!");
    EXPECT_EQ(PubFileLoader::LoadBytes("words.txt"), (engine::Bytes{'o', 'k', 0xFF, '!'}));
}

TEST_F(SdkLoaders, AnEmptyFileHasBytesAndTextButNoLines) {
    Put(InPackage("PubData/empty.txt"), {});
    // An empty file is a present but empty result. Only the line form answers none, so a caller of
    // LoadLines cannot tell an empty file from a missing one by the result; the log can, as no
    // error is written.
    ASSERT_TRUE(PubFileLoader::LoadBytes("empty.txt"));
    EXPECT_TRUE(PubFileLoader::LoadBytes("empty.txt")->empty());
    EXPECT_EQ(PubFileLoader::LoadStr("empty.txt"), "");
    EXPECT_FALSE(PubFileLoader::LoadLines("empty.txt"));
    EXPECT_EQ(log.Count(engine::log::Type::Error), 0u);
}

TEST_F(SdkLoaders, TheUpdatedDataFileWins) {
    Put(InPackage("PubData/kgw/kgw.ini"), engine::ToBytes("package"));
    EXPECT_EQ(PubFileLoader::LoadStr("kgw/kgw.ini"), "package");
    // Written after the first read, so the second read also shows that the earlier answer was not
    // remembered.
    Put(InUpdate("PubData/kgw/kgw.ini"), engine::ToBytes("update"));
    EXPECT_EQ(PubFileLoader::LoadStr("kgw/kgw.ini"), "update");
}

TEST_F(SdkLoaders, AMissingDataFileIsNoneWithOneReadErrorPerCall) {
    EXPECT_FALSE(PubFileLoader::LoadBytes("ban/missing.txt"));
    EXPECT_FALSE(PubFileLoader::LoadStr("ban/missing.txt"));
    EXPECT_FALSE(PubFileLoader::LoadLines("ban/missing.txt"));
    auto errors = log.Messages(engine::log::Type::Error);
    ASSERT_EQ(errors.size(), 3u);
    // The error names the streaming path because that is the last place tried. Just the beginning
    // is compared, which leaves the reason after "error = " open.
    std::string expected = "ReadByWww :file://" + InPackage("PubData/ban/missing.txt") + " error = ";
    for (const std::string& e : errors)
        EXPECT_EQ(e.substr(0, expected.size()), expected) << e;
}

TEST_F(SdkLoaders, ADataFileNameLeavingItsFolderIsRefused) {
    // The file really exists one level above PubData, so none means that the name was refused,
    // with either kind of slash.
    Put(InUpdate("secret.txt"), engine::ToBytes("secret"));
    EXPECT_FALSE(PubFileLoader::LoadBytes("../secret.txt"));
    EXPECT_FALSE(PubFileLoader::LoadBytes("..\\secret.txt"));
    // Counted before the third call, which is not refused: its name is joined below PubData and
    // the file is simply not found there.
    EXPECT_EQ(log.Count(engine::log::Type::Exception), 2u);
    EXPECT_FALSE(PubFileLoader::LoadBytes("/etc/hostname")) << "a leading slash stays inside the folder";
    EXPECT_TRUE(log.Contains("PubData/etc/hostname"));
}

TEST_F(SdkLoaders, TheHooksReplaceTheLookupAndDecryptTheBytes) {
    Put(InUpdate("PubData/list.txt"), engine::ToBytes("cipher"));
    std::string seenPath;
    // The hook gets the full path of the copy that was found and its raw bytes; the lines are
    // split from what it returns.
    PubFileLoader::FunDecrypt = [&](const std::string& path, engine::Bytes bytes) {
        seenPath = path;
        EXPECT_EQ(bytes, engine::ToBytes("cipher"));
        return engine::ToBytes("plain\ntext");
    };
    EXPECT_EQ(PubFileLoader::LoadLines("list.txt"), (std::vector<std::string>{"plain", "text"}));
    EXPECT_EQ(seenPath, InUpdate("PubData/list.txt"));

    std::vector<std::string> asked;
    // With this hook set the folders are not searched: list.txt still lies on disk, yet the hook's
    // none is the final answer and no read error is logged.
    PubFileLoader::FunLoadFile = [&](std::string_view name) -> std::optional<engine::Bytes> {
        asked.emplace_back(name);
        if (name == "given.txt") return engine::ToBytes("given");
        return std::nullopt;
    };
    // The decrypting hook is still installed; had it run, the result would be its "plain\ntext".
    EXPECT_EQ(PubFileLoader::LoadStr("given.txt"), "given")
        << "the loading hook's bytes are used as they are";
    EXPECT_FALSE(PubFileLoader::LoadStr("list.txt"));
    EXPECT_EQ(asked, (std::vector<std::string>{"given.txt", "list.txt"}));
    EXPECT_EQ(log.Count(engine::log::Type::Error), 0u);
}

TEST_F(SdkLoaders, ReadByWwwTakesPathsAndFileAddresses) {
    // The space in the name shows that the address form takes the path as it is, without percent
    // encoding.
    std::string path = InPackage("PubData/a b.txt");
    Put(path, engine::ToBytes("x"));
    EXPECT_EQ(PubFileLoader::ReadByWww(path), engine::ToBytes("x"));
    EXPECT_EQ(PubFileLoader::ReadByWww("file://" + path), engine::ToBytes("x"));
}

}  // namespace
