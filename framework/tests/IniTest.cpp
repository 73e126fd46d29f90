// INI documents: the parser's case table, merging, writing, values and their conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Bytes.h"
#include "engine/Errors.h"
#include "engine/io/Files.h"
#include "engine/io/Stream.h"
#include "framework/sdk/IniFile.h"
#include "testkit/framework/FrameworkFixture.h"

using KVPublic::IniFile;
using KVPublic::IniSection;
using KVPublic::IniValue;

namespace {

// Pins down how INI text is parsed, merged, looked up, written and converted to typed values. The
// parsing tests load text into a new document through Parse and compare it by Shape, which follows
// iteration order, so the order of sections and keys is checked along with their content. Names
// match without regard to letter case and keep the spelling first seen. Names and values are
// validated only on writing, so a document can hold entries that it then refuses to save.
IniFile Parse(std::string_view text) {
    IniFile ini;
    ini.LoadText(text);
    return ini;
}

// The sections and keys of a document as "[name]k=v;..." text for compact comparisons.
std::string Shape(const IniFile& ini) {
    std::string out;
    for (const auto& [name, section] : ini) {
        out += "[" + name + "]";
        // A key without a value prints as null without quotes, which keeps it apart from an empty
        // value, printed as ''.
        for (const auto& [k, v] : *section)
            out += k + "=" + (v.Value ? "'" + *v.Value + "'" : "null") + ";";
    }
    return out;
}

}  // namespace

// Blanks are trimmed around section names and keys but kept in values: "Key = some value ;
// comment" splits at the first '=' into "Key" and " some value ; comment". A broken header leaves
// the current section open, so the keys after it still go there, or nowhere if none is open.
TEST(IniFile, ParserCases) {
    struct Case {
        const char* name;
        const char* text;
        const char* shape;
    } cases[] = {
        {"header with blanks and trailing text", "  [  Setting  ] trailing\nk=v\n", "[Setting]k='v';"},
        {"'[' without ']' keeps the section before", "[A]\n[broken\nk=v\n", "[A]k='v';"},
        {"'[' without ']' before any section drops the keys", "[broken\nk=v\n", ""},
        {"key lines before the first header", "k=v\n[A]\nx=1\n", "[A]x='1';"},
        {"'=' first and a blank key are skipped", "[A]\n=skip\n =skip\n\t = skip\nk=v\n", "[A]k='v';"},
        {"value keeps blanks and ';'", "[A]\nKey = some value ; comment\n",
         "[A]Key=' some value ; comment';"},
        {"comment lines", "[A]\n; note\n  ;indented note\nk=v\n", "[A]k='v';"},
        {"a=b=c", "[A]\na=b=c\n", "[A]a='b=c';"},
        {"a repeated header replaces the section", "[MD5]\na=1\n[MD5]\nb=2\n", "[MD5]b='2';"},
        {"the last duplicate key wins, first case kept", "[A]\nKey=1\nKEY=2\n", "[A]Key='2';"},
        {"lines end at LF, CR or CR LF", "[A]\ra=1\r\nb=2\nc=3", "[A]a='1';b='2';c='3';"},
        {"a line without '=' is skipped", "[A]\njust text\nk=v\n", "[A]k='v';"},
        {"a byte-order mark is not white space", "\xEF\xBB\xBF[A]\nk=v\n", ""},
        {"U+00A0 and U+3000 are white space", "\xC2\xA0[ A \xE3\x80\x80]\nk=v\n", "[A]k='v';"},
    };
    // The byte-order mark row comes out empty because its first line does not begin with '[', so
    // k=v has no section. LoadText leaves the mark in place; loading from a file or stream removes
    // it.
    for (const auto& c : cases)
        EXPECT_EQ(Shape(Parse(c.text)), c.shape) << c.name;
}

TEST(IniFile, LoadingMergesAtSectionLevel) {
    IniFile ini = Parse("[B]\nold=1\n[C]\nc=3\n");
    ini.LoadText("[A]\na=1\n[b]\nnew=2\n");
    // [b] replaces the whole of [B], so old=1 is gone, yet the section keeps its first place and
    // spelling. The new [A] goes to the end.
    EXPECT_EQ(Shape(ini), "[B]new='2';[C]c='3';[A]a='1';");
}

