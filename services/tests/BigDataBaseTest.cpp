// The channel id: the packaged file "copy_res/ini/tg.id" as text, read through the Java device helper.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/java/Bridge.h"
#include "lua/Lua.h"
#include "services/BigDataBase.h"
#include "services/NativeHelp.h"
#include "services/lua/ServicesLua.h"
#include "testkit/FakeJava.h"
#include "testkit/TempFolder.h"

using KVPublic::NativeHelp;
using KVPublic::GamePlatform::BigDataBase;
namespace java = engine::java;
namespace files = engine::files;

namespace {

TEST(NativeHelp, ParsePathCutsAfterTheFirstAssetsMarker) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"jar:file:///data/app/x/base.apk!/assets/copy_res/ini/tg.id", "copy_res/ini/tg.id"},
        {"jar:file:///data/app/x/base.apk!assets/copy_res/ini/tg.id", "copy_res/ini/tg.id"},
        {"a!assets/b!/assets/c", "b!/assets/c"},  // "!assets/" wins wherever it stands
        {"a!/assets/b!assets/c", "c"},
        {"a!/assets/b!/assets/c", "b!/assets/c"},  // the first marker
        {"x!/assets/", ""},
        {"/plain/folder/copy_res/ini/tg.id", "/plain/folder/copy_res/ini/tg.id"},
        {"assets/tg.id", "assets/tg.id"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NativeHelp::ParsePath(c.path), c.name) << c.path;
}

class ChannelId : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice(dir.path());
        files::CreateFolder(engine::Device().streamingAssetsPath + "/copy_res/ini");
    }
    void TearDown() override {
        BigDataBase::sChannelIDPath = "copy_res/ini/tg.id";
        engine::ResetDevice();
    }
    void WriteChannelFile(std::string_view bytes, const std::string& name = "copy_res/ini/tg.id") {
        files::WriteAllText(engine::Device().streamingAssetsPath + "/" + name, bytes);
    }

    testkit::TempFolder dir;
    testkit::JavaBridgeScope bridge;
};

// The desktop device helper over the streaming assets folder: the file's bytes whole, as UTF-8.
TEST_F(ChannelId, IsThePackagedFileTakenWhole) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string id;
    };
    const Case cases[] = {
        {"digits", "324009301", "324009301"},
        {"a byte-order mark stays",
         "\xEF\xBB\xBF"
         "324012501",
         "\xEF\xBB\xBF"
         "324012501"},
        {"line ends and blanks stay", " 324011601\r\n", " 324011601\r\n"},
        {"an empty file", "", ""},
        {"ill-formed UTF-8 becomes U+FFFD",
         "12\xFF"
         "3",
         "12\xEF\xBF\xBD"
         "3"},
    };
    for (const Case& c : cases) {
        WriteChannelFile(c.bytes);
        EXPECT_EQ(BigDataBase::GetChanelID(), c.id) << c.what;
    }
}

TEST_F(ChannelId, IsEmptyWithoutTheFile) {
    EXPECT_EQ(BigDataBase::GetChanelID(), "");
    // A folder of that name is no file.
    files::CreateFolder(engine::Device().streamingAssetsPath + "/copy_res/ini/tg.id");
    EXPECT_EQ(BigDataBase::GetChanelID(), "");
}

TEST_F(ChannelId, FollowsAReplacedPath) {
    EXPECT_EQ(BigDataBase::sChannelIDPath, "copy_res/ini/tg.id");
    WriteChannelFile("7", "other.id");
    BigDataBase::sChannelIDPath = "other.id";
    EXPECT_EQ(BigDataBase::GetChanelID(), "7");
    // A path leaving the package names no asset.
    files::WriteAllText(dir / "outside.id", "9");
    BigDataBase::sChannelIDPath = "../../outside.id";
    EXPECT_EQ(BigDataBase::GetChanelID(), "");
}

