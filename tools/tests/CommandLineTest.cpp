// The pieces of the command-line conventions that the programs share: the file-error reason, the checked
// values of options, and the progress line.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "tools/cli/CommandLine.h"
#include "tools/cli/Progress.h"

namespace {

// ReasonFor takes the path off a message together with the words around it, so that a report which
// puts the path in front does not show it twice. A message that does not name exactly this path
// comes back unchanged; "a/b.txt.bak" merely begins with it.
TEST(CommandLine, AFileErrorNamesTheFileOnce) {
    struct Case {
        const char* message;
        const char* reason;
    } cases[] = {
        {"Cannot open 'a/b.txt': No such file or directory", "No such file or directory"},
        {"Cannot write 'a/b.txt': No space left on device", "No space left on device"},
        {"a/b.txt: line 3: unexpected symbol", "line 3: unexpected symbol"},
        {"a/b.txt holds neither a PEM private key nor 64 hexadecimal digits",
         "holds neither a PEM private key nor 64 hexadecimal digits"},
        {"line 1: expected \"bundle: dependency ...\"", "line 1: expected \"bundle: dependency ...\""},
        {"a/b.txt.bak is in the way", "a/b.txt.bak is in the way"},  // another file: kept whole
    };
    for (const Case& c : cases)
        EXPECT_EQ(cli::ReasonFor("a/b.txt", c.message), c.reason) << c.message;
    // The path and the reason are joined by ": ", which is why the reason must no longer hold the
    // path.
    EXPECT_EQ(cli::FileError("a/b.txt", "Is a directory").what(), std::string("a/b.txt: Is a directory"));
}

// The value, or the wrong-use text a refusal gives.
template <class Check>
std::string Checked(Check check) {
    // The check has to run inside the try, so callers pass a lambda and not a value. Numbers of
    // either type are printed to text, which lets one comparison serve values and refusals alike.
    // An exception of another type passes through and fails the test.
    try {
        std::ostringstream out;
        out << check();
        return out.str();
    } catch (const cli::WrongUse& e) {
        return e.what();
    }
}

TEST(CommandLine, ValuesAreCheckedWithTheSameWordsEverywhere) {
    struct Case {
        std::string text;
        const char* number;  // Number(--n, text, 0): the value, or "" when refused
        const char* whole;   // WholeNumber(--n, text, 1, 9): the value, or "" when refused
    } cases[] = {
        {"0", "0", ""},   {"2.5", "2.5", ""}, {"7", "7", "7"}, {"9", "9", "9"},
        {"10", "10", ""}, {"-1", "", ""},     {"", "", ""},    {"x", "", ""},
        {"3x", "", ""},   {"inf", "", ""},    {"nan", "", ""}, {" 3", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string number = Checked([&] { return cli::Number("--n", c.text, 0); });
        // An empty column means a refusal, and the full message is then expected. "-1" is a proper
        // number refused for the bound 0, while "3x", " 3", "inf" and "nan" are refused although
        // common parsing functions would accept them at least in part.
        EXPECT_EQ(number, *c.number ? c.number : "--n needs a number of at least 0, not '" + c.text + "'");
        const std::string whole = Checked([&] { return cli::WholeNumber("--n", c.text, 1, 9); });
        EXPECT_EQ(whole, *c.whole ? c.whole : "--n needs a whole number from 1 to 9, not '" + c.text + "'");
    }
    // A bound as large as the type's is named only when the value passes it.
    EXPECT_EQ(Checked([] { return cli::WholeNumber("--n", "x", 0, INT32_MAX); }),
              "--n needs a whole number of at least 0, not 'x'");
    EXPECT_EQ(Checked([] { return cli::WholeNumber("--n", "99999999999", 0, INT32_MAX); }),
              "--n needs a whole number of at least 0 and at most 2147483647, not '99999999999'");
}

// Reads the whole file from its start. The rewind is also what C requires between writing to a
// stream and reading from it.
std::string Written(std::FILE* f) {
    std::rewind(f);
    std::string out;
    char buffer[1024];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    return out;
}

TEST(Progress, DrawsInPlaceAndErasesItsLine) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        // The second argument switches the drawing on, even though a temporary file is no
        // terminal. The scope matters: the line is erased when the object is destroyed at its end.
        cli::Progress p("tool", true, f);
        p.Total(3, 3000);
        p.Step(1000);
        p.Step(1000);
        p.Step(1000);
        // Only the first and the last drawing are checked, so the second step may or may not draw.
        // 3000 bytes are 2.93 KiB, shown as 2.9, while 1000 stays below 1024 and is shown in
        // bytes.
        const std::string drawn = Written(f);
        EXPECT_TRUE(drawn.starts_with("\rtool: 1 of 3 files, 1000 B of 2.9 KiB\x1b[K")) << drawn;
        EXPECT_TRUE(drawn.ends_with("\rtool: 3 of 3 files, 2.9 KiB of 2.9 KiB\x1b[K"))
            << "the last file is shown";
        // Reading moved the position in the file, so it is set to the end again before the
        // destructor writes its erasing sequence there.
        std::fseek(f, 0, SEEK_END);
    }
    EXPECT_TRUE(Written(f).ends_with("\x1b[K\r\x1b[K")) << "erased when done";
    std::fclose(f);

    std::FILE* quiet = std::tmpfile();
    {
        cli::Progress p("tool", false, quiet);
        p.Total(1);
        p.Step();
    }
    EXPECT_EQ(Written(quiet), "");
    std::fclose(quiet);

    std::FILE* one = std::tmpfile();
    {
        cli::Progress p("tool", true, one);
        p.Total(1);
        p.Step();
    }
    // With a total of one the word is "file", not "files". The "\r" returns to the start of the
    // line and "\x1b[K" clears from there to its end.
    EXPECT_EQ(Written(one), "\rtool: 1 of 1 file\x1b[K\r\x1b[K") << "no bytes shown when none are counted";
    std::fclose(one);
}

TEST(Progress, BytesAsPeopleReadThem) {
    struct Case {
        // The large rows are widened to 64 bits before the shift, since 5 << 40 does not fit in
        // 32. TiB is the last unit, so 2048 TiB does not turn into a larger one.
        uint64_t n;
        const char* text;
    } cases[] = {{0, "0 B"},
                 {1023, "1023 B"},
                 {1024, "1.0 KiB"},
                 {1536, "1.5 KiB"},
                 {10u << 20, "10.0 MiB"},
                 {uint64_t{3} << 30, "3.0 GiB"},
                 {uint64_t{5} << 40, "5.0 TiB"},
                 {uint64_t{2048} << 40, "2048.0 TiB"}};
    for (const Case& c : cases)
        EXPECT_EQ(cli::Bytes(c.n), c.text) << c.n;
}

}  // namespace
