// ./dev as a developer uses it: its help, wrong uses, and the formatting check, on a planted tree of its own.
#include <gtest/gtest.h>

#include <string>

#include "engine/io/Files.h"
#include "testkit/TempFolder.h"
#include "tools/tests/ToolRun.h"

namespace {

// The path is built from the source folder because the commands run in a scratch folder, where
// "./dev" would not be found.
const std::string kDev = std::string(GH_SOURCE_DIR) + "/dev";

TEST(Dev, HelpAndWrongUses) {
    testkit::TempFolder dir;
    struct Case {
        const char* args;
        int status;
        // The wrong uses leave this empty, and any output starts with an empty text, so for them
        // only the status and standard error decide.
        const char* out;  // the start of standard output
        const char* err;  // standard error
    } cases[] = {
        {"--help", 0, "One entry point", ""},
        {"-h", 0, "One entry point", ""},
        {"bench --help", 0, "usage: ./dev bench [FILTER]", ""},
        {"fmt -h", 0, "usage: ./dev fmt [--check]", ""},
        {"test --help", 0, "usage: ./dev test", ""},
        {"frobnicate", 2, "", "dev: unknown command 'frobnicate' (see ./dev --help)\n"},
        {"fmt --bogus", 2, "", "dev: fmt takes --check or nothing, not '--bogus' (see ./dev --help)\n"},
    };
    for (const Case& c : cases) {
        tooltest::ToolResult r = tooltest::RunIn(dir.path(), kDev + " " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_TRUE(r.out.starts_with(c.out)) << c.args << "\n" << r.out;
        EXPECT_EQ(r.err, c.err) << c.args;
    }
    // With no command the status is that of a wrong use, and the help moves from standard output
    // to standard error.
    tooltest::ToolResult none = tooltest::RunIn(dir.path(), kDev);
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(none.err.starts_with("One entry point")) << "the help, on standard error";
}

TEST(Dev, FmtCheckNamesWhatIsNotFormattedAndFmtFormatsIt) {
    testkit::TempFolder dir;
    // The script is copied so that it works on the planted tree and not on the real sources. The
    // style file comes along because the expected text below depends on it.
    engine::files::Copy(kDev, dir / "dev", true);
    engine::files::Copy(std::string(GH_SOURCE_DIR) + "/.clang-format", dir / ".clang-format", true);
    engine::files::WriteAllText(dir / "good.cpp", "int f() {\n    return 1;\n}\n");
    engine::files::WriteAllText(dir / "bad.cpp", "int  g( ) {return 2;}\n");
    engine::files::WriteAllText(dir / "untracked.cpp", "int  h( ) {return 3;}\n");
    auto run = [&](const std::string& command) { return tooltest::RunIn(dir.path(), command); };
    // Adding the files is enough for git to know them; no commit is made, so no user name has to
    // be configured. untracked.cpp is left out of the list on purpose.
    ASSERT_EQ(run("git init -q . && git add dev .clang-format good.cpp bad.cpp").status, 0);

    tooltest::ToolResult check = run("./dev fmt --check");
    EXPECT_EQ(check.status, 1);
    // The count is 1 although two files are badly formatted: untracked.cpp is not counted, and
    // good.cpp is not named.
    EXPECT_EQ(check.err, "dev: 1 file(s) not formatted (./dev fmt formats them):\n  bad.cpp\n");
    EXPECT_EQ(engine::files::ReadAllText(dir / "bad.cpp"), "int  g( ) {return 2;}\n")
        << "--check changes nothing";

    ASSERT_EQ(run("./dev fmt").status, 0);
    EXPECT_EQ(engine::files::ReadAllText(dir / "bad.cpp"), "int g() {\n    return 2;\n}\n");
    EXPECT_EQ(engine::files::ReadAllText(dir / "untracked.cpp"), "int  h( ) {return 3;}\n")
        << "only what git knows";
    // The second check passes in silence while untracked.cpp is still unformatted, so the check
    // and the formatting agree on which files they cover.
    tooltest::ToolResult clean = run("./dev fmt --check");
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.err, "");
}

}  // namespace