// A scripted device helper: what the host asks of Java, and its answers.
TEST_F(ChannelId, AsksTheJavaHelperAboutTheAssetName) {
    engine::Device().streamingAssetsPath = "jar:file:///data/app/x/base.apk!/assets";
    auto help = testkit::FakeJavaClass::Install(NativeHelp::kClassName);
    help->On("IsAssetsFile", true).On("LoadAssetsFile", engine::ToBytes("324009301"));
    EXPECT_EQ(BigDataBase::GetChanelID(), "324009301");
    EXPECT_EQ(help->CallTexts(),
              (std::vector<std::string>{R"(static IsAssetsFile("copy_res/ini/tg.id"))",
                                        R"(static LoadAssetsFile("copy_res/ini/tg.id"))"}));
}

TEST_F(ChannelId, IsEmptyWhenJavaSaysAbsentOrAnswersNull) {
    struct Case {
        const char* what;
        java::Value exists;
        java::Value bytes;
        size_t calls;
    };
    const Case cases[] = {
        {"absent: the file is not read", false, engine::ToBytes("1"), 1},
        {"a null flag", java::Value(), engine::ToBytes("1"), 1},
        {"null bytes", true, java::Value(), 2},
        {"empty bytes", true, engine::Bytes(), 2},
    };
    for (const Case& c : cases) {
        auto help = testkit::FakeJavaClass::Install(NativeHelp::kClassName);
        help->On("IsAssetsFile", c.exists).On("LoadAssetsFile", c.bytes);
        EXPECT_EQ(BigDataBase::GetChanelID(), "") << c.what;
        EXPECT_EQ(help->Calls().size(), c.calls) << c.what;
    }
}

TEST_F(ChannelId, AJavaExceptionReachesTheCaller) {
    for (const char* failing : {"IsAssetsFile", "LoadAssetsFile"}) {
        auto help = testkit::FakeJavaClass::Install(NativeHelp::kClassName);
        help->Throws(failing, "java.io.IOException", "asset stream broken");
        if (std::string_view(failing) != "IsAssetsFile") help->On("IsAssetsFile", true);
        try {
            BigDataBase::GetChanelID();
            ADD_FAILURE() << failing << ": no exception";
        } catch (const java::Exception& e) {
            EXPECT_EQ(e.JavaClass(), "java.io.IOException") << failing;
            EXPECT_EQ(e.Message(), "asset stream broken") << failing;
        }
    }
}

TEST_F(ChannelId, AMissingJavaClassFailsEachCallUntilItIsThere) {
    engine::java::Unregister(NativeHelp::kClassName);
    EXPECT_THROW(BigDataBase::GetChanelID(), java::Exception);
    engine::java::ResetBridge();
    WriteChannelFile("5");
    EXPECT_EQ(BigDataBase::GetChanelID(), "5");
}

// What the scripts reach (services/lua/ServicesLua.h): the id, the path read and replaced, and a Java
// exception of the lookup as a Lua error a script can catch.
TEST_F(ChannelId, ScriptsReadTheIdAndReplaceThePath) {
    WriteChannelFile("7", "other.id");
    lua::ScriptReader reader;
    lua::State state(reader);
    BindServices(state);
    state.DoString(R"(
        local B = KVPublic.GamePlatform.BigDataBase
        function Path() return B.sChannelIDPath end
        function SetPath(p) B.sChannelIDPath = p end
        function Id() return B.GetChanelID() end
        function Failure() local ok, e = pcall(B.GetChanelID); return ok and "" or tostring(e) end
    )");
    EXPECT_EQ(state.GetFunction("Path").Invoke<std::string>(), "copy_res/ini/tg.id");
    EXPECT_EQ(state.GetFunction("Id").Invoke<std::string>(), "");
    ASSERT_TRUE(state.GetFunction("SetPath").Call("other.id"));
    EXPECT_EQ(BigDataBase::sChannelIDPath, "other.id");
    EXPECT_EQ(state.GetFunction("Id").Invoke<std::string>(), "7");

    auto help = testkit::FakeJavaClass::Install(NativeHelp::kClassName);
    help->Throws("IsAssetsFile", "java.io.IOException", "asset stream broken");
    std::optional<std::string> failure = state.GetFunction("Failure").Invoke<std::string>();
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->find("asset stream broken"), std::string::npos) << *failure;
    state.Dispose();
}

}  // namespace
