// The word filter's data side: reading word-list files, the registry's lists with their temporary words,
// updates and refresh callbacks, the first-unit index, and the normalisation with its character tables.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "services/tests/WordFiles.h"
#include "services/wordfilter/CheckComon.h"
#include "services/wordfilter/Dict.h"
#include "services/wordfilter/DictStringList.h"
#include "services/wordfilter/WordsConvert.h"

namespace {

using namespace KVPublic::WordsCheck;
using testwords::S;
using testwords::U;

// Turns a word list into UTF-8 strings, so that the tests can compare it with ordinary narrow
// literals; order and duplicates are kept, as both are part of what is tested.
std::vector<std::string> Utf8(const std::vector<std::u16string>& list) {
    std::vector<std::string> out;
    for (const auto& e : list)
        out.push_back(S(e));
    return out;
}

class WordLists : public testwords::WordFilesTest {};

// Each row gives the file's bytes and the version passed in, and expects the entries and the
// version handed back. In the first row "1.0.3" is taken out as the version and "abc" and "de"
// stay; with "-1" passed in, the same bytes give three entries, because then no line is taken as
// the version.
TEST_F(WordLists, FileLinesBecomeAVersionAndEntries) {
    struct Case {
        const char* what;
        const char* bytes;  // nullptr: no file
        const char* versionIn;
        std::vector<std::string> entries;
        const char* versionOut;
    };
    const Case cases[] = {
        {"version line, blank line skipped", "1.0.3\nabc\n\nde", "", {"abc", "de"}, "1.0.3"},
        {"-1: line 1 is an entry", "1.0.3\nabc\n\nde", "-1", {"1.0.3", "abc", "de"}, "-1"},
        {"byte-order mark, CR LF, U+FEFF inside and alone, final LF",
         "\xEF\xBB\xBFv2\r\na\xEF\xBB\xBF"
         "b\r\n\xEF\xBB\xBF\r\nc d\r\n",
         "",
         {"ab", "c d"},
         "v2"},
        {"no trimming, no case folding, a line of spaces is an entry",
         "v\n Ab \n  \n",
         "",
         {" Ab ", "  "},
         "v"},
        {"ill-formed UTF-8 reads as U+FFFD",
         "v\na\xFF"
         "b\n",
         "",
         {"a\xEF\xBF\xBD"
          "b"},
         "v"},
        {"missing file: nothing, version unchanged", nullptr, "old", {}, "old"},
        {"empty file: nothing, version unchanged", "", "old", {}, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The map lives through the whole loop, so without this the row with no file would still
        // find the bytes of the row before.
        files.clear();
        if (c.bytes) File("list.txt", c.bytes);
        // An entry left from before must be gone after the call, even when there is no file to
        // read.
        std::vector<std::u16string> list = {u"stale"};
        std::u16string version = U(c.versionIn);
        CheckComon::GetStringListFromFile("list.txt", list, version);
        EXPECT_EQ(Utf8(list), c.entries);
        EXPECT_EQ(S(version), c.versionOut);
    }
}

TEST_F(WordLists, ABlankOnlyEntryIsKeptAndWarnedAboutOncePerLoad) {
    std::vector<std::string> warnings;
    auto token = engine::log::Subscribe([&](const std::string& m, const std::string&, engine::log::Type t) {
        if (t == engine::log::Type::Warning) warnings.push_back(m);
    });
    File("name_public_cn.txt", "1\nbad\n \n");
    EXPECT_EQ(Utf8(ShieldInfo::GetInstance().NameShield().StringList()),
              (std::vector<std::string>{"bad", " "}));
    // A second request must be answered from the loaded list; reading the file again would add a
    // second warning.
    ShieldInfo::GetInstance().NameShield().StringList();
    // Done before the ASSERT, which leaves the test at once when it fails: the subscriber writes
    // to a local vector and must not outlive it.
    engine::log::Unsubscribe(token);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("ban/name_public_cn.txt: line 3"), std::string::npos) << warnings[0];
}

// Types 1 to 6 follow the order of the expected array; 5 and 6 both come from "sh.txt".
TEST_F(WordLists, EachTypeReadsItsFileOnceAndTheAuditFileIntoTwoLists) {
    File("chathy_public_cn.txt", "1\npublic");
    File("chatzb_public_cn.txt", "2\nlang");
    File("black_public_cn.txt", "3\nsentence");
    File("name_public_cn.txt", "4\nname");
    File("sh.txt", "5\naudit");
    ShieldInfo& info = ShieldInfo::GetInstance();
    const std::vector<std::string> expected[] = {{"public"}, {"lang"},  {"sentence"},
                                                 {"name"},   {"audit"}, {"audit"}};
    for (int t = 1; t <= 6; ++t) {
        SCOPED_TRACE(t);
        ASSERT_NE(info.GetByType(t), nullptr);
        EXPECT_EQ(Utf8(info.GetByType(t)->StringList()), expected[t - 1]);
        // Type 6 shares the file of type 5, so its version is 5 as well.
        EXPECT_EQ(S(info.GetVersion(t)), std::to_string(t < 6 ? t : 5));
    }
    // A type without a list gives null here and an empty version below, so a caller has to test
    // the pointer.
    EXPECT_EQ(info.GetByType(0), nullptr);
    EXPECT_EQ(info.GetByType(99), nullptr);
    EXPECT_EQ(info.GetVersion(7), u"");
    // Loaded once: a changed file is not read again.
    File("name_public_cn.txt", "9\nother");
    EXPECT_EQ(Utf8(info.NameShield().StringList()), (std::vector<std::string>{"name"}));
    // The two audit lists are independent.
    info.AddTmp(static_cast<int32_t>(ShieldType::NAME_AUDIT), u"x");
    EXPECT_EQ(Utf8(info.ShNameShield().StringList()), (std::vector<std::string>{"audit", "x"}));
    EXPECT_EQ(Utf8(info.ShPublicShield().StringList()), (std::vector<std::string>{"audit"}));
}

// Follows the count of callback runs: two calls of AddTmp make 2, an unknown type and an empty
// word bring it to 4, three words to 7, RemoveTmp and ClearTmp to 9. After RemoveRefresh it stands
// still.
TEST_F(WordLists, TemporaryWordsGoToTheChosenListsAndRunTheCallbacksEveryTime) {
    File("name_public_cn.txt", "1\nw\nfile");
    ShieldInfo& info = ShieldInfo::GetInstance();
    int runs = 0;
    int key = 0;
    info.AddRefresh(&key, [&] { ++runs; });
    // If this replaced the first callback the count below would be 200, and if both were kept it
    // would be 202.
    info.AddRefresh(&key, [&] { runs += 100; });  // the same key is not registered twice
    const int32_t all = static_cast<int32_t>(ShieldType::ALL);

    info.AddTmp(all, u"w");
    info.AddTmp(all, u"w");
    EXPECT_EQ(runs, 2);
    for (WordsList* list : info.AllWordsList()) {
        SCOPED_TRACE(list->Name());
        const auto& words = list->StringList();
        // Adding the word twice stores it once as a temporary word, so a list whose file is
        // missing holds one; the name list has a second one from its file.
        EXPECT_EQ(std::count(words.begin(), words.end(), u"w"), list->Name() == "name_public_cn.txt" ? 2 : 1)
            << "a file entry and a temporary word of the same text are both kept";
    }
    info.AddTmp(7, u"z");  // no list, callbacks still run
    // The empty word runs the callbacks but is not stored, as the later content of the name list
    // shows.
    info.AddTmp(all, u"");
    EXPECT_EQ(runs, 4);
    const std::vector<std::u16string> words = {u"a", u"b", u"a"};
    info.AddTmp(static_cast<int32_t>(ShieldType::NAME), words);
    EXPECT_EQ(runs, 7) << "once per word";
    EXPECT_EQ(Utf8(info.NameShield().StringList()), (std::vector<std::string>{"w", "file", "w", "a", "b"}));
    // Takes away the temporary word alone: the file's own "w" at the front stays.
    info.RemoveTmp(static_cast<int32_t>(ShieldType::NAME), u"w");
    EXPECT_EQ(Utf8(info.NameShield().StringList()), (std::vector<std::string>{"w", "file", "a", "b"}));
    info.ClearTmp(all);
    EXPECT_EQ(Utf8(info.NameShield().StringList()), (std::vector<std::string>{"w", "file"}));
    EXPECT_EQ(runs, 9);
    // The callback counts in a local variable, so it leaves the registry before the test ends.
    info.RemoveRefresh(&key);
    info.ClearTmp(all);
    EXPECT_EQ(runs, 9);
}

// Registration goes a, b, c, so the first run goes c, b; b then removes a, which was still to
// come, and itself. The second run finds c alone, which gives "cbc".
TEST_F(WordLists, CallbacksRunLastFirstAndAGoneOneIsNeverCalled) {
    ShieldInfo& info = ShieldInfo::GetInstance();
    std::string order;
    int a = 0, b = 0, c = 0;
    info.AddRefresh(&a, [&] { order += "a"; });
    info.AddRefresh(&b, [&] {
        order += "b";
        info.RemoveRefresh(&a);  // a checker destroyed by another's refresh
        info.RemoveRefresh(&b);
    });
    info.AddRefresh(&c, [&] { order += "c"; });
    info.OnTmpShieldChanged();
    info.OnTmpShieldChanged();
    info.RemoveRefresh(&c);
    EXPECT_EQ(order, "cbc");
}

TEST_F(WordLists, AnUpdateReplacesTheFileEntriesOnlyForANewVersionAndANonEmptyList) {
    File("name_public_cn.txt", "1.0\nold");
    ShieldInfo& info = ShieldInfo::GetInstance();
    const int32_t name = static_cast<int32_t>(ShieldType::NAME);
    int runs = 0;
    int key = 0;
    info.AddRefresh(&key, [&] { ++runs; });
    const std::vector<std::u16string> fresh = {u"new1", u"new2"};
    info.UpdateFileInfo(name, fresh, u"1.0");
    EXPECT_EQ(Utf8(info.NameShield().StringList()), (std::vector<std::string>{"old"}));
    // The empty update must not record its version either: the next call brings "2.0" again and
    // has to be accepted.
    info.UpdateFileInfo(name, {}, u"2.0");
    EXPECT_EQ(Utf8(info.NameShield().StringList()), (std::vector<std::string>{"old"}));
    info.UpdateFileInfo(name, fresh, u"2.0");
    EXPECT_EQ(Utf8(info.NameShield().StringList()), (std::vector<std::string>{"new1", "new2"}));
    EXPECT_EQ(S(info.GetVersion(name)), "1.0") << "the version read from the file";
    EXPECT_EQ(S(info.NameShield().CurrentVersion()), "2.0");
    EXPECT_EQ(runs, 3) << "also when the list ignored the update";
    // An unknown type runs no callback here, unlike AddTmp, which runs them even for a type
    // without a list.
    info.UpdateFileInfo(99, fresh, u"3.0");
    EXPECT_EQ(runs, 3);
    info.RemoveRefresh(&key);
}

// Of the entries with "a", "abcd" comes first, then the three-unit ones, then the two-unit ones,
// each group in list order; the second "ab" and the empty entry are dropped.
TEST(WordIndex, EntriesComeLongestFirstInListOrderAndOnce) {
    DictStringList index;
    const std::vector<std::u16string> list = {u"ab", u"abcd", u"abc", u"", u"abd", u"ab", u"b", u"ax", u"ba"};
    index.Init(list);
    auto listOf = [&](char16_t c) {
        auto list = index.GetStringList(c);
        return Utf8(std::vector<std::u16string>(list.begin(), list.end()));
    };
    EXPECT_EQ(listOf(u'a'), (std::vector<std::string>{"abcd", "abc", "abd", "ab", "ax"}));
    EXPECT_EQ(listOf(u'b'), (std::vector<std::string>{"ba", "b"}));
    EXPECT_TRUE(index.GetStringList(u'c').empty());
    // What the scan asks at a position: the entries of the first two units, then the one-unit entry.
    auto candidates = index.GetCandidates(u'a', u'b');
    ASSERT_EQ(candidates.longer.size(), 4u);
    EXPECT_EQ(*candidates.longer[0], u"abcd");
    EXPECT_EQ(*candidates.longer[3], u"ab");
    EXPECT_EQ(candidates.single, nullptr);
    EXPECT_TRUE(index.GetCandidates(u'a', u'z').Empty());
    // At the last unit of a text there is no second one; kNoUnit then asks for the one-unit entry.
    EXPECT_EQ(*index.GetCandidates(u'b', DictStringList::kNoUnit).single, u"b");
    index.Init(std::vector<std::u16string>{u"c"});
    EXPECT_TRUE(index.GetStringList(u'a').empty()) << "rebuilt, not added to";
}

// Checks case, width and simplified forms in one pass. One unit in, one unit out is what
// ChatCheck::ShieldWord depends on: it compares the masked and the normalised text by position and
// writes into the player's text at the same index.
TEST(WordsNormalisation, ShieldConvetMapsUnitForUnit) {
    struct Case {
        std::u16string in, out;
    };
    const Case cases[] = {
        {u"ＡＢ國！", u"ab国!"},
        {u"Ab 1", u"ab 1"},
        {u"@[`{", u"@[`{"},                                                // around A-Z
        {u"\uFF00\uFF21\uFF3A\uFF41\uFF5A\uFF5E\uFF5F", u" azaz~\uFF5F"},  // full-width edges
        {u"\u3000\u4DFF\u9FA6\uFEFF", u"\u3000\u4DFF\u9FA6\uFEFF"},  // ideographic space, outside tables
        {u"萬說\U0001F600", u"万说\U0001F600"},                      // a surrogate pair stays two units
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(S(c.in));
        std::u16string converted = WordsConvert::ShieldConvet(std::u16string_view(c.in));
        EXPECT_EQ(converted, c.out);
    }
}

TEST(WordsNormalisation, TheTablesHoldTheTellingRowsAndStayInTheirRanges) {
    EXPECT_EQ(Dict::Simplified(u'萬'), u'万');
    EXPECT_EQ(Dict::Traditional(u'万'), u'萬');
    EXPECT_EQ(Dict::Simplified(u'國'), u'国');
    EXPECT_EQ(Dict::Traditional(u'国'), u'國');
    EXPECT_EQ(Dict::Simplified(u'說'), u'说');
    EXPECT_EQ(Dict::GetFirstPinYin(u'国'), u'G');
    // The helpers with the swapped names give the other table, as callers know them.
    EXPECT_EQ(Dict::SimplifiedToTraditional(u'萬'), u'万');
    EXPECT_EQ(Dict::TraditionalToSimplified(u'万'), u'萬');
    // Units outside the tables must come back as they are from all three lookups.
    for (char16_t c : {u'a', u'\u3000', u'\u9FA6'}) {
        EXPECT_EQ(Dict::Simplified(c), c);
        EXPECT_EQ(Dict::Traditional(c), c);
        EXPECT_EQ(Dict::GetFirstPinYin(c), c);
    }
    // Goes through the whole range of the tables. ASSERT stops at the first bad row, where EXPECT
    // would go on and report every further one.
    for (uint32_t c = Dict::kFirst; c <= Dict::kLast; ++c) {
        auto u = static_cast<char16_t>(c);
        ASSERT_TRUE(Dict::InTables(Dict::Simplified(u))) << std::hex << c;
        ASSERT_TRUE(Dict::InTables(Dict::Traditional(u))) << std::hex << c;
        ASSERT_TRUE(Dict::GetFirstPinYin(u) >= u'A' && Dict::GetFirstPinYin(u) <= u'Z') << std::hex << c;
    }
}

TEST(WordsNormalisation, TheOtherConvertersKeepTheLength) {
    EXPECT_EQ(WordsConvert::ConvrtNum(u"⑶二零"), u"320");
    EXPECT_EQ(WordsConvert::ConvrtNum(u"⓪①⑨⒐❶➀➒㈠㊈壹玖x"), u"01991191919x");
    EXPECT_EQ(WordsConvert::ToSimplifiedChinese(u"國萬a"), u"国万a");
    EXPECT_EQ(WordsConvert::ToTraditionalChinese(u"国万a"), u"國萬a");
    // The units up to "~" move up by 0xFEE0, so U+0001 becomes U+FEE1; the space has its own
    // target, U+3000, and U+00E9 lies beyond that range and stays.
    EXPECT_EQ(WordsConvert::ToSBC(u" a~\u0001\u00E9"), u"\u3000ａ～\uFEE1\u00E9");
    // U+FF00 stays here, while ShieldConvet turns it into a space.
    EXPECT_EQ(WordsConvert::ToDBC(u"\u3000ａ～\uFF00\uFF5F"), u" a~\uFF00\uFF5F");
}

}  // namespace
