// Chat masking: words and forbidden numbers masked in place (same length, the player's own characters kept),
// the protected domains, face codes and caller ranges, white phrases, and the whole-message block by sentence
// or serial number.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/Errors.h"
#include "services/tests/WordFiles.h"
#include "services/wordfilter/ChatCheck.h"
#include "services/wordfilter/CheckComon.h"

namespace {

using namespace KVPublic::WordsCheck;
using testwords::S;
using testwords::U;

// Writes small word files, builds a ChatCheck over them, and compares its masked text and block
// answers with fixed cases. Words is the usual way in: it puts the lists on disk, clears the
// shared ShieldInfo lists and builds the checker at once, so the protect name, the Config names
// and other files must be in place before it runs. Masked and ExpectMasks then push UTF-8 cases
// through the checker. Secrets, Config and ShieldInfo are shared by the process, not held by the
// fixture. The last test calls CheckComon directly on an index of its own.
class ChatChecks : public testwords::WordFilesTest {
protected:
    void SetUp() override {
        WordFilesTest::SetUp();
        // The list has a space after one comma, yet the domain behind it must still be protected,
        // so the space may not become part of the name.
        VAvivozozo::Secrets::Set("WordsProtectDomains", "sub.test.example, test.example,mail.example");
    }
    void TearDown() override {
        VAvivozozo::Secrets::Reset();
        WordFilesTest::TearDown();
    }

    // A checker over these chat words (and sentences), built now.
    void Words(const std::string& words, const std::string& sentences = "") {
        // The leading "1" line is not taken as a word: with this file in place "11989" comes back
        // unmasked.
        File("chathy_public_cn.txt", "1\n" + words);
        File("black_public_cn.txt", "1\n" + sentences);
        // ShieldInfo is a single shared instance. Clearing it after the files are written and
        // before the new checker is built lets a test call Words twice and see the second set.
        ShieldInfo::GetInstance().ResetLists();
        checker = std::make_unique<ChatCheck>();
        checker->InitChannel(false, protect);
    }
    std::string Masked(const std::string& text, const std::string& ranges = "") const {
        return S(checker->ShieldWord(U(text), U(ranges)));
    }

    // File name handed to InitChannel for the white phrases. Empty means no such file, and a
    // change takes effect at the next Words call.
    std::string protect;
    std::unique_ptr<ChatCheck> checker;
};

struct MaskCase {
    const char* text;
    const char* masked;
};

// The checks are non-fatal and each is traced with its input, so one wrong case does not hide
// those after it.
void ExpectMasks(const std::function<std::string(const std::string&)>& mask,
                 std::initializer_list<MaskCase> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(mask(c.text), c.masked);
    }
}

TEST_F(ChatChecks, WordsAreMaskedLongestFirstWithSpacesAndTheOriginalUnitsKept) {
    Words("abc\nab\ntest\n");
    auto mask = [this](const std::string& t) { return Masked(t); };
    // Matching folds case and width, but the text is not rewritten: the unmatched "Ｘ" stays
    // full-width. The emoji takes two UTF-16 units and must not shift the stars after it. In
    // "abab" the search goes on right behind the first match.
    ExpectMasks(mask,
                {
                    {"", ""},
                    {"xabcx", "x***x"},
                    {"a b c", "* * *"},
                    {"\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3-\xEF\xBC\xB8", "***-\xEF\xBC\xB8"},  // ＡＢＣ-Ｘ
                    {"abcd", "***d"},
                    {"abab", "****"},
                    {"ab c", "** *"},  // "abc", the space passed over and kept
                    {"\xF0\x9F\x98\x80"
                     "abc",
                     "\xF0\x9F\x98\x80***"},
                    {"ABx", "**x"},
                });
}

