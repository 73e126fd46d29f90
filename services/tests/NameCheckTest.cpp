// The name check: the rules of NormaNameCheck in their order, the word lists with white phrases and "&"
// entries (matched by parts, never as regular expressions), the allowed-character files, and the checker's
// rebuild when the registry's words change.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "lua/Lua.h"
#include "lua/ScriptReader.h"
#include "services/lua/ServicesLua.h"
#include "services/tests/WordFiles.h"
#include "services/wordfilter/CheckComon.h"
#include "services/wordfilter/NameCheck.h"
#include "services/wordfilter/NameCheckInfo.h"
#include "services/wordfilter/SpecialCode.h"

namespace {

using namespace KVPublic::WordsCheck;
using testwords::S;
using testwords::U;

class NameChecks : public testwords::WordFilesTest {
protected:
    void SetUp() override {
        WordFilesTest::SetUp();
        NameCheckInfo::GetInstance().Init();  // no character files unless a test sets them
    }
    void TearDown() override {
        files.clear();
        NameCheckInfo::GetInstance().Init();
        WordFilesTest::TearDown();
    }

    NAME_ERROR Check(std::string_view name) const { return checker->NormaNameCheck(U(name)); }
    void Make(const std::string& protect = "") {
        checker = std::make_unique<NameCheck>();
        checker->Init(protect);
    }

    std::unique_ptr<NameCheck> checker = std::make_unique<NameCheck>();
};

TEST_F(NameChecks, TheFirstFailingRuleGivesTheResult) {
    struct Case {
        const char* name;
        NAME_ERROR expected;
    };
    const Case cases[] = {
        {"", NAME_ERROR::LENGTH_INVALID},
        {"a", NAME_ERROR::LENGTH_INVALID},
        {"abcdefgh", NAME_ERROR::LENGTH_INVALID},
        {"ab", NAME_ERROR::NONE},
        {"abcdefg", NAME_ERROR::NONE},
        {"abcdef\xF0\x9F\x98\x80", NAME_ERROR::LENGTH_INVALID},  // 7 characters, 8 units
        {"12345", NAME_ERROR::NEED_EN_OR_CN_CODE},
        {"  ", NAME_ERROR::NEED_EN_OR_CN_CODE},
        {"a1234", NAME_ERROR::NONE},
        {"ab89", NAME_ERROR::HANVE_INVLALID_CODE},     // a forbidden number
        {"ab890", NAME_ERROR::NONE},                   // a digit follows it: another number
        {"ab 8 9x", NAME_ERROR::HANVE_INVLALID_CODE},  // spaces inside a run are passed over
        {"yolo", NAME_ERROR::NONE},                    // three look-alikes with a "y"
        {"yololo", NAME_ERROR::HANVE_INVLALID_CODE},   // five
        {"q1234", NAME_ERROR::HANVE_INVLALID_CODE},
        {"\xEF\xBC\xA1"
         "b",
         NAME_ERROR::NONE},  // full-width A: a letter once normalised, an accepted character
        {"\xE2\x80\xBB"
         "ab",
         NAME_ERROR::HANVE_INVLALID_CODE},          // "※" not allowed comes before its place
        {"国王", NAME_ERROR::HANVE_INVLALID_CODE},  // no character files
        {"a_b-c", NAME_ERROR::NONE},
        {"a.b", NAME_ERROR::HANVE_INVLALID_CODE},
    };
    checker->Init("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check(c.name), c.expected);
    }
    EXPECT_TRUE(checker->IsNameValid(u"")) << "the content rules alone allow the empty text";
}

TEST_F(NameChecks, TheCharacterFilesAllowMoreAndABadZoneLineIsSkipped) {
    std::vector<std::string> errors;
    auto token = engine::log::Subscribe([&](const std::string& m, const std::string&, engine::log::Type t) {
        if (t == engine::log::Type::Error) errors.push_back(m);
    });
    NameCheckInfo::GetInstance().Init();
    EXPECT_EQ(errors, (std::vector<std::string>{" load whitelist failed", " load unicodezone failed"}));
    errors.clear();
    File("whitelist.txt", "version \xE2\x80\xBB\n\xE2\x80\xBB& \n");
    File("unicodezone.txt", "v\n4e00,9fa5,\nzz,1,\n0x3040,0X309F,x\n10000,10001,\n4e00,4e01\n30a1,30a0,\n");
    NameCheckInfo& info = NameCheckInfo::GetInstance();
    info.Init();
    engine::log::Unsubscribe(token);
    EXPECT_EQ(info.ListWhite(), (std::vector<char16_t>{u'※', u'&', u' '})) << "line 1 is skipped";
    EXPECT_EQ(info.ListUnicodeRange(),
              (std::vector<RangeU16>{{0x4E00, 0x9FA5}, {0x3040, 0x309F}, {0x30A1, 0x30A0}}));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("line 3"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("line 5"), std::string::npos) << errors[1];
    EXPECT_FALSE(info.IsValidCode(u'\u30A0')) << "a reversed range allows nothing";

    checker->Init("");
    EXPECT_EQ(Check("国王"), NAME_ERROR::NONE);
    EXPECT_EQ(Check("\xE2\x80\xBB"
                    "ab"),
              NAME_ERROR::INVALID_BEIGIN);
    EXPECT_EQ(Check("\xE3\x81\x82"
                    "a"),
              NAME_ERROR::NONE);  // あ in a zone after the bad line
    EXPECT_EQ(Check("a b"), NAME_ERROR::NONE) << "a space of the whitelist is allowed";
}

TEST_F(NameChecks, WordEntriesMatchAsTextAndWhitePhrasesProtectOnlyInsideThemselves) {
    File("whitelist.txt", "v\n&()[].*\n");
    File("name_public_cn.txt", "1\nbad\na&b\nc&\n(&)\n&&&\nx.&y\nk\n");
    File("protect.txt", "badge\n");
    Make("protect.txt");
    NameCheckInfo::GetInstance().Init();
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"mybadge", true},                    // the word stands only inside a white phrase
        {"badbadge", false},                  // and once outside it
        {"BAD", false},                       // normalised before the list test
        {"axxb", false},                      // "a&b": an a, later a b
        {"ba", true},        {"cx", true},    // "c&" is too short to be a pattern: only the text "c&" counts
        {"xc&", false},      {"qz", true},    // "(&)" is a "(" and a later ")"; it must not match every text
        {"q(z)", false},     {"zz", true},    // "&&&" is left out as a pattern
        {"xzy", true},                        // "x.&y": the dot is a dot
        {"x.zy", false},     {"abk", false},  // a one-unit entry at the end
        {"kab", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checker->IsNameValid(U(c.name)), c.valid);
    }
    EXPECT_EQ(Check("axxb"), NAME_ERROR::HANVE_INVLALID_CODE);
}

