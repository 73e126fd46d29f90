// The framework's desktop Java classes: the keychain file, the crash-report file and the packaged-asset
// reader, each over the device facts' folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/Log.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/java/Bridge.h"
#include "engine/java/Implementation.h"
#include "engine/text/Json.h"
#include "framework/java/CrashReports.h"
#include "framework/java/Keychain.h"
#include "testkit/FakeJava.h"
#include "testkit/JavaDevice.h"
#include "testkit/TempFolder.h"

using namespace engine;
using namespace engine::java;
using desktop::CrashReports;
using desktop::Keychain;
using testkit::TempFolder;

namespace {

using testkit::JavaError;

// The mask keeps the set-user, set-group and sticky bits along with the permission bits, so a
// comparison with 0600 also fails when one of those is set. A path that stat cannot read gives -1,
// which equals no mode, so a missing file fails the expectation.
int ModeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return st.st_mode & 07777;
}

using FrameworkJavaClasses = testkit::PackagedAssetsTest;

// ---- keychain ---------------------------------------------------------------------------------------------

TEST_F(FrameworkJavaClasses, TheKeychainIsAPrivateFileThatANewStoreReads) {
    const std::string path = Device().persistentDataPath + "/keychain.dat";
    files::WriteAllText(path, "gamehost-keychain 1\n", 0644);  // an earlier file, too open
    ClassRef keychain("com.kovalt.accountkit.KVKeychain");
    keychain.CallStatic("SaveUserData", "uid", "10086");
    // The empty string is an ordinary key, and the value holds a line break, so the store cannot
    // rely on line ends to find where a value stops.
    keychain.CallStatic("SaveUserData", "", "line one\nline two");
    // The length 3 is given because a string built from the bare literal would stop at the NUL and
    // hold just "a".
    keychain.CallStatic("SaveUserData", "账号列表", std::string("a\0b", 3));
    // The file already existed with mode 0644, so 0600 here shows that a save narrows an existing
    // file too, not only one it creates.
    EXPECT_EQ(ModeOf(path), 0600);

    // A new set of classes (as after a restart) and a new store on the same file read the same values.
    ResetBridge();
    ClassRef again("com.kovalt.accountkit.KVKeychain");
    EXPECT_EQ(again.CallStatic<std::string>("LoadUserData", "uid"), "10086");
    EXPECT_EQ(again.CallStatic<std::string>("LoadUserData", ""), "line one\nline two");
    EXPECT_EQ(again.CallStatic<std::string>("LoadUserData", "账号列表"), std::string("a\0b", 3));
    // Asking for an optional tells a missing key from an empty value. Asked for as a plain string,
    // a missing key comes back as "", as the damaged-file test below expects.
    EXPECT_EQ(again.CallStatic<std::optional<std::string>>("LoadUserData", "missing"), std::nullopt);
    // This reads through the store itself, without the bridge, which shows that the value is in
    // the file and not just in the Java class's memory.
    EXPECT_EQ(Keychain(path).Load("uid"), "10086");

    // A null value removes the key; a null key is Java's null pointer error.
    again.CallStatic("SaveUserData", "uid", nullptr);
    EXPECT_EQ(again.CallStatic<std::optional<std::string>>("LoadUserData", "uid"), std::nullopt);
    EXPECT_EQ(JavaError([&] { again.CallStatic("SaveUserData", nullptr, "v"); }).JavaClass(),
              "java.lang.NullPointerException");
    EXPECT_EQ(ModeOf(path), 0600);
    EXPECT_EQ(files::ListFiles(Device().persistentDataPath),
              (std::vector<std::string>{path}));  // no temporaries
}

