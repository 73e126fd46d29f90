// Files and settings of the framework: FileHelper, SettingManager, SceneLoadAgent, GameTool, the settings of
// secrets and the shared storage.
#include <gtest/gtest.h>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "framework/FileHelper.h"
#include "framework/FrameworkInstall.h"
#include "framework/SceneLoadAgent.h"
#include "framework/SettingManager.h"
#include "framework/log/DefaultLogHelper.h"
#include "framework/log/Log.h"
#include "framework/package/GameTool.h"
#include "framework/sdk/keychain/KeychainAndroidWrapper.h"
#include "testkit/framework/FrameworkFixture.h"

using VAvivozozo::FileHelper;
using VAvivozozo::SettingManager;

class FileHelperTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        engine::files::CreateFolder(engine::Device().persistentDataPath);
        // FileHelper reports a missing file through the framework log; with this helper the line
        // reaches the engine log, where a Capture can read it.
        VAvivozozo::Log::SetLogHelperForTest(std::make_shared<VAvivozozo::DefaultLogHelper>());
    }
    void TearDown() override {
        // The helper is shared by the whole process, so it is reset before the base fixture is
        // taken down.
        VAvivozozo::Log::SetLogHelperForTest();
        FrameworkTest::TearDown();
    }
    // The full path at which FileHelper should place a relative name. Tests use it to reach the
    // file through the engine directly.
    std::string Data(const std::string& relative) {
        return engine::Device().persistentDataPath + "/" + relative;
    }
};

TEST_F(FileHelperTest, ReadingDropsLineBreaksAndMissingFilesAreEmpty) {
    // All three kinds of line break vanish and nothing takes their place, so the lines run
    // together as "abcd".
    engine::files::WriteAllText(Data("two.txt"), "a\nb\r\nc\rd\n");
    EXPECT_EQ(FileHelper::ReadFile("two.txt"), "abcd");
    // The leading byte order mark is dropped, and a byte that is not valid UTF-8 becomes U+FFFD
    // instead of making the read fail.
    engine::files::WriteAllText(Data("bom.txt"), "\xEF\xBB\xBFx\xFFy");
    EXPECT_EQ(FileHelper::ReadFile("bom.txt"), "x\xEF\xBF\xBDy");
    engine::log::Capture log;
    EXPECT_EQ(FileHelper::ReadFile("nope.txt"), "");
    EXPECT_EQ(log.Messages(engine::log::Type::Plain),
              std::vector<std::string>{"The file " + Data("nope.txt") + " not exist!"});
    // Reading bytes tells a missing file (no value) from an empty one (a value of size 0). Reading
    // text gives "" for a missing file and logs a line.
    EXPECT_FALSE(FileHelper::ReadFileByte("nope.txt").has_value());
    engine::files::WriteAllText(Data("empty.bin"), "");
    ASSERT_TRUE(FileHelper::ReadFileByte("empty.bin").has_value());
    EXPECT_TRUE(FileHelper::ReadFileByte("empty.bin")->empty());
    EXPECT_EQ(FileHelper::GetFilePath("dir", "f.txt"), Data("dir/f.txt"));
}

TEST_F(FileHelperTest, WritingCreatesFoldersAndReplacesWholeFiles) {
    // The explicit view types select the text or the byte overload.
    FileHelper::Write2File("x/y/z.txt", std::string_view("a much longer first content"));
    EXPECT_TRUE(engine::files::FolderExists(Data("x")));
    EXPECT_TRUE(engine::files::FolderExists(Data("x/y")));
    // Folder and name given apart lead to the same file as "x/y/z.txt". The shorter text must
    // leave no tail of the longer one.
    FileHelper::Write2File("x/y", "z.txt", "short");
    EXPECT_EQ(engine::files::ReadAllText(Data("x/y/z.txt")), "short");
    const engine::Bytes bytes = {0, 1, 2, 255};
    FileHelper::Write2File("save/data.bytes", engine::ByteView(bytes));
    EXPECT_EQ(FileHelper::ReadFileByte("save", "data.bytes"), bytes);
    // A failing write leaves the old content: here the target is a folder.
    engine::files::CreateFolder(Data("save/folder"));
    EXPECT_THROW(FileHelper::Write2File("save/folder", std::string_view("x")), engine::IoError);
    EXPECT_EQ(FileHelper::ReadFileByte("save/data.bytes"), bytes);
    // Creating a file that already exists empties it.
    FileHelper::CreateFile("save/data.bytes");
    EXPECT_TRUE(FileHelper::ReadFileByte("save/data.bytes")->empty());
    FileHelper::CreateFile("new/dir", "made.txt");
    EXPECT_TRUE(engine::files::FileExists(Data("new/dir/made.txt")));
    FileHelper::DeleteFile("save/data.bytes");
    // Deleting a file that is already gone is not an error.
    FileHelper::DeleteFile("save/data.bytes");
    EXPECT_FALSE(engine::files::FileExists(Data("save/data.bytes")));
}