TEST(IniFile, NamesAndKeysIgnoreLetterCase) {
    IniFile ini = Parse("[Setting]\nAppVersion=1.0.2\n[Straße]\nÄrger=x\n");
    ASSERT_TRUE(ini.ContainsSection("setting"));
    EXPECT_EQ(ini["SETTING"].Get("appversion").GetString(), "1.0.2");
    // The indexer adds an empty section for an unknown name, so a count of 0 means that "STRASSE"
    // did not match.
    EXPECT_EQ(ini["STRASSE"].Count(), 0u);  // simple folding: ß is not "ss"
    EXPECT_EQ(ini["straße"].Get("ärger").ToString(), "x");
    EXPECT_EQ(ini.Keys()[0], "Setting");
    // An absent key reads as the null value and is not added.
    EXPECT_FALSE(ini["Setting"].Get("missing").Value.has_value());
    EXPECT_EQ(ini["Setting"].Count(), 1u);
    // Add refuses a name already present in any letter case, whereas Set overwrites the value.
    EXPECT_THROW(ini["Setting"].Add("APPVERSION", "x"), engine::ArgumentError);
    EXPECT_THROW(ini.Add("SETTING"), engine::ArgumentError);
}

TEST(IniFile, WritingAndWhatItRefuses) {
    IniFile ini;
    ini["Setting"].Set("AppVersion", "1.0.2");
    // A null value is written like an empty one, so the difference between them is lost on disk.
    ini["Setting"].Set("Empty", IniValue::Default);
    ini["NotSaved"];  // created by the indexer, empty: not written
    EXPECT_EQ(ini.GetContents(), "[Setting]\nAppVersion=1.0.2\nEmpty=\n\n");
    ini.SaveEmptySections = true;
    EXPECT_EQ(ini.GetContents(), "[Setting]\nAppVersion=1.0.2\nEmpty=\n\n[NotSaved]\n\n");
    EXPECT_EQ(IniFile().GetContents(), "");

    // Written out, these would not read back as the same key: "a=b" splits at '=', ";c" becomes a
    // comment, "[s" looks like a header, outer blanks are trimmed and a line end cuts the key in
    // two.
    const char* badKeys[] = {"", "a=b", ";c", "[s", " k", "k ", "a\nb", "a\rb"};
    for (const char* key : badKeys) {
        IniFile doc;
        doc["S"].Set(key, "v");
        EXPECT_THROW(doc.GetContents(), engine::ArgumentError) << "key '" << key << "'";
    }
    IniFile value;
    value["S"].Set("k", "line\nbreak");
    EXPECT_THROW(value.GetContents(), engine::ArgumentError);
    // A ']' would close the header early, and a line end would split it.
    for (const char* name : {"a]b", "a\nb"}) {
        IniFile doc;
        doc[name].Set("k", "v");
        EXPECT_THROW(doc.GetContents(), engine::ArgumentError) << name;
    }
}