// After the header line, an entry is a line with the byte lengths of key and value, then both run
// together on one line. "3 5" followed by "uid10086" is cut after 3 bytes into "uid" and "10086";
// "0 4" followed by "none" is the empty key with the value "none". The lengths do the cutting, so
// keys and values may hold line breaks.
TEST_F(FrameworkJavaClasses, TheKeychainFileFormatIsExact) {
    // The worked example of docs/formats.md, "Keychain file".
    const std::string text = "gamehost-keychain 1\n0 4\nnone\n3 5\nuid10086\n";
    // The entries are given with "uid" first, yet the text starts with the empty key: the output
    // is in key order. Decode refuses other orders, as the damaged texts below show.
    EXPECT_EQ(Keychain::Encode({{"uid", "10086"}, {"", "none"}}), text);
    auto entries = Keychain::Decode(text);
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.at(""), "none");
    // The header alone is a valid store with no entries, whereas the empty text below is refused.
    // A file cut to nothing is therefore not taken for an empty store.
    EXPECT_EQ(Keychain::Decode("gamehost-keychain 1\n").size(), 0u);

    // Most of these texts are near misses of the valid one. In "uid1008" only 7 of the announced 3
    // + 5 = 8 bytes follow; in "uid100866" the ninth byte is a 6 where the line end has to be.
    const char* damaged[] = {
        "",
        "gamehost-keychain 2\n",
        "gamehost-keychain 1\n3 5\nuid1008",        // cut short
        "gamehost-keychain 1\n3 5\nuid10086",       // no final line end
        "gamehost-keychain 1\n3 5\nuid100866\n",    // longer than announced
        "gamehost-keychain 1\n03 5\nuid10086\n",    // a length with a leading zero
        "gamehost-keychain 1\n3 -5\nuid10086\n",    // a negative length
        "gamehost-keychain 1\n99999999999 1\nx\n",  // a length beyond the file
        "gamehost-keychain 1\n1 1\nbx\n1 1\nax\n",  // out of order
        "gamehost-keychain 1\n1 1\nax\n1 1\nay\n",  // the same key twice
    };
    for (const char* d : damaged)
        EXPECT_THROW(Keychain::Decode(d), FormatError) << d;
}

// A file that cannot be decoded must neither stop the program nor be lost: the first read answers
// as if the store were empty, the old bytes stay in the folder under a new name, and the next save
// works on a fresh store.
TEST_F(FrameworkJavaClasses, ADamagedKeychainIsSetAsideAndTheStoreStartsEmpty) {
    const std::string path = Keychain::DefaultPath();
    files::WriteAllText(path, "not a keychain", 0600);
    // The capture has to exist before the first load, because that load is what finds the damage
    // and logs it.
    log::Capture capture;
    ClassRef keychain("com.kovalt.accountkit.KVKeychain");
    EXPECT_EQ(keychain.CallStatic<std::string>("LoadUserData", "uid"), "");
    EXPECT_TRUE(capture.Contains("Keychain: the file '" + path + "' is damaged"));
    auto aside = files::ListFiles(Device().persistentDataPath, "keychain.dat.damaged-*");
    // An assertion that stops the test, since the next line indexes the first element.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(files::ReadAllText(aside[0]), "not a keychain");
    keychain.CallStatic("SaveUserData", "uid", "1");
    EXPECT_EQ(keychain.CallStatic<std::string>("LoadUserData", "uid"), "1");
}

// ---- crash reports ----------------------------------------------------------------------------------------

std::vector<Json> ReportLines(const std::string& path) {
    std::vector<Json> out;
    // Each line is parsed on its own, so a report broken over two lines could not pass as one.
    // Empty lines are skipped and do not count as reports.
    for (const auto& line : files::ReadAllLines(path))
        if (!line.empty()) out.push_back(json::Parse(line));
    return out;
}

