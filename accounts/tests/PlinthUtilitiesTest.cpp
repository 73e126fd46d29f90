// The account system's shared operations: typed look-ups in reply maps, credentials from a reply, log texts,
// the removal of empty entries and the MD5 text of a password.
#include "accounts/plinth/Utilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/plinth/AccessAuthentication.h"
#include "engine/Log.h"

namespace {

using KVPublic::OlSdk::Plinth::TextMap;
using KVPublic::OlSdk::Plinth::Utilities;
using Text = std::optional<std::string>;

engine::Json Map(const char* text) {
    return engine::json::Parse(text);
}

TEST(PlinthUtilitiesTest, TryGetValueByKind) {
    const engine::Json map = Map(R"({"s":"x","n":null,"i":-5,"d":0.5,"b":true,"o":{"k":1}})");
    std::string s;
    EXPECT_TRUE(Utilities::TryGetValue(map, "s", s));
    EXPECT_EQ(s, "x");
    Text t = "old";
    EXPECT_TRUE(Utilities::TryGetValue(map, "n", t));  // null stays null
    EXPECT_EQ(t, std::nullopt);
    EXPECT_FALSE(Utilities::TryGetValue(map, "absent", s));
    EXPECT_EQ(s, "");
    int64_t i = 0;
    EXPECT_TRUE(Utilities::TryGetValue(map, "i", i));
    EXPECT_EQ(i, -5);
    double d = 0;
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
    EXPECT_THROW(Utilities::TryGetValue(map, "n", s), engine::FormatError);
    EXPECT_THROW(Utilities::TryGetValue(Map(R"({"u":18446744073709551615})"), "u", i), engine::FormatError);
    EXPECT_FALSE(Utilities::TryGetValue(map, "S", s));
    EXPECT_FALSE(Utilities::TryGetValue(Map("[1]"), "s", s));
}

TEST(PlinthUtilitiesTest, MissingValuesWarnWhenAsked) {
    engine::log::Capture capture;
    const engine::Json map = Map(R"({"orlan_user":"o","mobile_password":"secret9"})");
    EXPECT_EQ(Utilities::GetValueOrDefault<Text>(map, "nothing", false), std::nullopt);
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(Utilities::GetValueOrDefault<int64_t>(map, "nothing", true), 0);

    auto credentials = Utilities::ParseAccessAuthenticationFromResult(map);
    EXPECT_EQ(credentials->OrlanAccount(), "o");
    EXPECT_EQ(credentials->MobileUsername(), std::nullopt);
    EXPECT_EQ(credentials->MobilePassword(), "secret9");
    std::vector<std::string> lines;
    for (const auto& line : capture.Lines()) {
        EXPECT_EQ(line.type, engine::log::Type::Warning);
        lines.push_back(line.message);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Did not find expected value 'nothing' in dictionary",
                                               "Did not find expected value 'mobile_user' in dictionary"}));
}

TEST(PlinthUtilitiesTest, LogTexts) {
    EXPECT_EQ(Utilities::ToStringNullOk(Text{}), "null");
    EXPECT_EQ(Utilities::ToStringNullOk(Text{""}), "");
    EXPECT_EQ(Utilities::ToStringNullOk(engine::Json(nullptr)), "null");
    EXPECT_EQ(Utilities::ToStringNullOk(engine::Json("t")), "t");
    EXPECT_EQ(Utilities::ToStringNullOk(Map(R"({"a":[1,2]})")), R"({"a":[1,2]})");
    EXPECT_EQ(Utilities::FormatToString("base", "Cls", {{"a", "1"}, {"b", std::nullopt}}),
              "base\nCls:\n\ta: 1\n\tb: null");
    EXPECT_EQ(Utilities::FormatToString(std::nullopt, "Cls", {}), "\nCls:");
    EXPECT_EQ(Utilities::MaskedJson(nullptr), "null");
    const engine::Json map = Map(R"({"mobile_password":"p1","x":"角色","orlan_password":null})");
    EXPECT_EQ(Utilities::MaskedJson(&map), R"({"mobile_password":"******","x":"角色","orlan_password":"******"})");
    EXPECT_EQ(Utilities::ToJson(TextMap{{"b", "2"}, {"a", std::nullopt}}), R"({"b":"2","a":null})");
    EXPECT_EQ(Utilities::FromJson("[1]"), std::nullopt);
    EXPECT_EQ(Utilities::FromJson(R"({"a":1})")->at("a"), 1);
}

TEST(PlinthUtilitiesTest, RemovesNullAndEmptyEntriesOnly) {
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
    EXPECT_EQ(Utilities::Hexdigest("角色"), "464f3d4ea36eda2f87d65f7b2f4564cf");
}

}  // namespace
