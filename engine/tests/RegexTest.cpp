/*
 * Pins down the regular expression and collation behaviour that callers rely on: Unicode classes,
 * line ends, UTF-16 positions, replacement syntax, errors and sorting. Most regex tests compile a
 * pattern, run it over UTF-8 text and compare the matches, whose positions count UTF-16 units and
 * not bytes. The collator tests compare texts directly and through sort keys, and the two ways
 * must agree. Non-ASCII text is written mostly as byte escapes, so it does not depend on the
 * source encoding.
 */
#include "engine/text/Regex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "engine/Errors.h"
#include "engine/text/Collator.h"

using namespace engine;
using namespace engine::text;

namespace {

// In the address pattern the dots are unescaped and match any character. "1921.68.0.1" still
// fails: its three real dots are not digits, so they use up all three wildcards, and "1921" is too
// long for \d{1,3}. The field "anywhere" is the result expected from IsMatch, which searches the
// text: "[1-9]\d+" finds "86" inside "0086".
TEST(Regex, PatternsTheSystemUses) {
    struct Case {
        const char* pattern;
        const char* text;
        bool anywhere;
    } cases[] = {
        {"^-?\\d+$", "-42", true},
        {"^-?\\d+$", "42\n", true},  // "$" also before a final line break
        {"^-?\\d+$", "4 2", false},
        {"^-?\\d+$", "\xEF\xBC\x91\xEF\xBC\x92", true},   // fullwidth digits are \d
        {"^[0-9]+$", "\xEF\xBC\x91\xEF\xBC\x92", false},  // ...but not [0-9]
        {"^\\d{1,3}.\\d{1,3}.\\d{1,3}.\\d{1,3}$", "192.168.0.1", true},
        {"^\\d{1,3}.\\d{1,3}.\\d{1,3}.\\d{1,3}$", "1921.68.0.1", false},
        {"[1-9]\\d+", "code 0086 here", true},
        {"[1-9]\\d+", "0 0 0", false},
        {"^[\\u4e00-\\u9fa5]+$", "\xE4\xB8\xAD\xE6\x96\x87", true},
        {"^[\\u4e00-\\u9fa5]+$",
         "\xE4\xB8\xAD"
         "a",
         false},
        {"^\\w+$", "\xC3\xA9t\xC3\xA9_1", true},
        {"^[a-zA-Z0-9]+$", "\xC3\xA9t\xC3\xA9", false},
        {"bad.*word", "a BAD word", false},  // case-sensitive by default
        {"abc$", "abc\n\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Regex(c.pattern).IsMatch(c.text), c.anywhere) << c.pattern << " / " << c.text;
    EXPECT_TRUE(Regex("bad.*word", RegexFlags::IgnoreCase).IsMatch("a BAD word"));
}

TEST(Regex, PositionsAndLengthsAreUtf16CodeUnits) {
    // "😀" is two UTF-16 units, "中" one.
    std::string text =
        "\xF0\x9F\x98\x80\xE4\xB8\xAD"
        "ab\xF0\x9F\x98\x80"
        "ab";
    // In UTF-16 units the text is: emoji 0-1, the Chinese character 2, a 3, b 4, emoji 5-6, a 7, b
    // 8. The last b has nothing after it, so its optional group exists but is not matched.
    auto all = Regex("b(\\S)?").FindAll(text);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].index, 4u);
    EXPECT_EQ(all[0].length, 3u);
    EXPECT_EQ(all[0].value, "b\xF0\x9F\x98\x80");
    ASSERT_EQ(all[0].groups.size(), 1u);
    EXPECT_TRUE(all[0].groups[0].matched);
    EXPECT_EQ(all[0].groups[0].index, 5u);
    EXPECT_EQ(all[0].groups[0].length, 2u);
    EXPECT_EQ(all[1].index, 8u);
    EXPECT_FALSE(all[1].groups[0].matched);

    // The start is a UTF-16 position too. The first "ab" begins at 3, before the start of 4, so
    // the one at 7 is found.
    auto found = Regex("ab").Find(text, 4);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->index, 7u);
    // The text is 9 units long; a start beyond its end gives no match and no error.
    EXPECT_FALSE(Regex("ab").Find(text, 10));
    EXPECT_FALSE(Regex("ab").Find(text, 11));
    EXPECT_EQ(Regex("x*").FindAll("ab").size(), 3u);  // empty matches move on
}