TEST_F(FrameworkJavaClasses, CrashReportsAreAppendedAsJsonLinesToAPrivateFile) {
    const std::string path = Device().persistentDataPath + "/crashreports/reports.jsonl";
    ObjectRef activity = CurrentActivity();
    ClassRef proxy("com.kovalt.buglysdk.BuglySDKProxy");
    proxy.CallStatic("init", activity, R"({"log_type":"1","server":"7"})");
    proxy.CallStatic("updateAccount", "{}");
    proxy.CallStatic("uploadError", R"({"error_name":"1","stack_content":"E\nS \"q\" 错误"})");
    activity.Release();

    EXPECT_EQ(ModeOf(path), 0600);
    auto lines = ReportLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["method"], "init");
    // The payload is compared with an object, so it must be stored as nested JSON and not as a
    // quoted string.
    EXPECT_EQ(lines[0]["payload"], Json::parse(R"({"log_type":"1","server":"7"})"));
    EXPECT_EQ(lines[1]["method"], "updateAccount");
    EXPECT_EQ(lines[1]["payload"], Json::object());
    // The raw literal above carries JSON escapes. Parsed, they become a real line break and real
    // quotes, although the report still takes a single line in the file.
    EXPECT_EQ(lines[2]["payload"]["stack_content"], "E\nS \"q\" 错误");
    for (const auto& l : lines) {
        EXPECT_TRUE(l["time"].is_number_integer());
        EXPECT_EQ(json::Dump(l).find('\n'), std::string::npos);  // one line per report
    }
    // The members in their order, the payload as sent.
    EXPECT_EQ(files::ReadAllLines(path)[1].substr(0, 8), R"({"time":)");
    // This looks at the raw text because comparing parsed values would not show the order of the
    // members. The leading comma and the closing brace pin "method" before "payload", with the
    // payload last.
    EXPECT_NE(files::ReadAllText(path).find(R"(,"method":"updateAccount","payload":{}})"), std::string::npos);
}

TEST_F(FrameworkJavaClasses, ACrashReportThatIsNotAJsonObjectIsRefusedAndWritesNothing) {
    const std::string path = Device().persistentDataPath + "/crashreports/reports.jsonl";
    ClassRef proxy("com.kovalt.buglysdk.BuglySDKProxy");
    // The last text begins with a complete object, so the check must go on to the end of the
    // input. The array and the quoted string are valid JSON but not objects.
    for (const char* bad : {"", "{", "[1]", "\"text\"", "{\"a\":1} x"})
        EXPECT_EQ(JavaError([&] { proxy.CallStatic("uploadError", bad); }).JavaClass(),
                  "org.json.JSONException")
            << bad;
    EXPECT_EQ(JavaError([&] { proxy.CallStatic("uploadError", nullptr); }).JavaClass(),
              "java.lang.NullPointerException");
    // The payload is acceptable here, so the error can come only from the null activity.
    EXPECT_EQ(JavaError([&] { proxy.CallStatic("init", nullptr, "{}"); }).JavaClass(),
              "java.lang.NullPointerException");
    // The refused calls did not even create the file, so the arguments are checked before anything
    // is written.
    EXPECT_FALSE(files::FileExists(path));
}

TEST_F(FrameworkJavaClasses, AFullCrashReportFileIsRotatedOnce) {
    const std::string path = Device().persistentDataPath + "/crashreports/reports.jsonl";
    files::CreateFolder(files::FolderName(path));
    // The file is filled to exactly kRotateBytes, so reaching the limit is enough to rotate; it
    // need not be passed.
    const std::string old(CrashReports::kRotateBytes, 'x');
    files::WriteAllText(path + ".1", "older");
    files::WriteAllText(path, old, 0600);
    ClassRef proxy("com.kovalt.buglysdk.BuglySDKProxy");
    proxy.CallStatic("uploadError", R"({"error_name":"2"})");
    EXPECT_EQ(files::ReadAllText(path + ".1"), old);  // the full file replaced the older one
    auto lines = ReportLines(path);
    // The report that caused the rotation goes into the new file, and none of the old content
    // stays there.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["payload"]["error_name"], "2");
    EXPECT_EQ(ModeOf(path), 0600);
    // Below the limit the file grows.
    proxy.CallStatic("uploadError", R"({"error_name":"3"})");
    EXPECT_EQ(ReportLines(path).size(), 2u);
}