TEST_F(FileHelperTest, PathsCannotLeaveTheDataFolder) {
    // Absolute paths and ".." parts are refused, and a backslash counts as a separator. "x/.." is
    // refused too, though it would only lead back to the data folder.
    for (const char* bad : {"../escape.txt", "a/../../b", "/etc/passwd", "a\\..\\b", "\\root", "x/.."})
        EXPECT_THROW(FileHelper::Write2File(bad, std::string_view("x")), engine::ArgumentError) << bad;
    EXPECT_THROW(FileHelper::ReadFile("..", "x"), engine::ArgumentError);
    EXPECT_THROW(FileHelper::ReadFileByte("../x"), engine::ArgumentError);
    EXPECT_THROW(FileHelper::DeleteFile("../x"), engine::ArgumentError);
    // Dots within a longer name are allowed; what is refused is a part that is exactly "..".
    EXPECT_NO_THROW(FileHelper::Write2File("..name/ok..txt", std::string_view("fine")));
    EXPECT_EQ(FileHelper::ReadFile("..name/ok..txt"), "fine");
    EXPECT_FALSE(engine::files::FileExists(root.path() + "/escape.txt"));
}

TEST_F(FileHelperTest, LevelFiles) {
    EXPECT_FALSE(FileHelper::IsLevelFileExist(false, 12));
    FileHelper::Write2File("Lua/Config/Match/LevelActivity/level_12.lua", std::string_view("return {}"));
    EXPECT_TRUE(FileHelper::IsLevelFileExist(false, 12));
    // The flag chooses a different location: the file just written under LevelActivity is found
    // with false but not with true.
    EXPECT_FALSE(FileHelper::IsLevelFileExist(true, 12));
}

namespace {
struct Options {
    std::string name;
    int volume = 0;
    // Maps JSON member names to fields. The order here is the order in the stored text, which the
    // test compares letter for letter.
    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("name", &Options::name), Field("volume", &Options::volume)};
    }
};
}  // namespace

class SettingManagerTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        engine::settings::Open(engine::Device().persistentDataPath);
        // The access functions are static and may remain from earlier code, so they are cleared
        // before each test.
        SettingManager::SetLanguageAccess(nullptr, nullptr);  // the toggle's own language, "" at first
    }
    void TearDown() override {
        VAvivozozo::InstallFramework();  // the toggle switches the language tables again
        FrameworkTest::TearDown();
    }
};

TEST_F(SettingManagerTest, TypedValuesOverTheStore) {
    EXPECT_FALSE(SettingManager::GetBool("debug"));
    EXPECT_TRUE(SettingManager::GetBool("debug", true));
    SettingManager::SetBool("debug", false);
    // A stored false wins over the default of true; the default answers just for a missing key.
    EXPECT_FALSE(SettingManager::GetBool("debug", true));
    // Booleans are kept as the integers 0 and 1, so reading the same key as an integer gives 0,
    // not the default of 5.
    EXPECT_EQ(engine::settings::GetInt("debug", 5), 0);
    SettingManager::SetBool("debug", true);
    EXPECT_EQ(engine::settings::GetInt("debug"), 1);
    EXPECT_EQ(SettingManager::GetInt("n"), 0);
    EXPECT_EQ(SettingManager::GetInt("n", 7), 7);
    SettingManager::SetFloat("f", 0.25f);
    EXPECT_EQ(SettingManager::GetFloat("f"), 0.25f);
    SettingManager::SetString("s", "text");
    EXPECT_EQ(SettingManager::GetInt("s", 3), 3);  // another type: the read's default, as the store answers
    EXPECT_TRUE(SettingManager::HasSetting("s"));
    SettingManager::RemoveSetting("s");
    EXPECT_FALSE(SettingManager::HasSetting("s"));
    EXPECT_TRUE(SettingManager::Save());

    const Options fallback{"fallback", 1};
    // With no stored text the caller's fallback comes back; without a fallback it is a
    // default-made Options, whose name is "".
    EXPECT_EQ(SettingManager::GetObject("options", fallback).name, "fallback");
    EXPECT_EQ(SettingManager::GetObject<Options>("options").name, "");
    SettingManager::SetObject("options", Options{"mine", 9});
    EXPECT_EQ(engine::settings::GetString("options"), "{\"name\":\"mine\",\"volume\":9}");
    EXPECT_EQ(SettingManager::GetObject("options", fallback).volume, 9);
    SettingManager::SetString("broken", "{not json");
    EXPECT_THROW(SettingManager::GetObject<Options>("broken"), engine::FormatError);
    // A fallback covers a missing entry, not a damaged one: text that is not JSON throws in both
    // forms.
    EXPECT_THROW(SettingManager::GetObject("broken", fallback), engine::FormatError);
    SettingManager::RemoveAllSettings();
    EXPECT_FALSE(SettingManager::HasSetting("options"));
}

