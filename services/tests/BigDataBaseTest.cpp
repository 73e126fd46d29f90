// The device facts of analytics records and attribution requests, most read through the Java device helper,
// and the channel id: the packaged file "copy_res/ini/tg.id" as text.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/device/Network.h"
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
    // The spelling "!assets/" is tried before "!/assets/", so in the fourth row the cut falls
    // after the later marker and only "c" is left. A path that ends with the marker gives an empty
    // name, and one without a marker comes back unchanged.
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
        // The folder is made up front because the tests write the id file straight into it; the
        // file itself is left out, so its absence can be tested.
        files::CreateFolder(engine::Device().streamingAssetsPath + "/copy_res/ini");
    }
    void TearDown() override {
        // The path is a static that some tests replace, so the default is put back for the next
        // one.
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
    // The literals are split because a hex escape takes every hex digit that follows: "\xFF3" in
    // one piece would be read as a single escape. The stray byte FF turns into the three bytes EF
    // BF BD, and the digits around it stay.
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
        // Each case overwrites the same file and expects the new id at once, so the id must be
        // read afresh on each call and not kept.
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
    // The path is looked up at each call, so a replacement takes effect without any other step.
    BigDataBase::sChannelIDPath = "other.id";
    EXPECT_EQ(BigDataBase::GetChanelID(), "7");
    // A path leaving the package names no asset.
    files::WriteAllText(dir / "outside.id", "9");
    BigDataBase::sChannelIDPath = "../../outside.id";
    EXPECT_EQ(BigDataBase::GetChanelID(), "");
}

// A scripted device helper: what the host asks of Java, and its answers.
TEST_F(ChannelId, AsksTheJavaHelperAboutTheAssetName) {
    // Set after the fixture's reset, which would overwrite it. This is the form the folder has
    // inside an installed package, where the assets are not ordinary files.
    engine::Device().streamingAssetsPath = "jar:file:///data/app/x/base.apk!/assets";
    auto help = testkit::FakeJavaClass::Install(NativeHelp::kClassName);
    help->On("IsAssetsFile", true).On("LoadAssetsFile", engine::ToBytes("324009301"));
    EXPECT_EQ(BigDataBase::GetChanelID(), "324009301");
    // Only the name after the marker reaches Java, and the existence question comes before the
    // load.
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
    // The call count shows where the lookup stops: a false or null flag ends it after the first
    // question, while null or empty bytes are found only after the load. All four give an empty id
    // rather than an error.
    const Case cases[] = {
        {"absent: the file is not read", false, engine::ToBytes("1"), 1},
        {"a null flag", java::Value(), engine::ToBytes("1"), 1},
        {"null bytes", true, java::Value(), 2},
        {"empty bytes", true, engine::Bytes(), 2},
    };
    for (const Case& c : cases) {
        // A fresh fake for each case starts with no recorded calls, so the counts do not add up
        // across cases.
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
        // For the failing load the existence question has to succeed first; otherwise the lookup
        // would end early with an empty id and the exception would not be reached.
        if (std::string_view(failing) != "IsAssetsFile") help->On("IsAssetsFile", true);
        try {
            BigDataBase::GetChanelID();
            ADD_FAILURE() << failing << ": no exception";
        } catch (const java::Exception& e) {
            // Class and message must arrive unchanged, so the caller can report the Java cause.
            EXPECT_EQ(e.JavaClass(), "java.io.IOException") << failing;
            EXPECT_EQ(e.Message(), "asset stream broken") << failing;
        }
    }
}