TEST_F(ChatChecks, AWhitePhraseProtectsTheWordsThatBeginWhereItBegins) {
    protect = "protect.txt";
    File("protect.txt", "abcd\n");
    Words("bc\n");
    // The phrase "abcd" begins at 0 and the word "bc" at 1, so the phrase gives no cover. With
    // "bcd" below, both begin at 1 and the word is kept, unless the "d" is missing as in "abcx".
    EXPECT_EQ(Masked("abcd"), "a**d");
    EXPECT_EQ(Masked("xbcd"), "x**d");
    File("protect.txt", "bcd\n");
    Words("bc\n");
    EXPECT_EQ(Masked("abcd"), "abcd");
    EXPECT_EQ(Masked("abcx"), "a**x");
    // The one protect file fills the white list for words and the one for sentences.
    EXPECT_EQ(checker->ListWordsShieldWhite(), (std::vector<std::u16string>{u"bcd"}));
    EXPECT_EQ(checker->ListSentenceShieldWhite(), (std::vector<std::u16string>{u"bcd"}));
}

TEST_F(ChatChecks, ForbiddenNumbersAreMaskedAsWholeRunsOutsideFaceCodes) {
    // An empty word list leaves the stars to the number rule alone.
    Words("");
    auto mask = [this](const std::string& t) { return Masked(t); };
    // A run is judged whole, so the 89 inside "890" does not count, while a space does not end a
    // run. In "#11889" the face code takes 118, and the 89 left over is tested by itself.
    ExpectMasks(mask, {
                          {"8964", "****"},
                          {"x89y", "x**y"},
                          {"890", "890"},
                          {"11989", "11989"},
                          {"89x64", "**x**"},  // the number right after a masked one is tested too
                          {"8 9", "* *"},
                          {"hi #89", "hi #89"},  // a face code
                          {"hi 89", "hi **"},
                          {"#0 89", "#0 **"},      // "#0" is no face code
                          {"#11889", "#118**"},    // a face takes at most three digits
                          {"#120 64", "#120 **"},  // 120 is no face: "#12" is, and "0" starts no number
                      });
}

TEST_F(ChatChecks, MakerDomainsAreProtectedOnlyBetweenTheirSeparators) {
    Words("test\n");
    auto mask = [this](const std::string& t) { return Masked(t); };
    // "test" is a listed word inside the domain, so stars appear as soon as protection fails. The
    // ends of the text, a dot, a slash and the Chinese characters here pass as borders; a space or
    // a Latin letter does not.
    ExpectMasks(mask, {
                          {"test.example", "test.example"},
                          {"www.test.example", "www.test.example"},
                          {"www.test.example/x", "www.test.example/x"},
                          {"go test.example", "go ****.example"},        // a space before
                          {"gotest.example", "go****.example"},          // a Latin letter before
                          {"www.test.example x", "www.****.example x"},  // a space after
                          {"国test.example。", "国test.example。"},
                          {"sub.test.example", "sub.test.example"},
                      });
    VAvivozozo::Secrets::Set("WordsProtectDomains", "");  // no domains: none is protected
    Words("test\n");
    EXPECT_EQ(Masked("www.test.example"), "www.****.example");
}

TEST_F(ChatChecks, CallerRangesNeedTwoPartsAndABadNumberIsTheCallersError) {
    Words("abc\n");
    EXPECT_EQ(Masked("abcabc", "0,3"), "******") << "one range alone protects nothing";
    EXPECT_EQ(Masked("xxxxabc", "0,3|5,5"), "xxxxabc") << "a range inside the match keeps it";
    // The first match lies in 0 to 3 and is kept; the second covers 4 to 6, which neither range
    // touches.
    EXPECT_EQ(Masked("abcxabc", "0,3|9,9"), "abcx***");
    EXPECT_EQ(Masked("abcabc", "5,1|9,9"), "******") << "a reversed part is skipped";
    // Parts with one number or three are dropped without an error.
    EXPECT_EQ(CheckComon::ParseRange(u"0,3|5,5|1|2,3,4"), (std::vector<RangeU16>{{0, 3}, {5, 5}}));
    // Unlike a part of the wrong shape, a value that is not a number, or exceeds the 65535 a
    // 16-bit bound can hold, throws.
    EXPECT_THROW(checker->ShieldWord(u"abc", u"a,3|1,2"), engine::ArgumentError);
    EXPECT_THROW(checker->ShieldWord(u"abc", u"0,70000|1,2"), engine::ArgumentError);
}