TEST(Regex, LazyDotAllAndReplace) {
    std::string text = "<b>one\ntwo</b><b>three</b>";
    // Without DotAll the dot stops at "\n", so the first pair of tags cannot match. With it, the
    // lazy quantifier keeps the two pairs apart; a greedy one would run to the last closing tag
    // and give a single match.
    auto plain = Regex("<b>(.*?)</b>").FindAll(text);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].groups[0].value, "three");
    auto dotAll = Regex("<b>(.*?)</b>", RegexFlags::DotAll).FindAll(text);
    ASSERT_EQ(dotAll.size(), 2u);
    EXPECT_EQ(dotAll[0].groups[0].value, "one\ntwo");

    // "$" before a final line break: any line break by default, only "\n" with UnixLines.
    struct EndCase {
        const char* text;
        bool plain, unixLines;
    };
    for (const EndCase& c : std::vector<EndCase>{{"123", true, true},
                                                 {"123\n", true, true},
                                                 {"123\r\n", true, false},
                                                 {"123\r", true, false},
                                                 {"123\xE2\x80\xA8", true, false},  // U+2028
                                                 {"123\n\n", false, false},
                                                 {"12\n3", false, false}}) {
        EXPECT_EQ(Regex("^\\d+$").IsMatch(c.text), c.plain) << c.text;
        EXPECT_EQ(Regex("^\\d+$", RegexFlags::UnixLines).IsMatch(c.text), c.unixLines) << c.text;
    }
    EXPECT_TRUE(Regex("a.b", RegexFlags::UnixLines).IsMatch("a\rb"));  // "\r" is no line break there
    EXPECT_FALSE(Regex("a.b").IsMatch("a\rb"));

    EXPECT_TRUE(Regex("^two", RegexFlags::Multiline).IsMatch("one\ntwo"));
    EXPECT_FALSE(Regex("^two").IsMatch("one\ntwo"));
    EXPECT_TRUE(Regex("^\\d+$").MatchesAll("123"));
    // A search would accept the "123" in front, but MatchesAll needs the pattern to cover the
    // whole text.
    EXPECT_FALSE(Regex("\\d+").MatchesAll("123a"));

    // The greedy ".*" runs from the first f to the last k, so one replacement swallows everything
    // between them.
    EXPECT_EQ(Regex("f.*k").Replace("what the fuck is this, fork", "***"), "what the ***");
    EXPECT_EQ(Regex("(\\w+)@(\\w+)").Replace("a@b c@d", "$2 at $1"), "b at a d at c");
    // The C++ literal is a backslash and a dollar sign, which stands for a plain "$" in the
    // replacement and not for a group.
    EXPECT_EQ(Regex("a").Replace("banana", "\\$"), "b$n$n$");
    // The pattern has no groups, so a reference to group 3 is an error and not empty text.
    EXPECT_THROW(Regex("a").Replace("banana", "$3"), ArgumentError);
}