TEST_F(SettingManagerTest, KeychainEntriesAndTheLanguageToggle) {
    engine::Device().platform =
        engine::PlatformKind::LinuxPlayer;  // the settings store is the keychain's store
    SettingManager::SaveDataByKeychain("token", "t-1");
    // The stored key is the application identifier followed by the name, with nothing between
    // them.
    EXPECT_EQ(engine::settings::GetString(engine::Device().applicationIdentifier + "token"), "t-1");
    EXPECT_EQ(SettingManager::LoadDataByKeychain("token"), "t-1");

    SettingManager::ChangeLanguage();  // from "" (not zh-CN): zh-CN
    std::string language = "en";
    // Both functions refer to the local variable, so they must not be used once the test body
    // ends. TearDown installs the framework's own access again.
    SettingManager::SetLanguageAccess([&] { return language; }, [&](const std::string& l) { language = l; });
    // Whatever is not zh-CN switches to zh-CN, and zh-CN switches to zh-TW: "en", "zh-CN",
    // "zh-TW", "zh-CN".
    SettingManager::ChangeLanguage();
    EXPECT_EQ(language, "zh-CN");
    SettingManager::ChangeLanguage();
    EXPECT_EQ(language, "zh-TW");
    SettingManager::ChangeLanguage();
    EXPECT_EQ(language, "zh-CN");
}

class SceneLoadAgentTest : public fwtest::FrameworkTest {};

TEST_F(SceneLoadAgentTest, LoadsByModeNumber) {
    engine::Player player;
    // Scenes are found by registered name; "Nowhere" below is refused because it was not
    // registered.
    player.Scenes().Register("Login", nullptr);
    player.Scenes().Register("Match", nullptr);
    player.Scenes().Register("Overlay", nullptr);
    player.Boot();
    auto op = VAvivozozo::SceneLoadAgent::LoadSceneAsync("Match", 0);
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->IsDone());
    // The load finishes during frame steps, not in the call. The limit of three frames makes a
    // load that never ends fail the check below instead of hanging.
    for (int i = 0; i < 3 && !op->IsDone(); ++i)
        player.Step(1.0 / 64);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(player.Scenes().Active()->Name(), "Match");
    // Mode 1 adds the scene to those loaded, while mode 0 above replaced them: Match and Overlay
    // make two.
    VAvivozozo::SceneLoadAgent::LoadScene("Overlay", 1);
    player.Step(1.0 / 64);
    EXPECT_EQ(player.Scenes().LoadedCount(), 2u);
    // Modes other than 0 and 1 are not mapped to a default: 2 throws.
    EXPECT_THROW(VAvivozozo::SceneLoadAgent::LoadScene("Overlay", 2), engine::ArgumentError);
    EXPECT_THROW(VAvivozozo::SceneLoadAgent::LoadScene("Nowhere", 0), engine::ArgumentError);
}

