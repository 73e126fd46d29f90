// The account system's shared operations: display masks, the game-server password form, random texts, the
// webmail page of an address, typed look-ups in reply maps, credentials from a reply, log texts, the removal
// of empty entries and the MD5 text of a password.
#include "accounts/plinth/Utilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>
#include <set>

#include "accounts/olsdk/OLConfig.h"
#include "accounts/plinth/AccessAuthentication.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"

namespace {

using KVPublic::OlSdk::Plinth::TextMap;
using KVPublic::OlSdk::Plinth::Utilities;
using Text = std::optional<std::string>;

engine::Json Map(const char* text) {
    return engine::json::Parse(text);
}

// A look-up has three outcomes: true with the value, false when the key is absent or the JSON is
// not an object, and FormatError when the value is of a kind the target cannot hold.
TEST(PlinthUtilitiesTest, TryGetValueByKind) {
    const engine::Json map = Map(R"({"s":"x","n":null,"i":-5,"d":0.5,"b":true,"o":{"k":1}})");
    std::string s;
    EXPECT_TRUE(Utilities::TryGetValue(map, "s", s));
    EXPECT_EQ(s, "x");
    // Starts with a text so that the check can tell a null written by the look-up from a target
    // left alone.
    Text t = "old";
    EXPECT_TRUE(Utilities::TryGetValue(map, "n", t));  // null stays null
    EXPECT_EQ(t, std::nullopt);
    EXPECT_FALSE(Utilities::TryGetValue(map, "absent", s));
    // `s` still held "x" from the first look-up, so a miss clears the target and does not keep the
    // old value.
    EXPECT_EQ(s, "");
    int64_t i = 0;
    EXPECT_TRUE(Utilities::TryGetValue(map, "i", i));
    EXPECT_EQ(i, -5);
    double d = 0;
    // Widening works one way only: the integer -5 reads as -5.0, but 0.5 into an int64_t throws
    // below.
    EXPECT_TRUE(Utilities::TryGetValue(map, "i", d));  // any number as a double
    EXPECT_EQ(d, -5.0);
    bool b = false;
    EXPECT_TRUE(Utilities::TryGetValue(map, "b", b));
    EXPECT_TRUE(b);
    engine::Json o;
    EXPECT_TRUE(Utilities::TryGetValue(map, "o", o));
    EXPECT_EQ(o["k"], 1);

    // Another kind is an error naming the key; keys match exactly.
    EXPECT_THROW(Utilities::TryGetValue(map, "i", s), engine::FormatError);
    EXPECT_THROW(Utilities::TryGetValue(map, "d", i), engine::FormatError);
    EXPECT_THROW(Utilities::TryGetValue(map, "s", b), engine::FormatError);
    // A plain string cannot hold null, so this throws where the optional text above accepted the
    // same entry.
    EXPECT_THROW(Utilities::TryGetValue(map, "n", s), engine::FormatError);
    // The number is 2^64 - 1, above the int64_t maximum of 2^63 - 1; it must throw and not wrap
    // round to -1.
    EXPECT_THROW(Utilities::TryGetValue(Map(R"({"u":18446744073709551615})"), "u", i), engine::FormatError);
    EXPECT_FALSE(Utilities::TryGetValue(map, "S", s));
    EXPECT_FALSE(Utilities::TryGetValue(Map("[1]"), "s", s));
}

TEST(PlinthUtilitiesTest, MissingValuesWarnWhenAsked) {
    engine::log::Capture capture;
    const engine::Json map = Map(R"({"orlan_user":"o","mobile_password":"secret9"})");
    // With the last argument false a miss is silent; with true it still returns the default, 0 for
    // a number, but logs a warning.
    EXPECT_EQ(Utilities::GetValueOrDefault<Text>(map, "nothing", false), std::nullopt);
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(Utilities::GetValueOrDefault<int64_t>(map, "nothing", true), 0);

    // The reply lacks `mobile_user`. That is no error: the field stays null, a warning is logged
    // and the other fields are still filled.
    auto credentials = Utilities::ParseAccessAuthenticationFromResult(map);
    EXPECT_EQ(credentials->OrlanAccount(), "o");
    EXPECT_EQ(credentials->MobileUsername(), std::nullopt);
    EXPECT_EQ(credentials->MobilePassword(), "secret9");
    std::vector<std::string> lines;
    for (const auto& line : capture.Lines()) {
        EXPECT_EQ(line.type, engine::log::Type::Warning);
        lines.push_back(line.message);
    }
    // The capture spans both steps, so the warnings appear in call order. They name the missing
    // key and show no values from the reply, such as the password.
    EXPECT_EQ(lines, (std::vector<std::string>{"Did not find expected value 'nothing' in dictionary",
                                               "Did not find expected value 'mobile_user' in dictionary"}));
}

TEST(PlinthUtilitiesTest, LogTexts) {
    // Null and empty stay distinguishable in the log: "null" against an empty text.
    EXPECT_EQ(Utilities::ToStringNullOk(Text{}), "null");
    EXPECT_EQ(Utilities::ToStringNullOk(Text{""}), "");
    EXPECT_EQ(Utilities::ToStringNullOk(engine::Json(nullptr)), "null");
    // A JSON string is written without its quotes, while objects and arrays are written as JSON.
    EXPECT_EQ(Utilities::ToStringNullOk(engine::Json("t")), "t");
    EXPECT_EQ(Utilities::ToStringNullOk(Map(R"({"a":[1,2]})")), R"({"a":[1,2]})");
    EXPECT_EQ(Utilities::FormatToString("base", "Cls", {{"a", "1"}, {"b", std::nullopt}}),
              "base\nCls:\n\ta: 1\n\tb: null");
    // A null base leaves the first line empty, but the line break after it remains.
    EXPECT_EQ(Utilities::FormatToString(std::nullopt, "Cls", {}), "\nCls:");
    EXPECT_EQ(Utilities::MaskedJson(nullptr), "null");
    const engine::Json map = Map(R"({"mobile_password":"p1","x":"角色","orlan_password":null})");
    // Password entries are masked even when null, so the log does not tell whether one was set.
    // Other entries keep their order, and characters outside ASCII are not escaped.
    EXPECT_EQ(Utilities::MaskedJson(&map),
              R"({"mobile_password":"******","x":"角色","orlan_password":"******"})");
    // Entries come out in insertion order, b before a, not sorted by key.
    EXPECT_EQ(Utilities::ToJson(TextMap{{"b", "2"}, {"a", std::nullopt}}), R"({"b":"2","a":null})");
    // Valid JSON that is not an object gives no map.
    EXPECT_EQ(Utilities::FromJson("[1]"), std::nullopt);
    EXPECT_EQ(Utilities::FromJson(R"({"a":1})")->at("a"), 1);
}

TEST(PlinthUtilitiesTest, RemovesNullAndEmptyEntriesOnly) {
    // One entry of each kind: only the empty text and null go. Zero, false, an empty array and a
    // single space count as values and must stay.
    engine::Json map = Map(R"({"a":"","b":null,"c":"x","d":0,"e":false,"f":[],"g":" "})");
    Utilities::RemoveIfNullorEmpty(map);
    EXPECT_EQ(Utilities::ToJson(map), R"({"c":"x","d":0,"e":false,"f":[],"g":" "})");
    TextMap texts{{"a", ""}, {"b", std::nullopt}, {"c", "x"}, {"d", " "}};
    Utilities::RemoveIfNullOrEmpty(texts);
    EXPECT_EQ(texts, (TextMap{{"c", "x"}, {"d", " "}}));
}

TEST(PlinthUtilitiesTest, HexdigestIsLowerCaseMd5OfUtf8) {
    EXPECT_EQ(Utilities::Hexdigest(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Utilities::Hexdigest("123456"), "e10adc3949ba59abbe56e057f20f883e");
    EXPECT_EQ(Utilities::Hexdigest("abc123"), "e99a18c428cb38d5f260853678922e03");
    // The digest covers the UTF-8 bytes, here six for two characters, so text in another encoding
    // would give a different result.
    EXPECT_EQ(Utilities::Hexdigest("角色"), "464f3d4ea36eda2f87d65f7b2f4564cf");
}

TEST(PlinthUtilitiesTest, MasksForDisplay) {
    engine::log::Capture capture;
    // An address keeps its first character, one asterisk and the last three characters before the
    // "@": "abcdefg" becomes "a*efg". With fewer than five characters there it is returned
    // unchanged with a warning. Other accounts show at most their last four characters, filled up
    // with asterisks to ten: six and "5678", or seven and "abc". An empty account stays empty.
    const std::vector<std::pair<std::string, std::string>> accounts = {
        {"abcdefg@x.com", "a*efg@x.com"},
        {"abcde@x.com", "a*cde@x.com"},
        {"abcd@x.com", "abcd@x.com"},
        {"13812345678", "******5678"},
        {"0886912345678", "******5678"},
        {"abc", "*******abc"},
        {"", ""},
        {"\xE8\xA7\x92\xE8\x89\xB2\xE5\x90\x8D\xE7\xA7\xB0\xE5\xA5\xBD@x.cn",
         "\xE8\xA7\x92*\xE5\x90\x8D\xE7\xA7\xB0\xE5\xA5\xBD@x.cn"},  // 角色名称好: characters, not bytes
    };
    for (const auto& [account, masked] : accounts)
        EXPECT_EQ(Utilities::EncodeOrlanAccount(account), masked) << account;
    std::vector<std::string> warnings;
    for (const auto& line : capture.Lines())
        if (line.type == engine::log::Type::Warning) warnings.push_back(line.message);
    // Only the short address warns; the short text "abc" and the empty account do not.
    EXPECT_EQ(warnings, std::vector<std::string>{"abcd@x.com lenth is less then 5, do not hide."});

    EXPECT_EQ(Utilities::EncodeMobile("1234"), "******1234");
    // The part before the first "@" is "a.b.c.d.e", which gives "a*d.e"; the second "@" belongs to
    // the unmasked rest.
    EXPECT_EQ(Utilities::EncodeEmail("a.b.c.d.e@x@y.cn"), "a*d.e@x@y.cn");  // split at the first "@"
    // An 8-digit number is a phone number only in the overseas version; masked as one either way.
    EXPECT_EQ(Utilities::EncodeOrlanAccount("12345678"), "******5678");
}

TEST(PlinthUtilitiesTest, PasswordFormOfTheGameServer) {
    // The result is raw bytes, hence the hex conversion before comparing. It differs from
    // Hexdigest for the same password, so the two forms are not interchangeable.
    EXPECT_EQ(engine::text::HexLower(Utilities::EncodeOrlanPassword("123456")),
              "1ea0cd9394ab95baeb650e752ff088e3");
    EXPECT_EQ(engine::text::HexLower(Utilities::EncodeOrlanPassword("abc123")),
              "9ea9814c82bc835d2f0658638729e230");
}

TEST(PlinthUtilitiesTest, RandomTextsDrawFromTheirInput) {
    // Caught by hand to check the exact message. Empty input is refused, as there is nothing to
    // draw from, whereas a length of 0 below is valid and gives an empty text.
    try {
        Utilities::GetRandomStringByInput("", 16);
        ADD_FAILURE() << "no error";
    } catch (const engine::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Para:input can't be null or empty.");
    }
    EXPECT_EQ(Utilities::GetRandomStringByInput("ab", 0), "");
    const std::string symbols = "abcdef1234567890";
    const std::string guest = Utilities::GetRandomStringByInput(symbols, 16);
    ASSERT_EQ(guest.size(), 16u);
    EXPECT_EQ(guest.find_first_not_of(symbols), std::string::npos) << guest;
    EXPECT_NE(guest, Utilities::GetRandomStringByInput(symbols, 16));  // 2^-64 to fail

    // Each character about equally often; characters outside ASCII stay whole.
    const std::string many = Utilities::GetRandomStringByInput("abc", 3000);
    for (char c : {'a', 'b', 'c'}) {
        const auto n = std::count(many.begin(), many.end(), c);
        // Each letter is expected 1000 times in 3000 draws with a standard deviation of about 26,
        // so these limits lie more than seven deviations away and a fair draw practically never
        // fails.
        EXPECT_GT(n, 800) << c;
        EXPECT_LT(n, 1200) << c;
    }
    // The input mixes a character of one UTF-16 unit with one that needs two. Drawing by byte or
    // by unit would split them.
    const std::u16string cjk =
        engine::text::Utf8ToUtf16(Utilities::GetRandomStringByInput("\xE8\xA7\x92\xF0\x9F\x98\x80", 50));
    std::set<std::u16string> seen;
    for (size_t i = 0; i < cjk.size();) {
        // 0xD83D is the first half of the emoji's surrogate pair, so two units are taken together.
        // A stray half would enter the set as an extra element and fail the comparison.
        const size_t n = cjk[i] == 0xD83D ? 2 : 1;
        seen.insert(cjk.substr(i, n));
        i += n;
    }
    // Both characters must turn up as well; 50 draws miss one of them with a chance of about
    // 2^-49.
    EXPECT_EQ(seen, (std::set<std::u16string>{u"\u89d2", u"\U0001F600"}));
}

TEST(PlinthUtilitiesTest, WebmailPageByDomain) {
    using VAvivozozo::Secrets;
    // The pages come from a setting that holds a JSON object from domain to page. Its keys are in
    // lower case, because the domain of the address is lower-cased before the look-up.
    Secrets::Set(Utilities::kWebmailPagesSetting,
                 R"({"x.com":"https://mail.x.invalid/","\u00e9.cn":"https://e/"})");
    EXPECT_EQ(Utilities::GetMailLoginUrl("A@X.COM"), "https://mail.x.invalid/");
    EXPECT_EQ(Utilities::GetMailLoginUrl("a@\xC3\x89.CN"), "https://e/");  // É lower-cased
    // No page for an unknown domain, a second "@", no "@", an empty text or an empty domain.
    // Unlike EncodeEmail, the look-up does not accept an address with two "@", although x.com is
    // listed.
    for (const char* none : {"a@y.com", "a@b@x.com", "x.com", "", "a@"})
        EXPECT_EQ(Utilities::GetMailLoginUrl(none), std::nullopt) << none;
    engine::log::Capture capture;
    // The changed setting takes effect at the next look-up. A value that is not an object gives no
    // page and exactly one log line, not an exception.
    Secrets::Set(Utilities::kWebmailPagesSetting, "[1]");
    EXPECT_EQ(Utilities::GetMailLoginUrl("a@x.com"), std::nullopt);
    EXPECT_EQ(capture.Lines().size(), 1u);
    // The setting outlives this test, so an empty table is left for the tests that follow.
    Secrets::Set(Utilities::kWebmailPagesSetting, "{}");
}

}  // namespace