// A bad pattern is reported in two ways: TryCompile gives an empty result and a reason, the
// constructor throws. For the runaway case, 40 letters a can be split between the nested
// quantifiers in 2^39 ways, none of which finds a b.
TEST(Regex, BadPatternsAndRunawayMatchesAreClearErrors) {
    for (const char* bad : {"(a", "[a-", "a{2,1}", "*a", "(?<n>a)(?<n>b)", "\\"}) {
        std::string why;
        EXPECT_FALSE(Regex::TryCompile(bad, RegexFlags::None, &why)) << bad;
        EXPECT_NE(why.find("does not compile"), std::string::npos) << why;
        EXPECT_THROW(Regex{bad}, ArgumentError) << bad;
    }
    auto ok = Regex::TryCompile("a|b");
    ASSERT_TRUE(ok);
    // The whole match is not counted as a group, while an optional group is.
    EXPECT_EQ(ok->GroupCount(), 0u);
    EXPECT_EQ(Regex("(a)(b)?").GroupCount(), 2u);

    // Catastrophic backtracking stops with an error instead of hanging.
    EXPECT_THROW(Regex("(a+)+b").IsMatch(std::string(40, 'a')), Error);
    // Ill-formed UTF-8 reads as U+FFFD and does not break matching.
    EXPECT_EQ(Regex("\\x{FFFD}")
                  .FindAll("a\xFF"
                           "b")
                  .size(),
              1u);
}

TEST(Regex, OnePatternServesSeveralThreads) {
    Regex shared("(\\d+)-(\\w+)");
    std::vector<std::jthread> threads;
    std::vector<int> counts(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each thread matches through its own copy of the shared pattern and adds only to its
            // own slot of counts, so no lock is needed.
            Regex copy = shared;
            for (int i = 0; i < 200; ++i)
                counts[t] += static_cast<int>(copy.FindAll("1-a 22-bb x 333-c").size());
        });
    // Destroying the jthreads joins them, so the counts are final before they are read: 3 matches
    // times 200 rounds is 600.
    threads.clear();
    for (int c : counts)
        EXPECT_EQ(c, 600);
}

TEST(Collator, OrdersAsPeopleExpect) {
    Collator en("en-US");
    std::vector<std::string> words = {"b", "B", "a", "\xC3\xA9", "e", "A", "f"};
    std::sort(words.begin(), words.end(), [&](const auto& x, const auto& y) { return en.Less(x, y); });
    EXPECT_EQ(words, (std::vector<std::string>{"a", "A", "b", "B", "e", "\xC3\xA9", "f"}));
    EXPECT_LT(en.Compare("apple", "Banana"), 0);  // byte order would put "B" first
    EXPECT_NE(en.Compare("a", "A"), 0);
    EXPECT_EQ(en.Compare("same", "same"), 0);

    Collator noCase("en-US", Collator::Case::Ignore);
    EXPECT_EQ(noCase.Compare("Texture_01", "texture_01"), 0);
    EXPECT_NE(noCase.Compare("e", "\xC3\xA9"), 0);  // accents still count

    Collator unknown("xx-YY");  // no rules of its own: the root order
    EXPECT_LT(unknown.Compare("a", "b"), 0);
    // A well-formed but unknown locale falls back, whereas a malformed name is refused.
    EXPECT_THROW(Collator("not a locale!!"), ArgumentError);
}

TEST(Collator, SortKeysCompareInByteOrderAsTheirTextsCompare) {
    Collator root("root");
    std::vector<std::string> words = {"b",         "B",         "a",
                                      "\xC3\xA9",  "e",         "A",
                                      "f",         "",          "Texture_10",
                                      "Texture_9", "texture_9", "\xE4\xB8\xAD",
                                      "ab",        "a\xFF\xFE", std::string(300, 'z')};
    for (const std::string& x : words)
        for (const std::string& y : words) {
            // string::compare promises only a sign, so the result is reduced to -1, 0 or 1 before
            // it is compared with Compare. The word list covers empty, long, ill-formed and
            // case-only different texts, in both orders of each pair.
            int byKey = root.SortKey(x).compare(root.SortKey(y));
            EXPECT_EQ((byKey > 0) - (byKey < 0), root.Compare(x, y)) << x << " / " << y;
        }
    EXPECT_EQ(root.SortKey("same"), root.SortKey("same"));
    EXPECT_EQ(root.SortKey("").find('\0'), std::string::npos);  // the closing NUL is not part of a key
}

}  // namespace
