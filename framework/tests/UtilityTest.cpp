// The framework utilities: ids, AES save-file keys and texts, density and byte conversions, JSON, pictures.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <vector>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/assets/Texture.h"
#include "engine/crypto/Crypto.h"
#include "engine/device/Clock.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/PixelSurface.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/text/Format.h"
#include "engine/text/Text.h"
#include "framework/Utility.h"
#include "framework/log/DefaultLogHelper.h"
#include "framework/log/Log.h"
#include "testkit/framework/FrameworkFixture.h"

using VAvivozozo::Utility;
using Converter = VAvivozozo::Utility::Converter;
using AES = VAvivozozo::Utility::AES;

// Checks the static helpers of Utility against fixed numbers, OpenSSL and the engine's own crypto,
// and reads logged errors back through a log capture. Utility keeps process-wide state: the last
// id given, the screen DPI, the photo announcer, the Lua converter and the log helper. SetUp and
// TearDown put these and the test clock back around each test, so a test may change them freely.
// Record types registered for JSON are not taken back.
class UtilityTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Utility's messages go through the framework log; this helper passes them on to the
        // engine log, where the captures below find them.
        VAvivozozo::Log::SetLogHelperForTest(std::make_shared<VAvivozozo::DefaultLogHelper>());
        // Ids never repeat within a run, so one given by an earlier test could push the first id
        // here past the clock's own count.
        Utility::ResetIntIds();
    }
    void TearDown() override {
        // A clock frozen by the id test would otherwise stay frozen for the tests after it.
        engine::clock::UseSystemClock();
        VAvivozozo::Log::SetLogHelperForTest();
        Utility::SetPhotoAnnouncer(nullptr);
        Utility::SetJson2Lua(nullptr);
        Converter::ScreenDpi = 0;
        FrameworkTest::TearDown();
    }
};

TEST_F(UtilityTest, IdsFromTheClock) {
    // The count is rounded to a whole number and its last nine digits are kept: 123456789012.3
    // becomes 123456789012, then 456789012. Nine digits always fit an int32_t.
    EXPECT_EQ(Utility::IntIdOf(123456789012.3), 456789012);
    EXPECT_EQ(Utility::IntIdOf(123456789012.7), 456789013);
    EXPECT_EQ(Utility::IntIdOf(123456789012.5), 456789013);  // halves away from zero
    // Counts the text form could not take: small and negative.
    EXPECT_EQ(Utility::IntIdOf(5), 5);
    EXPECT_EQ(Utility::IntIdOf(-0.4), 0);
    // The sign is dropped after rounding; the call below also cuts 1234567890123 to its last nine
    // digits.
    EXPECT_EQ(Utility::IntIdOf(-12345678), 12345678);
    EXPECT_EQ(Utility::IntIdOf(-1234567890123.0), 567890123);

    using namespace std::chrono;
    // Ids count milliseconds from 6 June 2018, 00:00. The 300 microseconds added to the clock make
    // the count 123456789012.3, which rounds back down.
    const auto epoch =
        system_clock::time_point(seconds(engine::text::ToUnixSeconds({2018, 6, 6, 0, 0, 0, 0})));
    engine::clock::SetForTest(epoch + milliseconds(123456789012) + microseconds(300));
    EXPECT_EQ(Utility::GetIntId(), 456789012);
    // The same millisecond again: the next id, never a repeat within the run.
    std::set<int32_t> ids{456789012};
    // The clock stands still, so each call has to go one past the id before it. The insert reports
    // false on a repeat, which would fail the expectation.
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(ids.insert(Utility::GetIntId()).second);
    // The set is ordered, so its last entry is the highest id: 456789012 + 1000.
    EXPECT_EQ(*ids.rbegin(), 456790012);
    engine::clock::Advance(seconds(10));
    // 10 s add 10000 to the first count, giving 456799012. That is above the last id given,
    // 456790012, so the clock's count is used again.
    EXPECT_EQ(Utility::GetIntId(), 456799012);  // the clock is ahead again: its own count
}