TEST_F(ChannelId, AMissingJavaClassFailsEachCallUntilItIsThere) {
    engine::java::Unregister(NativeHelp::kClassName);
    EXPECT_THROW(BigDataBase::GetChanelID(), java::Exception);
    // Puts the desktop helper class back. The next call must succeed, which shows that the earlier
    // failure to find the class is not remembered.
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
    // Failure returns an empty text when the call succeeds and the error text otherwise. The
    // "and/or" form works because an empty string counts as true in Lua.
    state.DoString(R"(
        local B = KVPublic.GamePlatform.BigDataBase
        function Path() return B.sChannelIDPath end
        function SetPath(p) B.sChannelIDPath = p end
        function Id() return B.GetChanelID() end
        function Failure() local ok, e = pcall(B.GetChanelID); return ok and "" or tostring(e) end
    )");
    EXPECT_EQ(state.GetFunction("Path").Invoke<std::string>(), "copy_res/ini/tg.id");
    // No file lies at the default path in this test, so the id is empty until the path is
    // replaced.
    EXPECT_EQ(state.GetFunction("Id").Invoke<std::string>(), "");
    ASSERT_TRUE(state.GetFunction("SetPath").Call("other.id"));
    EXPECT_EQ(BigDataBase::sChannelIDPath, "other.id");
    EXPECT_EQ(state.GetFunction("Id").Invoke<std::string>(), "7");

    // The class is replaced after the bindings were made, and the script's next call must already
    // reach the new one.
    auto help = testkit::FakeJavaClass::Install(NativeHelp::kClassName);
    help->Throws("IsAssetsFile", "java.io.IOException", "asset stream broken");
    std::optional<std::string> failure = state.GetFunction("Failure").Invoke<std::string>();
    ASSERT_TRUE(failure.has_value());
    // The Java message only has to appear somewhere in the Lua error, since Lua may put its own
    // text around it.
    EXPECT_NE(failure->find("asset stream broken"), std::string::npos) << *failure;
    state.Dispose();
}

// ---- device facts -----------------------------------------------------------------------------------------

class DeviceFacts : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice(dir.path());
        help = testkit::FakeJavaClass::Install(NativeHelp::kClassName);
        // Only messages of type Error are collected, so tests can require that a missing value was
        // reported, or that it passed silently.
        token = engine::log::Subscribe(
            [this](const std::string& message, const std::string&, engine::log::Type type) {
                if (type == engine::log::Type::Error) errors.push_back(message);
            });
    }
    void TearDown() override {
        // The subscriber captures this fixture, so it is removed before the fixture goes away.
        engine::log::Unsubscribe(token);
        // An empty optional ends the override and brings the real interfaces back.
        engine::net::OverrideInterfaces(std::nullopt);
        BigDataBase::sGAIdGetted = false;
        BigDataBase::sGAId.clear();
        engine::ResetDevice();
    }

    testkit::TempFolder dir;
    testkit::JavaBridgeScope bridge;
    std::shared_ptr<testkit::FakeJavaClass> help;
    engine::log::Token token{};
    std::vector<std::string> errors;
};

TEST_F(DeviceFacts, SystemVersionFollowsTheRunningPlatform) {
    using engine::PlatformKind;
    struct Case {
        PlatformKind platform;
        const char* os;
        const char* version;
    };
    // On Android the version is what stands between "android os" and the next "/", padded to three
    // parts, so "9" gives 9.0.0. If either mark is missing or they stand in the wrong order, the
    // whole text is lower-cased with its blanks removed. Windows takes the version from the
    // brackets and drops what follows them; without a proper pair only the blanks go. Linux and
    // Mac texts stay as they are.
    const Case cases[] = {
        {PlatformKind::Android, "Android OS 9 / API-28 (PPR1.180610.011/4904810)", "Android:9.0.0"},
        {PlatformKind::Android, "Android OS 13 / API-33 (headless)", "Android:13.0.0"},
        {PlatformKind::Android, "Android OS 8.1.0 / API-27", "Android:8.1.0"},
        {PlatformKind::Android, "Linux 5.10", "linux5.10"},            // no marker
        {PlatformKind::Android, "Android OS 9", "androidos9"},         // no "/"
        {PlatformKind::Android, "x/y android os 9", "x/yandroidos9"},  // the "/" stands before the marker
        {PlatformKind::IPhonePlayer, "iPhone OS 12.1", "iOS:iPhoneOS12.1.0"},
        {PlatformKind::WindowsPlayer, "Windows 10  (10.0.0) 64bit", "Windows10:10.0.0"},
        {PlatformKind::WindowsEditor, "Windows 7 (6.1)", "Windows7:6.1.0"},
        {PlatformKind::WindowsPlayer, "Windows 10 64bit", "Windows1064bit"},
        {PlatformKind::WindowsPlayer, "Win) dows (10", "Win)dows(10"},  // ")" only before "("
        {PlatformKind::LinuxPlayer, "Linux 6.1 Debian 12", "Linux 6.1 Debian 12"},
        {PlatformKind::OSXEditor, "Mac OS X 14.1", "Mac OS X 14.1"},
    };
    for (const Case& c : cases) {
        // Both values are set for each case, because the platform alone decides which of the rules
        // is applied to the text.
        engine::Device().platform = c.platform;
        engine::Device().operatingSystem = c.os;
        EXPECT_EQ(BigDataBase::GetSysVersion(), c.version) << c.os;
    }
}