TEST_F(NameChecks, AmpPatternsFindTheirPartsInOrderOnOneLine) {
    struct Case {
        const char* entry;
        const char* text;
        bool match;
    };
    const Case cases[] = {
        {"a&b", "a x b", true}, {"a&b", "ab", true},           {"a&b", "b a", false},
        {"a&b", "a\nb", false}, {"a&b", "a\nab", true},        {"a&&b", "ab", true},
        {"&a&", "xax", true},   {"ab&cd&ef", "abcdxef", true}, {"ab&cd&ef", "abcef", false},
        {"aa&a", "aaa", true},  {"aa&a", "aa", false},         {"&&&", "anything", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " in " + c.text);
        EXPECT_EQ(CheckComon::RegMatch(U(c.text), U(c.entry)), c.match);
    }
}

TEST_F(NameChecks, ExtraWhiteAndAuditListsAndTheRebuildOnRegistryChanges) {
    File("name_public_cn.txt", "1\nfoo\nbar\n");
    File("sh.txt", "1\naudit\n");
    File("plus.txt", "plus\nfoo\n");
    File("white.txt", "bar\n");
    Config::NameShiedPlusName = "plus.txt";
    Config::NameShiedWhiteName = "white.txt";
    Make();
    EXPECT_EQ(checker->ListNameShield(), (std::vector<std::u16string>{u"foo", u"plus"}));
    EXPECT_EQ(checker->ListNameShieldWhite(), (std::vector<std::u16string>{u"bar"}));
    EXPECT_FALSE(checker->IsNameValid(u"xplus"));
    EXPECT_TRUE(checker->IsNameValid(u"xbar"));

    ShieldInfo::GetInstance().AddTmp(static_cast<int32_t>(ShieldType::NAME), u"temp");
    EXPECT_FALSE(checker->IsNameValid(u"temp1")) << "rebuilt by the registry's refresh";
    checker.reset();  // a destroyed checker is no longer refreshed
    ShieldInfo::GetInstance().AddTmp(static_cast<int32_t>(ShieldType::NAME), u"more");

    Config::IsAudit = true;
    Make();
    EXPECT_FALSE(checker->IsNameValid(u"audit"));
    EXPECT_TRUE(checker->IsNameValid(u"temp"));
}