TEST_F(UtilityTest, SaveFileKeysAgreeWithOpenssl) {
    // Without a salt: the shipped one, from the settings file (its value is never copied here).
    auto salt = engine::text::Base64Decode(AES::DefaultSalt());
    ASSERT_TRUE(salt);
    // SHA-1 yields 20 bytes a block, so the 32-byte key needs a second PBKDF2 block while the
    // 16-byte one fits in the first.
    for (int size : {32, 16}) {
        std::vector<uint8_t> expected(static_cast<size_t>(size));
        ASSERT_EQ(PKCS5_PBKDF2_HMAC("password", 8, salt->data(), static_cast<int>(salt->size()), 1000,
                                    EVP_sha1(), size, expected.data()),
                  1);
        EXPECT_EQ(AES::CreateKey("password", size, ""), expected) << size;
    }
    // Any password, straight through OpenSSL, with a salt of our own.
    const std::string password = "p\xC3\xA4ssw\xC3\xB6rd";
    // CreateKey takes the salt as Base64 text, whereas OpenSSL below gets the same 16 bytes raw.
    const std::string otherSalt = engine::text::Base64Encode(engine::AsBytes("0123456789abcdef"));
    uint8_t expected[24];
    // The length passed is the UTF-8 byte count, 10 for these 8 characters; the key is derived
    // from the bytes, not from characters.
    ASSERT_EQ(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                reinterpret_cast<const uint8_t*>("0123456789abcdef"), 16, 1000, EVP_sha1(),
                                24, expected),
              1);
    EXPECT_EQ(AES::CreateKey(password, 24, otherSalt), engine::Bytes(expected, expected + 24));
    // A size of 0 is valid and gives an empty key; a negative size throws, as the last line of
    // this test checks.
    EXPECT_TRUE(AES::CreateKey("x", 0, "").empty());
    try {
        AES::CreateKey("x", 16, "not base64!");
        FAIL();
    } catch (const engine::ArgumentError& e) {
        // The error has to name the parameter, so a caller can tell a bad salt from a bad size.
        EXPECT_NE(std::string(e.what()).find("'salt'"), std::string::npos);
    }
    EXPECT_THROW(AES::CreateKey("x", -1, ""), engine::ArgumentError);
}

TEST_F(UtilityTest, SaveFileTexts) {
    const engine::Bytes key = AES::CreateKey("password", 32, "");
    const engine::Bytes iv = AES::CreateKey("password", 16, "");
    const std::string text = "{\"level\":12,\"name\":\"\xE5\xBC\xA0\"}";
    engine::Bytes cipher = AES::EncryptStringToBytes(text, key, iv);
    // The text is 25 bytes of UTF-8, padded to two blocks of 16.
    EXPECT_EQ(cipher.size(), 32u);
    // Equal to the bare CBC result, so nothing such as the IV is put in front of the cipher text;
    // the reader has to supply the same IV again.
    EXPECT_EQ(cipher, engine::crypto::AesCbcEncrypt(key, iv, engine::AsBytes(text)));
    EXPECT_EQ(AES::DecryptStringFromBytes(cipher, key, iv), text);
    // A leading byte-order mark of the plain text is skipped.
    engine::Bytes withBom = engine::crypto::AesCbcEncrypt(key, iv, engine::AsBytes("\xEF\xBB\xBFhello"));
    EXPECT_EQ(AES::DecryptStringFromBytes(withBom, key, iv), "hello");
    // A 16-byte key gives AES-128.
    engine::Bytes key16(key.begin(), key.begin() + 16);
    EXPECT_EQ(AES::DecryptStringFromBytes(AES::EncryptStringToBytes("abc", key16, iv), key16, iv), "abc");

    // Gives the name of the parameter reported missing, or "(none)" when the call succeeds. Other
    // exception types pass through and fail the test.
    auto missing = [](const std::function<void()>& fn) -> std::string {
        try {
            fn();
        } catch (const engine::MissingArgumentError& e) {
            return e.ParamName();
        }
        return "(none)";
    };
    // The arguments are checked in order. With all three empty the input is named first, and each
    // line below fills in one more until the IV is the one missing.
    EXPECT_EQ(missing([&] { AES::EncryptStringToBytes("", {}, {}); }), "inputData");
    EXPECT_EQ(missing([&] { AES::EncryptStringToBytes("x", {}, {}); }), "key");
    EXPECT_EQ(missing([&] { AES::EncryptStringToBytes("x", key, {}); }), "iV");
    EXPECT_EQ(missing([&] { AES::DecryptStringFromBytes({}, key, iv); }), "inputData");
    // 20 bytes are present but are no AES key size, which must be 16, 24 or 32.
    EXPECT_THROW(AES::EncryptStringToBytes("x", engine::Bytes(20, 1), iv), engine::ArgumentError);
    // For this cipher a wrong key ends in an error and not in garbled text.
    EXPECT_THROW(AES::DecryptStringFromBytes(cipher, AES::CreateKey("other", 32, ""), iv),
                 engine::FormatError);
    // 20 bytes are one block and a quarter; CBC cipher text has to be a multiple of 16.
    EXPECT_THROW(AES::DecryptStringFromBytes(engine::ByteView(cipher).first(20), key, iv),
                 engine::FormatError);
}