TEST(IniValue, ReadingsAndConversions) {
    // Outer blanks go first, then one pair of quotes, then the blanks inside unless the first
    // argument is true. A lone quote is no pair and stays, and a false second argument keeps the
    // quotes.
    EXPECT_EQ(IniValue(" \"  abc  \" ").GetString(), "abc");
    EXPECT_EQ(IniValue(" \"  abc  \" ").GetString(true), "  abc  ");
    EXPECT_EQ(IniValue("  plain  ").GetString(true), "  plain  ");
    EXPECT_EQ(IniValue("\"a\"b\"").GetString(), "a\"b");
    EXPECT_EQ(IniValue("\"").GetString(), "\"");
    EXPECT_EQ(IniValue(" \"x\" ").GetString(false, false), "\"x\"");
    EXPECT_EQ(IniValue::Default.GetString(), "");

    EXPECT_EQ(IniValue(" 12 ").ToInt(), 12);
    EXPECT_EQ(IniValue("-7").ToInt(), -7);
    EXPECT_EQ(IniValue("+7").ToInt(), 7);
    // Text that is not a plain whole number gives the fallback; 2147483648 is one more than a
    // 32-bit int can hold.
    for (const char* bad : {"1.5", "0x10", "1,000", "2147483648", "", "abc"})
        EXPECT_EQ(IniValue(bad).ToInt(-1), -1) << bad;
    EXPECT_EQ(IniValue::Default.ToInt(-1), -1);
    EXPECT_TRUE(IniValue("  TRUE ").ToBool());
    EXPECT_FALSE(IniValue("false").ToBool(true));
    // "1" is not a boolean, so the answer follows the fallback both ways.
    EXPECT_TRUE(IniValue("1").ToBool(true));
    EXPECT_FALSE(IniValue("1").ToBool(false));
    EXPECT_DOUBLE_EQ(IniValue("1.5e3").ToDouble(), 1500);
    // Unreadable text yields NaN but a null value yields 0, so the result alone cannot tell a
    // failure from a real zero.
    EXPECT_TRUE(std::isnan(IniValue("x").TryConvertDouble().result));
    EXPECT_FALSE(IniValue::Default.TryConvertDouble().success);
    EXPECT_EQ(IniValue::Default.TryConvertDouble().result, 0);
    EXPECT_FALSE(IniValue("x").TryConvertInt().success);

    EXPECT_EQ(IniValue(42).ToString(), "42");
    EXPECT_EQ(IniValue(-7).ToString(), "-7");
    // An 8-bit integer has to come out as digits, not as the character with that code.
    EXPECT_EQ(IniValue(uint8_t{200}).ToString(), "200");
    EXPECT_EQ(IniValue(1.5).ToString(), "1.5");
    EXPECT_EQ(IniValue(1.5f).ToString(), "1.5");
    EXPECT_EQ(IniValue(true).ToString(), "True");
}

class IniFileOnDisk : public fwtest::FrameworkTest {};

TEST_F(IniFileOnDisk, LoadDecodesByByteOrderMarkAndSaveIsAtomic) {
    const std::string path = Path("update.ini");
    engine::files::WriteAllBytes(path,
                                 engine::AsBytes("\xEF\xBB\xBF[Setting]\nAppVersion=1.0.2\nbad=\xFF\n"));
    IniFile ini;
    ini.Load(path);
    EXPECT_EQ(ini["Setting"].Get("AppVersion").GetString(), "1.0.2");
    // The byte FF is not valid UTF-8 and is replaced by U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(ini["Setting"].Get("bad").ToString(), "\xEF\xBF\xBD");
    // UTF-16 with its mark, through a stream (closed afterwards).
    std::u16string text = u"\uFEFF[S]\r\nk=\u4E2D\r\n";
    engine::Bytes utf16;
    for (char16_t c : text) {
        // Low byte first, so the mark U+FEFF becomes FF FE, which tells the loader that this is
        // little-endian UTF-16.
        utf16.push_back(static_cast<uint8_t>(c & 0xFF));
        utf16.push_back(static_cast<uint8_t>(c >> 8));
    }
    engine::MemoryReadStream stream(utf16);
    IniFile wide;
    wide.Load(stream);
    EXPECT_EQ(wide["S"].Get("k").ToString(), "\xE4\xB8\xAD");
    // Load has closed the stream, so even asking for its length raises.
    EXPECT_THROW(stream.Length(), engine::InvalidOperation);

    ini["Setting"].Set("bad", "ok");
    ini.Save(path);
    EXPECT_EQ(engine::files::ReadAllText(path), "[Setting]\nAppVersion=1.0.2\nbad=ok\n\n");
    // A refused document writes nothing: the old file stays.
    ini["Setting"].Set("k\n", "v");
    EXPECT_THROW(ini.Save(path), engine::ArgumentError);
    EXPECT_EQ(engine::files::ReadAllText(path), "[Setting]\nAppVersion=1.0.2\nbad=ok\n\n");
    // Neither the good save nor the refused one leaves a temporary file beside the document.
    EXPECT_EQ(engine::files::ListFiles(root.path()).size(), 1u);

    // A failed load raises and keeps what was held.
    EXPECT_THROW(ini.Load(Path("missing.ini")), engine::IoError);
    EXPECT_EQ(ini["Setting"].Get("AppVersion").GetString(), "1.0.2");
}
