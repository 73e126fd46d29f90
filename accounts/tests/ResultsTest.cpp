// Account results built from replies: the error and callback id a reply names, the map it holds, the
// credentials of a conversion answer, the mail answer's texts, and log texts that never show a password.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "accounts/plinth/BindResult.h"
#include "accounts/plinth/Constants.h"
#include "accounts/plinth/ConversionResult.h"
#include "accounts/plinth/GetMailInfoResult.h"
#include "accounts/plinth/OLResult.h"
#include "engine/Log.h"

namespace {

using namespace KVPublic::OlSdk::Plinth;
using Text = std::optional<std::string>;

// Keeps the warnings in the order they were logged and drops every other type, so a test can count
// them or pick one by index without other log lines shifting the result.
std::vector<std::string> Warnings(const engine::log::Capture& capture) {
    std::vector<std::string> out;
    for (const auto& line : capture.Lines())
        if (line.type == engine::log::Type::Warning) out.push_back(line.message);
    return out;
}

TEST(ResultsTest, ReplyGivesErrorCallbackIdAndMap) {
    struct Case {
        const char* reply;
        Text error;
        Text callbackId;
        std::optional<size_t> mapSize;  // none: no map
    };
    // When "error_message" is present it decides the error, even as null:
    // {"error":"5","error_message":null} gives none, not "5". An empty "error" reads as none, but
    // an empty "error_message" stays an empty text. The map size counts each key of the reply,
    // including those whose value gives nothing.
    const std::vector<Case> cases = {
        {R"({"error":"0","callback_id":"3"})", "0", "3", 2},
        {R"({"error":"0","callback_id":"3","error_message":"x"})", "x", "3", 3},
        {R"({"error":""})", std::nullopt, std::nullopt, 1},
        {R"({"error":null})", std::nullopt, std::nullopt, 1},
        {R"({"error_message":""})", "", std::nullopt, 1},
        {R"({"error":"5","error_message":null})", std::nullopt, std::nullopt, 2},
        // Values that are not texts: integers as their decimal text, anything else none.
        {R"({"error":-93,"callback_id":12})", "-93", "12", 2},
        {R"({"error":1.5,"callback_id":true,"error_message":{"a":1}})", std::nullopt, std::nullopt, 3},
        {R"({"callback_id":18446744073709551615})", std::nullopt, "18446744073709551615", 1},
        // Not an object: no map, nothing set.
        {"[1,2]", std::nullopt, std::nullopt, std::nullopt},
        {"7", std::nullopt, std::nullopt, std::nullopt},
        {R"("error")", std::nullopt, std::nullopt, std::nullopt},
        {"<html>502</html>", std::nullopt, std::nullopt, std::nullopt},
        {"{\"error\":\"\xff\"}", std::nullopt, std::nullopt, std::nullopt},  // invalid UTF-8
        {"", std::nullopt, std::nullopt, 0},                                 // an empty map
    };
    for (const auto& c : cases) {
        OLResult r(c.reply);
        // The raw text has to survive unchanged even when it cannot be read as JSON, because the
        // log texts print it.
        EXPECT_EQ(r.RawResult(), c.reply);
        EXPECT_EQ(r.Error(), c.error) << c.reply;
        EXPECT_EQ(r.CallbackId(), c.callbackId) << c.reply;
        EXPECT_FALSE(r.Cancelled());
        // Stops the test on a mismatch, since the next lines read through the optional map and may
        // do so only when it is there.
        ASSERT_EQ(r.ResultDictionary().has_value(), c.mapSize.has_value()) << c.reply;
        if (c.mapSize) {
            EXPECT_EQ(r.ResultDictionary()->size(), *c.mapSize) << c.reply;
        }
    }

    // Nesting beyond the JSON reader's limit is no map either.
    std::string deep = "{\"a\":" + std::string(600, '[') + std::string(600, ']') + "}";
    // The 600 brackets are balanced and the text is well formed, so only its depth can make the
    // reader refuse it.
    EXPECT_FALSE(OLResult(deep).ResultDictionary().has_value());
}

TEST(ResultsTest, ConversionTakesCredentialsOnlyFromAllThreeKeys) {
    {
        // The capture has to exist before the result is built, because the warning is logged
        // during construction, not when the credentials are read.
        engine::log::Capture capture;
        ConversionResult r(ResultContainer(
            R"({"error":"0","orlan_user":"o@x.cn","mobile_user":"m1@mobile","mobile_password":"secret1","callback_id":"1"})"));
        // ASSERT rather than EXPECT: the lines below read through the credentials and must not run
        // when there are none.
        ASSERT_TRUE(r.AccessAuthentication());
        EXPECT_EQ(r.AccessAuthentication()->OrlanAccount(), "o@x.cn");
        EXPECT_EQ(r.AccessAuthentication()->MobileUsername(), "m1@mobile");
        EXPECT_EQ(r.AccessAuthentication()->MobilePassword(), "secret1");
        EXPECT_TRUE(Warnings(capture).empty());
    }
    {
        // A null account-system account is a record without one.
        ConversionResult r(ResultContainer(R"({"orlan_user":null,"mobile_user":"m","mobile_password":"p"})"));
        // A key that is present with null counts as given, unlike a missing key, which refuses the
        // whole record. Only the account-system account is shown to be optional in this way.
        ASSERT_TRUE(r.AccessAuthentication());
        EXPECT_FALSE(r.AccessAuthentication()->OrlanAccount());
    }
    // Without one of the keys (or with one of another kind): no credentials and one warning, whose map never
    // shows the password.
    for (const char* reply : {
             R"({"error":"0","mobile_user":"m","orlan_user":"o","callback_id":"1"})",
             R"({"error":"0","mobile_user":"m","mobile_password":"hunter22","callback_id":"1"})",
             R"({"orlan_user":"o","mobile_user":7,"mobile_password":"hunter22","orlan_password":"pw2"})",
             "[1]",
         }) {
        // A new capture for each reply keeps the count at one per result; a shared one would add
        // up over the loop.
        engine::log::Capture capture;
        ConversionResult r{ResultContainer(reply)};
        // The second reply lacks "orlan_user" altogether, and the third has the number 7 as
        // "mobile_user". Integers become text for the error and the callback id, but not for
        // credentials.
        EXPECT_FALSE(r.AccessAuthentication()) << reply;
        auto warnings = Warnings(capture);
        ASSERT_EQ(warnings.size(), 1u) << reply;
        EXPECT_TRUE(warnings[0].starts_with("Parse AccessAuthentication failed ")) << warnings[0];
        EXPECT_EQ(warnings[0].find("hunter22"), std::string::npos) << warnings[0];
        // The third reply also carries "orlan_password", which is not one of the three keys read,
        // yet its value must be masked in the logged map as well.
        EXPECT_EQ(warnings[0].find("pw2"), std::string::npos) << warnings[0];
    }
    // One capture spans both results below, so their warnings stand at index 0 and 1 in the order
    // of construction.
    engine::log::Capture capture;
    ConversionResult none{ResultContainer("[1]")};
    // "[1]" is valid JSON but no object, so there is no map to print and the warning ends in
    // "null".
    EXPECT_EQ(Warnings(capture).at(0), "Parse AccessAuthentication failed null");
    ConversionResult masked{ResultContainer(R"({"mobile_password":"hunter22","mobile_user":"m"})")};
    // Only the value is replaced, and the key stays readable. The mask is six asterisks although
    // "hunter22" has eight characters, so it does not give the length away.
    EXPECT_EQ(Warnings(capture).at(1),
              R"(Parse AccessAuthentication failed {"mobile_password":"******","mobile_user":"m"})");
}

TEST(ResultsTest, MailInfoKeepsOnlyTexts) {
    GetMailInfoResult both(ResultContainer(R"({"error":"0","mail":"a@x.cn","phone":"138****5678"})"));
    // The asterisks in the phone number come from the reply itself and pass through as they are.
    EXPECT_EQ(both.Mail(), "a@x.cn");
    EXPECT_EQ(both.Phone(), "138****5678");
    // The number 5 is not turned into "5" here, while a numeric "callback_id" does become text in
    // OLResult.
    GetMailInfoResult odd(ResultContainer(R"({"error":"0","mail":5,"phone":null})"));
    EXPECT_FALSE(odd.Mail());
    EXPECT_FALSE(odd.Phone());
    GetMailInfoResult missing(ResultContainer(R"({"error":"0"})"));
    EXPECT_FALSE(missing.Mail());
    // A reply that is not JSON has no map to look in, and the accessor then gives none instead of
    // failing.
    EXPECT_FALSE(GetMailInfoResult(ResultContainer("oops")).Phone());
}

TEST(ResultsTest, LogTextsMaskPasswords) {
    // The mobile password can reach the text twice, through the raw reply and through the nested
    // credentials, so the searches below run over the whole text and not over one part of it.
    const std::string reply =
        R"({"error":"0","orlan_user":"o","mobile_user":"m","mobile_password":"hunter22","orlan_password":"pw2"})";
    ConversionResult conversion{ResultContainer(reply)};
    const std::string text = conversion.ToString();
    // Only the beginning is compared, because the raw reply that follows is printed masked and
    // differs from the input.
    EXPECT_TRUE(
        text.starts_with("KVPublic.OlSdk.Plinth.ConversionResult\nConversionResult:\n\tError: 0\n\t"
                         "RawResult: "))
        << text;
    EXPECT_NE(text.find("\n\tAccessToken: KVPublic.OlSdk.Plinth.AccessAuthentication"), std::string::npos);
    EXPECT_NE(text.find("Mobile Password: ******"), std::string::npos) << text;
    EXPECT_EQ(text.find("hunter22"), std::string::npos) << text;
    EXPECT_EQ(text.find("pw2"), std::string::npos) << text;

    // A reply without passwords is listed as it came; none is "null".
    EXPECT_EQ(OLResult(R"({"error":"0"})").ToString(),
              "KVPublic.OlSdk.Plinth.OLResult\nOLResult:\n\tError: 0\n\tRawResult: {\"error\":\"0\"}");
    // With no map there is no error to name, so the line says "null", while the raw text "x" is
    // still printed as received.
    EXPECT_EQ(BindResult(ResultContainer("x")).ToString(),
              "KVPublic.OlSdk.Plinth.BindResult\nBindResult:\n\tError: null\n\tRawResult: x");
}

TEST(ResultsTest, PlatformsByName) {
    using engine::PlatformKind;
    // Of the desktop systems listed only Windows maps to Desktop. Linux and the OSX editor give
    // Unknown, so code that depends on the platform must handle that value too.
    const std::vector<std::pair<PlatformKind, OrlanPlinthPlatform>> cases = {
        {PlatformKind::Android, OrlanPlinthPlatform::Android},
        {PlatformKind::IPhonePlayer, OrlanPlinthPlatform::IOS},
        {PlatformKind::WindowsEditor, OrlanPlinthPlatform::Desktop},
        {PlatformKind::WindowsPlayer, OrlanPlinthPlatform::Desktop},
        {PlatformKind::LinuxPlayer, OrlanPlinthPlatform::Unknown},
        {PlatformKind::OSXEditor, OrlanPlinthPlatform::Unknown},
    };
    for (const auto& [kind, expected] : cases)
        EXPECT_EQ(Constants::PlatformOf(kind), expected) << engine::PlatformName(kind);
    // The first read is kept.
    const OrlanPlinthPlatform first = Constants::CurrentPlatform();
    // The device record is shared by the whole process, so its platform is saved here and put back
    // at the end for the tests that follow.
    const PlatformKind was = engine::Device().platform;
    engine::Device().platform = PlatformKind::WindowsPlayer;
    // EXPECT lets the test go on after a mismatch, so that the line restoring the platform is
    // still reached.
    EXPECT_EQ(Constants::CurrentPlatform(), first);
    engine::Device().platform = was;
}

}  // namespace