// ---- packaged assets --------------------------------------------------------------------------------------

TEST_F(FrameworkJavaClasses, TheAssetReaderStreamsAPackagedFile) {
    files::WriteAllText(assets + "/video.mp4", "0123456789");
    ClassRef reader("com.kovalt.assetreader.AssetReader");
    EXPECT_TRUE(reader.CallStatic<bool>("IsAssetExist", "video.mp4"));
    EXPECT_FALSE(reader.CallStatic<bool>("IsAssetExist", "../secret.txt"));
    // A name that cannot be opened gives a null object, not a Java exception, so callers have to
    // test the result.
    EXPECT_EQ(reader.CallStatic<ObjectRef>("CreateAsset", "missing.mp4"), ObjectRef());
    EXPECT_EQ(reader.CallStatic<ObjectRef>("CreateAsset", "../secret.txt"), ObjectRef());

    ObjectRef asset = reader.CallStatic<ObjectRef>("CreateAsset", "video.mp4");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset.Call<int64_t>("GetLength"), 10);
    EXPECT_EQ(asset.Call<Bytes>("Read", 4), ToBytes("0123"));
    EXPECT_EQ(asset.Call<int64_t>("GetPos"), 4);
    EXPECT_EQ(asset.Call<Bytes>("Read", 100), ToBytes("456789"));  // at most what is left
    // At the end a read gives an empty array, neither null nor an error.
    EXPECT_EQ(asset.Call<Bytes>("Read", 100), Bytes());
    // The second argument selects the origin: 0 is the start, 1 the current position, 2 the end.
    // Here 10 - 3 = 7; the read of two bytes then moves to 9, and one further from there is 10,
    // the end itself, which is allowed.
    EXPECT_EQ(asset.Call<int64_t>("Seek", int64_t{-3}, 2), 7);
    EXPECT_EQ(asset.Call<Bytes>("Read", 2), ToBytes("78"));
    EXPECT_EQ(asset.Call<int64_t>("Seek", int64_t{1}, 1), 10);
    EXPECT_EQ(asset.Call<int64_t>("Seek", int64_t{2}, 0), 2);
    EXPECT_EQ(JavaError([&] { asset.Call<int64_t>("Seek", int64_t{-1}, 0); }).JavaClass(),
              "java.lang.IllegalArgumentException");
    EXPECT_EQ(JavaError([&] { asset.Call<int64_t>("Seek", int64_t{0}, 3); }).JavaClass(),
              "java.lang.IllegalArgumentException");
    // Methods are found by the exact argument types, with no widening from int to long. This is
    // why the other calls spell out int64_t for the offset.
    EXPECT_EQ(
        JavaError([&] { asset.Call<int64_t>("Seek", 2, 0); }).JavaClass(),  // an int where a long is declared
        "java.lang.NoSuchMethodError");
    EXPECT_EQ(JavaError([&] { asset.Call<Bytes>("Read", -1); }).JavaClass(),
              "java.lang.IllegalArgumentException");
    asset.Call("Close");
    // Closing a second time does nothing, but a read after closing is an error.
    asset.Call("Close");
    EXPECT_EQ(JavaError([&] { asset.Call<Bytes>("Read", 1); }).JavaClass(),
              "java.lang.IllegalStateException");
    asset.Release();
}

TEST_F(FrameworkJavaClasses, EveryClassTheSystemCallsExists) {
    // The classes are looked up by name alone, so a class that is not registered shows up here
    // without any of its methods being called.
    for (const char* name : {"com.kovalt.buglysdk.BuglySDKProxy", "com.kovalt.accountkit.KVKeychain",
                             "com.kovalt.assetreader.AssetReader"})
        EXPECT_NE(FindClass(name), nullptr) << name;
}

}  // namespace