TEST(BigDataBase, FillVerNumPadsToThreeParts) {
    // Parts are counted by the dots, even empty ones. An empty text is one empty part and gets two
    // zeros, giving ".0.0"; "1." is already two parts and gets one, giving "1..0". Four parts are
    // left as they are, not cut to three.
    const std::pair<const char*, const char*> cases[] = {
        {"9", "9.0.0"},       {"8.1", "8.1.0"},         {"", ".0.0"},
        {"10.0.1", "10.0.1"}, {"10.0.1.2", "10.0.1.2"}, {"1.", "1..0"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(BigDataBase::FillVerNum(in), out) << in;
}

TEST_F(DeviceFacts, NetTypeCodeIsReadFromTheLowerCasedText) {
    // Types without a code of their own share "0": 5g, an empty text, an unknown word and a null
    // answer cannot be told apart afterwards.
    const std::pair<const char*, const char*> cases[] = {
        {"WIFI", "1"}, {"wifi", "1"}, {"2G", "2"}, {"3g", "3"},   {"4g", "4"},
        {"5g", "0"},   {"LINE", "6"}, {"", "0"},   {"none", "0"}, {nullptr, "0"},  // null: no type
    };
    for (const auto& [type, code] : cases) {
        help->On("GetNetType", type ? java::Value(std::string(type)) : java::Value());
        EXPECT_EQ(BigDataBase::GetNetTypeEnumStr(), code) << (type ? type : "null");
    }
    help->On("GetNetType", std::string("WIFI"));
    // The plain getter keeps the letter case that Java gave; lower-casing belongs to the code
    // lookup only.
    EXPECT_EQ(BigDataBase::GetNetType(), "WIFI");
}

TEST_F(DeviceFacts, MacIsTheFirstInterfaceWithAnAddressOrEn0) {
    // Builds an interface with equal name and description, so these cases cannot show which of the
    // two is compared with "en0".
    auto nic = [](std::string name, std::vector<uint8_t> hw, bool loopback = false) {
        engine::net::NetworkInterface n;
        n.name = n.description = std::move(name);
        n.hardwareAddress = std::move(hw);
        n.loopback = loopback;
        return n;
    };
    const std::vector<uint8_t> eth0 = {0x02, 0x42, 0xAC, 0x11, 0x00, 0x02};
    struct Case {
        const char* what;
        std::vector<engine::net::NetworkInterface> nics;
        const char* mac;
    };
    // The address is written as lower-case hex pairs without separators, so AC becomes "ac" and 00
    // keeps both digits. The loopback entries carry a six-byte address, so a missing address is
    // not what passes them over. An "en0" without an address ends the search with an empty text
    // even though a usable interface follows.
    const Case cases[] = {
        {"loopback is passed over",
         {nic("lo", std::vector<uint8_t>(6, 0), true), nic("eth0", eth0)},
         "0242ac110002"},
        {"no address is passed over", {nic("tun0", {}), nic("eth0", eth0)}, "0242ac110002"},
        {"en0 ends the walk even without an address", {nic("en0", {}), nic("eth0", {0xAA})}, ""},
        {"en0 with its address", {nic("en0", {0xAB, 0xCD}), nic("eth0", eth0)}, "abcd"},
        {"the first with an address wins", {nic("eth0", eth0), nic("en0", {0x01})}, "0242ac110002"},
        {"none qualifies", {nic("lo", std::vector<uint8_t>(6, 0), true)}, ""},
        {"no interfaces", {}, ""},
    };
    for (const Case& c : cases) {
        engine::net::OverrideInterfaces(c.nics);
        EXPECT_EQ(BigDataBase::GetMAC(), c.mac) << c.what;
    }
}

TEST_F(DeviceFacts, HelperTextsAndTheirNullAnswers) {
    help->On("GetAndroidID", std::string("a1d"))
        .On("GetLC", std::string("zh_TW"))
        .On("GetSystemModel", std::string("Pixel"));
    help->On("GetAppsTimeInfo", std::string("com.a:1;")).On("GetBuildVersion", std::string("PPR1"));
    EXPECT_EQ(BigDataBase::GetAndroidID(), "a1d");
    EXPECT_EQ(BigDataBase::GetLocale(), "zh_TW");
    EXPECT_EQ(BigDataBase::GetDeviceType(), "Pixel");
    EXPECT_EQ(BigDataBase::GetAppsTimeInfo(), "com.a:1;");
    EXPECT_EQ(BigDataBase::GetBuild(), "Build/PPR1");
    help->On("GetBuildVersion", std::string(""));
    // An empty version gives an empty text, because the "Build/" prefix alone would look like a
    // value.
    EXPECT_EQ(BigDataBase::GetBuild(), "");  // no prefix on an empty version
    for (const char* method :
         {"GetAndroidID", "GetLC", "GetSystemModel", "GetAppsTimeInfo", "GetBuildVersion"})
        help->On(method, java::Value());
    // Null answers are treated in two ways: the Android id and the locale become empty texts,
    // while the model, the app times and the build stay absent. Callers of the last three have to
    // check for a value first.
    EXPECT_EQ(BigDataBase::GetAndroidID(), "");
    EXPECT_EQ(BigDataBase::GetLocale(), "");
    EXPECT_EQ(BigDataBase::GetDeviceType(), std::nullopt);
    EXPECT_EQ(BigDataBase::GetAppsTimeInfo(), std::nullopt);
    EXPECT_EQ(BigDataBase::GetBuild(), std::nullopt);
    // The text is returned literally, with the placeholder still in it; no address is looked up
    // for this value.
    EXPECT_EQ(BigDataBase::GetIP(), "${remoteIp}");
    EXPECT_EQ(BigDataBase::GetPlatform(), "android");
    EXPECT_EQ(BigDataBase::GetPlatformEnum(), "2");
    EXPECT_EQ(BigDataBase::GetIdentifierForAdvertising(), "");
    // None of the null answers above may be reported as an error.
    EXPECT_TRUE(errors.empty());
}

TEST_F(DeviceFacts, ImeiIsReadOnlyWithThePhoneStatePermission) {
    // Java must first confirm the permission; only then is the number requested.
    help->On("HasPermission", true).On("GetImei", std::string("356938035643809"));
    EXPECT_EQ(BigDataBase::GetImei(), "356938035643809");
    help->On("GetImei", java::Value());
    EXPECT_EQ(BigDataBase::GetImei(), "");
    EXPECT_TRUE(errors.empty());
    // A null answer to the permission question counts as a refusal, just like false.
    for (java::Value refused : {java::Value(false), java::Value()}) {
        help->ClearCalls();
        help->On("HasPermission", refused);
        EXPECT_EQ(BigDataBase::GetImei(), "");
        // The permission question is the only recorded call, which proves that the number itself
        // was not requested.
        EXPECT_EQ(
            help->CallTexts(),
            (std::vector<std::string>{R"(static HasPermission("android.permission.READ_PHONE_STATE"))"}));
    }
    // Each refusal logs one error, so the two rounds give two. The permitted call with a null
    // number before them logged none.
    EXPECT_EQ(errors, (std::vector<std::string>{"GetImei need permision", "GetImei need permision"}));
}

TEST_F(DeviceFacts, LocalAddressFailureIsLoggedAndEmptyOtherExceptionsReachTheCaller) {
    help->On("GetIp", std::string("192.168.1.20"));
    EXPECT_EQ(BigDataBase::GetIPLocal(), "192.168.1.20");
    help->Throws("GetIp", "java.net.SocketException", "no route");
    EXPECT_EQ(BigDataBase::GetIPLocal(), "");
    // The Java message is joined directly to the fixed text, without a blank or colon between
    // them.
    EXPECT_EQ(errors, (std::vector<std::string>{"GetIP failedno route"}));
    help->Throws("GetAndroidID", "java.lang.SecurityException", "denied");
    // Only the local address lookup turns its socket failure into an empty text; here the
    // exception passes straight through to the caller.
    EXPECT_THROW(BigDataBase::GetAndroidID(), java::Exception);
}

TEST_F(DeviceFacts, CurrentTimeIsLocalWithTwoDigitParts) {
    // The zone is shared by the whole process, so the old one is kept and put back at the end.
    const std::string zone = engine::clock::TimeZone();
    engine::clock::TimeZone("Asia/Shanghai");
    engine::clock::SetForTest(std::chrono::system_clock::from_time_t(1714542309));  // 2024-05-01 05:45:09 UTC
    EXPECT_EQ(BigDataBase::GetCurTime(), "2024-05-01 13:45:09");
    engine::clock::SetForTest(std::chrono::system_clock::from_time_t(1704038405));  // 2023-12-31 16:00:05 UTC
    // Eight hours move this moment past midnight into the next year, so date and time must both
    // come from the local clock. Month, day and hour also show the leading zeros.
    EXPECT_EQ(BigDataBase::GetCurTime(), "2024-01-01 00:00:05");
    engine::clock::UseSystemClock();
    engine::clock::TimeZone(zone);
}

TEST_F(DeviceFacts, RawDeviceTypeNamesKnownModels) {
    // Models missing from the name table come back unchanged, as the last two rows show, so new
    // devices still give a usable text.
    const std::pair<const char*, const char*> cases[] = {
        {"iPhone5,2", "iPhone5"}, {"iPhone10,6", "iPhoneX"}, {"iPad5,1", "iPadmini4"},
        {"iPad4,9", "iPadmini3"}, {"Pixel 7", "Pixel 7"},    {"iPhone11,2", "iPhone11,2"},
    };
    for (const auto& [model, name] : cases) {
        engine::Device().deviceModel = model;
        EXPECT_EQ(BigDataBase::GetDeviceRawType(), name) << model;
    }
}

// What the scripts see: the facts, nil for a null answer, the advertising identifier read and written.
TEST_F(DeviceFacts, ScriptsReadTheFactsAndTheAdvertisingIdentifier) {
    help->On("GetSystemModel", java::Value())
        .On("GetNetType", std::string("4G"))
        .On("GetLC", std::string("en"));
    engine::Device().operatingSystem = "Android OS 9 / API-28";
    lua::ScriptReader reader;
    lua::State state(reader);
    BindServices(state);
    // Device type and flag go through tostring because table.concat accepts only strings and
    // numbers: a nil or a boolean would raise an error. Null from Java thus shows as the word
    // "nil".
    state.DoString(R"(
        local B = KVPublic.GamePlatform.BigDataBase
        function Facts()
            return table.concat({B.GetSysVersion(), B.GetNetTypeEnumStr(), B.GetLocale(), B.GetPlatform(),
                                 tostring(B.GetDeviceType()), tostring(B.IsGoogleAdvIdGetted), B.GoogleAdvId}, "|")
        end
        function SetId(id) B.GoogleAdvId = id; B.IsGoogleAdvIdGetted = true end
    )");
    // The closing bar is followed by nothing because the advertising identifier is still empty at
    // this point.
    EXPECT_EQ(state.GetFunction("Facts").Invoke<std::string>(), "Android:9.0.0|4|en|android|nil|false|");
    ASSERT_TRUE(state.GetFunction("SetId").Call("gaid-1"));
    // What the script assigned must be visible in the C++ statics, as both sides work on the same
    // values; TearDown clears them again.
    EXPECT_TRUE(BigDataBase::sGAIdGetted);
    EXPECT_EQ(BigDataBase::sGAId, "gaid-1");
    state.Dispose();
}

}  // namespace