TEST(GameTool, VectorsAndFileNames) {
    engine::Vec3 v = GameTool::StringToVector3("(1.5, 2, -3)");
    EXPECT_EQ(v.x, 1.5f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, -3.0f);
    // Exactly three numbers are needed; a missing one and one that cannot be parsed give the same
    // error type.
    EXPECT_THROW(GameTool::StringToVector3("(1, 2)"), engine::FormatError);
    EXPECT_THROW(GameTool::StringToVector3("(1, x, 2)"), engine::FormatError);
    // The name ends at its first dot, so both extensions go.
    EXPECT_EQ(GameTool::FilePath2FileName("Assets/Lua/main.lua.bytes"), "main");
    EXPECT_EQ(GameTool::FilePath2FileName("level_3.json"), "level_3");
    // The dot in the folder does not count. A file name without a dot of its own is an error, not
    // returned whole.
    EXPECT_THROW(GameTool::FilePath2FileName("a.b/noextension"), engine::ArgumentError);
}

class SecretsTest : public fwtest::FrameworkTest {};

TEST_F(SecretsTest, SettingsComeFromTheShippedFileAndAreNeverInErrors) {
    using VAvivozozo::Secrets;
    EXPECT_EQ(Secrets::Get(Secrets::kKeychainSaveKey).size(), 8u);
    EXPECT_EQ(Secrets::Get(Secrets::kLuaBundleKey).size(), 25u);  // a value holding "=" reads whole
    // A value set in the process takes precedence over the one in the file.
    Secrets::Set(Secrets::kKeychainSaveKey, "override");
    EXPECT_EQ(Secrets::Get(Secrets::kKeychainSaveKey), "override");
    // Find reports a missing setting as no value, while Get throws and names the setting.
    EXPECT_FALSE(Secrets::Find(Secrets::kAesBuildTestKey).has_value());
    try {
        Secrets::Get(Secrets::kAesBuildTestKey);
        FAIL();
    } catch (const engine::NotFound& e) {
        EXPECT_NE(std::string(e.what()).find("AesBuildTestKey"), std::string::npos);
    }
    // Another file: what the first one said is forgotten; values set in the process stay.
    engine::files::WriteAllText(Path("s.ini"), "[Secrets]\nKeychainPCKey=abcdefgh\n");
    // Given a path, FilePath switches to that file. The bundle key, absent there, is gone, but the
    // override set above still answers.
    Secrets::FilePath(Path("s.ini"));
    EXPECT_EQ(Secrets::Get(Secrets::kKeychainPCKey), "abcdefgh");
    EXPECT_FALSE(Secrets::Find(Secrets::kLuaBundleKey).has_value());
    EXPECT_EQ(Secrets::Get(Secrets::kKeychainSaveKey), "override");
    // The default file is in the application package.
    Secrets::Reset();
    EXPECT_EQ(Secrets::FilePath(), engine::Device().dataPath + "/config/secrets.ini");
}

class SharedStorageTest : public fwtest::FrameworkTest {};

TEST_F(SharedStorageTest, TheRootAndMappedPaths) {
    using VAvivozozo::SharedStorage;
    // Without an external files path, the shared root falls back to "sdcard" under the test's own
    // folder.
    EXPECT_EQ(SharedStorage::Root(), root.path() + "/sdcard");
    engine::Device().externalFilesPath = root.path() + "/emulated/0/Android/data/org.x/files/";
    // The root is the part of the external files path before "/Android/data", here ending in
    // "/emulated/0".
    EXPECT_EQ(SharedStorage::Root(), root.path() + "/emulated/0");
    // The "/sdcard" prefix is replaced by the current root and the rest is kept.
    EXPECT_EQ(SharedStorage::Map("/sdcard/DCIM/game"), root.path() + "/emulated/0/DCIM/game");
    EXPECT_THROW(SharedStorage::Map("/etc/passwd"), engine::ArgumentError);
    // The right prefix is not enough: a path with ".." is refused even though it begins with
    // "/sdcard".
    EXPECT_THROW(SharedStorage::Map("/sdcard/../etc"), engine::ArgumentError);
    EXPECT_TRUE(SharedStorage::Contains(root.path() + "/emulated/0/kovalt/x"));
    EXPECT_FALSE(SharedStorage::Contains(root.path() + "/emulated/0/../1/x"));
    // "01" begins with the same text as the root's "0" but is a sibling folder, so the comparison
    // must respect whole path parts.
    EXPECT_FALSE(SharedStorage::Contains(root.path() + "/emulated/01"));
    // A root set by hand takes precedence over the one derived from the external files path, which
    // is still set here.
    SharedStorage::Root(Path("set"));
    EXPECT_EQ(SharedStorage::Root(), Path("set"));
}