TEST_F(UtilityTest, DensityConversions) {
    engine::log::Capture log;
    // At 96 pixels an inch, 96 pixels are one inch or 2.54 cm, and 1.5 inches are 144 pixels.
    Converter::ScreenDpi = 96;
    EXPECT_FLOAT_EQ(Converter::GetCentimetersFromPixels(96), 2.54f);
    EXPECT_FLOAT_EQ(Converter::GetInchesFromPixels(192), 2.0f);
    EXPECT_FLOAT_EQ(Converter::GetPixelsFromInches(1.5f), 144.0f);
    // The expected value repeats the conversion through inches, with 0.39370078 inches to a
    // centimetre, so it comes out near 96.
    EXPECT_FLOAT_EQ(Converter::GetPixelsFromCentimeters(2.54f), 2.54f * 0.39370078f * 96);
    EXPECT_TRUE(log.Lines().empty());
    // 0 means not set. The conversions still calculate and log an error each: 10 / 0 is infinite,
    // 0 / 0 is NaN and 3 * 0 is 0, which makes three messages.
    Converter::ScreenDpi = 0;
    EXPECT_TRUE(std::isinf(Converter::GetInchesFromPixels(10)));
    EXPECT_TRUE(std::isnan(Converter::GetCentimetersFromPixels(0)));
    EXPECT_EQ(Converter::GetPixelsFromInches(3), 0.0f);
    EXPECT_EQ(log.Messages(engine::log::Type::Error),
              std::vector<std::string>(3, "You must set screen DPI first."));
}