TEST_F(NameChecks, LengthBoundsAreTakenAsGiven) {
    checker->Init("");
    checker->SetNameLengthRange(1, 10);
    EXPECT_EQ(Check("a"), NAME_ERROR::NONE);
    EXPECT_EQ(Check("abcdefghij"), NAME_ERROR::NONE);
    checker->SetNameLengthRange(5, 3);
    EXPECT_EQ(Check("abcd"), NAME_ERROR::LENGTH_INVALID);
}

// What the scripts see: UTF-8 names counted in UTF-16 units, the results as NAME_ERROR numbers; a checker
// the script drops is no longer refreshed.
TEST_F(NameChecks, ScriptsCheckNamesAndReadTheResultsByName) {
    File("name_public_cn.txt", "1\n坏\n");
    File("unicodezone.txt", "v\n4e00,9fa5,\n");
    NameCheckInfo::GetInstance().Init();
    {
        lua::ScriptReader reader;
        lua::State state(reader);
        BindServices(state);
        state.DoString(R"(
            local W = KVPublic.WordsCheck
            function Run()
                local c = W.NameCheck.New()
                c:Init(nil)
                local r = {}
                r[#r + 1] = c:NormaNameCheck("国王")
                r[#r + 1] = c:NormaNameCheck("坏人")
                r[#r + 1] = c:NormaNameCheck("abcdef\240\159\152\128")
                r[#r + 1] = tostring(c:IsNameValid("ab89"))
                c:SetNameLengthRange(1, 1)
                r[#r + 1] = c:NormaNameCheck("a")
                c:Refresh()
                r[#r + 1] = W.NAME_ERROR.HANVE_INVLALID_CODE
                return table.concat(r, ",")
            end
        )");
        EXPECT_EQ(state.GetFunction("Run").Invoke<std::string>(), "0,3,1,false,0,3");
    }
    ShieldInfo::GetInstance().AddTmp(static_cast<int32_t>(ShieldType::ALL), u"after");
}

TEST(NameRules, ForbiddenNumbersAndLookAlikeRuns) {
    struct Num {
        const char* text;
        const char* number;
    };
    const Num numbers[] = {{"8964", "8964"}, {"1989", "1989"},  {"64", "64"}, {"890", ""}, {"6400", ""},
                           {"8 9x", "89"},   {"5173a", "5173"}, {"51", ""},   {"89 0", ""}};
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.text);
        EXPECT_EQ(S(CheckComon::GetShieldNum(U(n.text), SpecialCode::ListBadNum())), n.number);
    }
    struct Run {
        const char* text;
        int count;
    };
    const Run runs[] = {{"", 0},         {"abc", 0},         {"1a2", 2},      {"1xxxxx2", 2},
                        {"1xxxxxx2", 1}, {"12xxxxxx345", 3}, {"一二三oOl", 6}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(SpecialCode::GetSerialNumCodeNum(U(r.text)), r.count);
    }
    // A protected range over the number, or inside its span, keeps it.
    const std::vector<RangeU16> protect = {{2, 2}};
    EXPECT_TRUE(CheckComon::IsHaveSpecialNum(u"x 89", {}));
    EXPECT_FALSE(CheckComon::IsHaveSpecialNum(u"x 89", protect));
    EXPECT_FALSE(CheckComon::IsHaveSpecialNum(u"x8 9", protect));
    EXPECT_TRUE(CheckComon::IsHaveSpecialNum(u"1x89", std::vector<RangeU16>{{0, 0}}));
}

}  // namespace