TEST_F(ChatChecks, WholeMessagesAreBlockedBySentenceOrSerialNumber) {
    Words("bad\n", "a&b\nexact\n");
    struct Case {
        const char* text;
        bool serial;
        bool blocked;
    };
    // "a&b" needs both pieces in that order, which is why "b x a" passes. The serial rule applies
    // only when the flag is set, and five digits are too few.
    const Case cases[] = {
        {"1 2 3 4 5 6", true, true},  // six look-alikes once the spaces are gone
        {"1 2 3 4 5 6", false, false}, {"12345", true, false},  {"a x b", false, true},
        {"b x a", false, false},       {"EX act", false, true},  // normalised, spaces removed
        {"hello", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(checker->IsSentenceShield(U(c.text), c.serial, u""), c.blocked);
    }
    // IsShield joins both checks: "bad" is in the word list, "a x b" matches a sentence.
    EXPECT_TRUE(checker->IsShield(u"so bad", false, u""));
    EXPECT_TRUE(checker->IsShield(u"a x b", false, u""));
    EXPECT_FALSE(checker->IsShield(u"fine", true, u""));

    Config::IsAudit = true;
    File("sh.txt", "1\naudit\n");
    // In audit mode a new InitChannel on the same checker swaps the lists for sh.txt: the old
    // sentences, the serial rule and the word "bad" no longer apply.
    checker->InitChannel(false, "");
    EXPECT_FALSE(checker->IsSentenceShield(u"a x b", true, u""));
    EXPECT_FALSE(checker->IsSentenceShield(u"1 2 3 4 5 6", true, u""));
    EXPECT_EQ(S(checker->ShieldWord(u"bad audit", u"")), "bad *****");
}

TEST_F(ChatChecks, LanguageExtraAndWhiteFilesAndTheRegistryRefresh) {
    File("chatzb_public_cn.txt", "1\nlang\n");
    File("words_plus.txt", "plus\n");
    File("words_white.txt", "gone\n");
    File("sentence_plus.txt", "whole\n");
    Config::WordsShieldPlusName = "words_plus.txt";
    Config::WordsShieldWhiteName = "words_white.txt";
    Config::SentenceShiedPlusName = "sentence_plus.txt";
    Words("gone\nkept\n");
    // The plus file adds "plus" and the white file takes "gone" out of the chat words. "lang"
    // stays until InitChannel gets true, which brings in the chatzb file.
    EXPECT_EQ(Masked("lang plus gone kept"), "lang **** gone ****");
    checker->InitChannel(true, "");
    EXPECT_EQ(Masked("lang"), "****");
    EXPECT_TRUE(checker->IsSentenceShield(u"the whole thing", false, u""));

    // A word added to the registry reaches the live checker without another InitChannel.
    ShieldInfo::GetInstance().AddTmp(static_cast<int32_t>(ShieldType::PUBLIC), u"tmp");
    EXPECT_EQ(Masked("tmp"), "***");
    checker.reset();
    // Nothing is asserted here: the call must simply not reach the checker just destroyed.
    ShieldInfo::GetInstance().AddTmp(static_cast<int32_t>(ShieldType::PUBLIC), u"gone2");
}

TEST(ChatDetection, IsHaveShieldWordLowerCasesOnlyAndHonoursRanges) {
    DictStringList index;
    index.Init(std::vector<std::u16string>{u"abc", u"\u00E9t\u00E9"});
    // The index holds lower-case words and the text is lowered to match, accented letters
    // included. Masking also folds full-width letters, but this check does not. In "xabc" the
    // match covers 1 to 3, so the range 2,2 inside it is enough to spare it.
    EXPECT_TRUE(CheckComon::IsHaveShieldWord(u"xABC", index, {}));
    EXPECT_TRUE(CheckComon::IsHaveShieldWord(u"a b c", index, {}));
    EXPECT_TRUE(CheckComon::IsHaveShieldWord(u"\u00C9T\u00C9", index, {}));
    EXPECT_FALSE(CheckComon::IsHaveShieldWord(u"\uFF41bc", index, {})) << "no full-width folding";
    EXPECT_FALSE(CheckComon::IsHaveShieldWord(u"xabc", index, std::vector<RangeU16>{{2, 2}}));
}

}  // namespace