TEST_F(UtilityTest, ByteConversions) {
    // The byte orders expected below hold on a little-endian machine, so this is checked first.
    EXPECT_TRUE(Converter::IsLittleEndian());
    EXPECT_EQ(Converter::GetBytes(int32_t{0x01020304}), (engine::Bytes{4, 3, 2, 1}));
    EXPECT_EQ(Converter::GetBytes(true), engine::Bytes{1});
    EXPECT_EQ(Converter::GetBytes(char16_t{0x4E2D}), (engine::Bytes{0x2D, 0x4E}));
    // Four values packed without gaps: the int16 at 0, the uint64 at 2, the float at 10 and the
    // double at 14, 22 bytes in all. The reads below use these offsets.
    engine::Bytes all;
    auto add = [&](const engine::Bytes& b) { all.insert(all.end(), b.begin(), b.end()); };
    add(Converter::GetBytes(int16_t{-2}));
    add(Converter::GetBytes(uint64_t{1} << 40));
    add(Converter::GetBytes(1.5f));
    add(Converter::GetBytes(-2.25));
    EXPECT_EQ(Converter::GetInt16(all), -2);
    EXPECT_EQ(Converter::GetUInt64(all, 2), uint64_t{1} << 40);
    EXPECT_EQ(Converter::GetSingle(all, 10), 1.5f);
    EXPECT_EQ(Converter::GetDouble(all, 14), -2.25);
    EXPECT_FALSE(Converter::GetBoolean(engine::Bytes{0}));
    // Any byte other than 0 reads as true, here the 7 at offset 1.
    EXPECT_TRUE(Converter::GetBoolean(engine::Bytes{0, 7}, 1));
    // Four bytes from offset 20 would need 24 and there are 22, so a read that starts inside the
    // buffer but runs over its end is refused as well.
    EXPECT_THROW(Converter::GetInt32(all, 20), engine::ArgumentError);
    EXPECT_THROW(Converter::GetInt32(all, 100), engine::ArgumentError);
    EXPECT_EQ(Converter::GetString(Converter::GetBytes("\xE4\xB8\xAD")), "\xE4\xB8\xAD");
    engine::log::Capture log;
    // An absent value is logged and then thrown, so both traces are checked.
    EXPECT_THROW(Converter::GetString(std::nullopt), engine::MissingArgumentError);
    EXPECT_EQ(log.Messages(engine::log::Type::Error), std::vector<std::string>{"Value is invalid."});
}

namespace {
struct Record {
    std::string name;
    int32_t level = 0;
    std::vector<std::string> tags;
    // Ties each JSON name to its member. The order here is the order in which the fields are
    // written out, and the exact texts compared below depend on it.
    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("name", &Record::name), Field("level", &Record::level),
                          Field("tags", &Record::tags)};
    }
};
}  // namespace

// The typed form the scripts call, ToObject(type, text): the record of that name read from the text and given
// back whole, as its JSON mapping writes it.
TEST_F(UtilityTest, TheTypedFormReadsTheNamedRecord) {
    Utility::AddJsonType<Record>("Test.Record");
    // The input has no name or level, so they keep the defaults of Record, "" and 0. The unknown
    // "extra" is ignored and does not appear in the output.
    EXPECT_EQ(engine::json::Dump(Utility::ToObject("Test.Record", "{\"tags\":[\"x\"],\"extra\":true}")),
              "{\"name\":\"\",\"level\":0,\"tags\":[\"x\"]}");
    struct Case {
        const char* type;
        const char* text;
        const char* message;
    };
    // A field of the wrong type, a top-level value that is no object, and text that breaks off.
    // Each message has to contain the given word.
    for (const Case& c : std::vector<Case>{
             {"Test.Record", "{\"level\":\"three\"}", "level"},
             {"Test.Record", "[1]", "an object"},
             {"Test.Record", "{\"name\":", "malformed"},
         }) {
        SCOPED_TRACE(c.text);
        try {
            Utility::ToObject(c.type, c.text);
            // Records the failure and goes on to the next case, where FAIL() would leave the test.
            ADD_FAILURE() << "read";
        } catch (const engine::FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A name without a mapping (the untyped form's text given as a type, for instance) names those there are.
    try {
        Utility::ToObject("{\"a\":1}", "{}");
        ADD_FAILURE() << "read";
    } catch (const engine::ArgumentError& e) {
        EXPECT_NE(std::string(e.what()).find("has no JSON mapping"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Test.Record"), std::string::npos) << e.what();
    }
    std::vector<std::string> types = Utility::JsonTypes();
    // Searched for and not compared as a whole list, because other records may be registered too.
    EXPECT_NE(std::find(types.begin(), types.end(), "Test.Record"), types.end());
}

TEST_F(UtilityTest, JsonAndLogShortcuts) {
    Record r{"ann", 3, {"a", "b"}};
    EXPECT_EQ(Utility::ToJson(r), "{\"name\":\"ann\",\"level\":3,\"tags\":[\"a\",\"b\"]}");
    Record back = Utility::ToObject<Record>(Utility::ToJson(r));
    EXPECT_EQ(back.name, "ann");
    EXPECT_EQ(back.tags.size(), 2u);
    EXPECT_EQ(Utility::ToJson(std::vector<int>{1, 2}), "[1,2]");
    EXPECT_EQ(Utility::ToObject<std::vector<int>>("[1,2]"), (std::vector<int>{1, 2}));
    EXPECT_THROW(Utility::ToObject<Record>("{\"level\":\"three\"}"), engine::FormatError);
    EXPECT_THROW(Utility::ToObject<Record>("{broken"), engine::FormatError);
    EXPECT_THROW(Utility::ToObject<std::vector<int>>("{\"a\":1}"), engine::FormatError);
    // Without a type the parsed JSON value itself comes back and is indexed directly.
    EXPECT_EQ(Utility::ToObject("{\"b\":1,\"a\":[true]}")["a"][0], true);

    // No converter is installed at this point, and the call throws instead of returning an empty
    // text.
    EXPECT_THROW(Utility::Json2Lua("{}", false), engine::NotImplemented);
    Utility::SetJson2Lua(
        [](std::string_view json, bool pretty) { return std::string(json) + (pretty ? "!" : "."); });
    EXPECT_EQ(Utility::Json2Lua("{}", true), "{}!");

    engine::log::Capture log;
    // Expected to leave no line: the three lines counted below belong to the info, warning and
    // error calls.
    Utility::LogDebug("never");
    Utility::LogInfo("i");
    Utility::LogWarning("w");
    Utility::LogError("e");
    auto lines = log.Lines();
    // Must stop the test on a mismatch, since the lines are indexed next.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].type, engine::log::Type::Plain);
    EXPECT_EQ(lines[1].type, engine::log::Type::Warning);
    EXPECT_EQ(lines[2].type, engine::log::Type::Error);
}

TEST_F(UtilityTest, PicturesAndCaptures) {
    // The baseline for the check after the destroys. Copies and captures belong to the caller, and
    // one left undestroyed would keep the count higher.
    const size_t loose = engine::LooseAssetCount();
    engine::Texture2D source(4, 3);
    source.SetPixel(1, 2, engine::Color32{10, 20, 30, 40});
    engine::Texture2D* copy = Utility::Texture2Texture2D(source);
    EXPECT_EQ(copy->Width(), 4);
    EXPECT_EQ(copy->Format(), engine::TextureFormat::RGBA32);
    EXPECT_FALSE(copy->HasMipmaps());
    EXPECT_EQ(copy->GetPixel(1, 2), (engine::Color32{10, 20, 30, 40}));
    engine::Texture2D* screen = Utility::CaptureScreenTexture2D();
    EXPECT_EQ(screen->Width(), engine::Device().screenWidth);
    EXPECT_EQ(screen->Height(), engine::Device().screenHeight);
    // Capturing a part gives RGB24, without alpha, in the size of the rectangle and not of the
    // screen.
    engine::Texture2D* part = Utility::CaptureScreenTexture2D(nullptr, engine::Rect{0, 0, 30, 20});
    EXPECT_EQ(part->Format(), engine::TextureFormat::RGB24);
    EXPECT_EQ(part->Width(), 30);
    // Captures are the screen's pixels as drawn, opaque, and black off the screen; a render texture copies
    // what was drawn into it.
    engine::Graphics::Screen().Fill(2, 1, 3, 2, engine::Color32{200, 100, 50, 128});
    // The rectangle starts at x = -2, so pixel 4 of the capture is screen x 2, inside the filled
    // area, and pixel 1 is screen x -1, off the screen. The drawn alpha of 128 comes back as 255.
    engine::Texture2D* drawn = Utility::CaptureScreenTexture2D(engine::Rect{-2, 0, 8, 4});
    EXPECT_EQ(drawn->GetPixel(4, 1), (engine::Color32{200, 100, 50, 255}));
    EXPECT_EQ(drawn->GetPixel(1, 1), (engine::Color32{0, 0, 0, 255}));
    engine::RenderTexture* target = engine::RenderTexture::GetTemporary(4, 4);
    target->Surface().Fill(1, 1, 1, 1, engine::Color32{9, 8, 7, 255});
    engine::Texture2D* read = Utility::Texture2Texture2D(*target);
    EXPECT_EQ(read->GetPixel(1, 1), (engine::Color32{9, 8, 7, 255}));
    // The copy is a texture of its own, so it is destroyed separately below while the target goes
    // back to the pool.
    engine::RenderTexture::ReleaseTemporary(target);
    for (engine::Object* o : {static_cast<engine::Object*>(copy), static_cast<engine::Object*>(screen),
                              static_cast<engine::Object*>(part), static_cast<engine::Object*>(drawn),
                              static_cast<engine::Object*>(read)})
        engine::Destroy(o);
    // Checked with no frame in between, so the destroys have to take effect at once. The local
    // source is still alive and does not count as loose.
    EXPECT_EQ(engine::LooseAssetCount(), loose);

    // Android: into the emulated shared storage, then the gallery hears of it.
    engine::log::Capture log;
    std::vector<std::string> announced;
    Utility::SetPhotoAnnouncer([&](const std::string& p) { announced.push_back(p); });
    ASSERT_TRUE(Utility::SavePicture(source));
    // Stops the test when nothing was announced, because announced[0] is used below.
    ASSERT_EQ(announced.size(), 1u);
    const std::string folder = VAvivozozo::SharedStorage::Root() + "/DCIM/" + engine::Device().productName;
    EXPECT_EQ(engine::files::FolderName(announced[0]), folder);
    EXPECT_TRUE(announced[0].ends_with(".png"));
    engine::Texture2D loaded;
    EXPECT_TRUE(loaded.LoadImage(engine::files::ReadAllBytes(announced[0])));
    // Reading the file back gives the same pixel, alpha 40 included, since PNG loses nothing.
    EXPECT_EQ(loaded.GetPixel(1, 2), (engine::Color32{10, 20, 30, 40}));
    EXPECT_TRUE(log.Contains("Save pic in path :" + announced[0]));
    EXPECT_EQ(announced[0].find(root.path()), 0u);  // never outside the device's folders

    // A failing hand-off answers false with the failure logged.
    Utility::SetPhotoAnnouncer(
        [](const std::string&) { throw engine::Error("Add Photo apk Exception: none"); });
    // Drops the lines of the successful save, so the next check sees the failed one alone.
    log.Clear();
    EXPECT_FALSE(Utility::SavePicture(source));
    EXPECT_TRUE(log.Contains("Add Photo apk Exception: none"));

    // Elsewhere: the persistent data folder, which must exist.
    engine::Device().platform = engine::PlatformKind::LinuxPlayer;
    // The folder does not exist yet, and the save answers false instead of creating it.
    EXPECT_FALSE(Utility::SavePicture(source));
    engine::files::CreateFolder(engine::Device().persistentDataPath);
    // Succeeds although the announcer that throws is still installed, so a hand-off failure does
    // not affect saving on this platform.
    EXPECT_TRUE(Utility::SavePicture(source));
    // One file in all: the attempt before the folder existed left none behind.
    EXPECT_EQ(engine::files::ListFiles(engine::Device().persistentDataPath, "*.png").size(), 1u);
    engine::Device().platform = engine::PlatformKind::IPhonePlayer;
    // With the folder gone the save on Linux would answer false; on the iPhone platform it still
    // succeeds.
    engine::files::DeleteFolder(engine::Device().persistentDataPath);
    EXPECT_TRUE(Utility::SavePicture(source));
}
