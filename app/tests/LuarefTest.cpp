// luaref as a user runs it: docs/lua.md is what it writes from the program's bindings, it rewrites only the
// generated blocks of a document, and it follows the tools' conventions for help, version and wrong use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/SampleFixture.h"
#include "engine/io/Files.h"
#include "testkit/Command.h"
#include "testkit/TempFolder.h"

namespace {

using namespace sampletest;

testkit::CommandResult Luaref(const std::string& args) {
    return testkit::RunCommand(testkit::ShellQuoted(Program("luaref")) + " " + args + " 2>&1");
}

bool Has(const testkit::CommandResult& r, const std::string& text) {
    return r.out.find(text) != std::string::npos;
}

std::string Between(const std::string& doc, const std::string& from, const std::string& to) {
    size_t a = doc.find(from);
    size_t b = doc.find(to, a);
    return a == std::string::npos || b == std::string::npos ? std::string() : doc.substr(a, b - a);
}

// The reference of the Lua side is generated: a binding changed without running the tool fails here.
TEST(Luaref, TheReferenceIsWhatTheToolWrites) {
    testkit::CommandResult r = Luaref("--check " + testkit::ShellQuoted(Source("docs/lua.md")));
    EXPECT_EQ(r.status, 0) << r.out << "\nrun build/bin/luaref docs/lua.md and commit the result";
}

// Stale blocks are rewritten to the same text as docs/lua.md; what lies outside them stays as written.
TEST(Luaref, OnlyTheGeneratedBlocksAreReplaced) {
    const std::string real = engine::files::ReadAllText(Source("docs/lua.md"));
    testkit::TempFolder folder;
    const std::string copy = folder / "lua.md";
    const std::string begin = "<!-- luaref:begin classes -->\n";
    std::string stale = real;
    size_t at = stale.find(begin) + begin.size();
    stale.replace(at, stale.find("<!-- luaref:end classes -->") - at, "#### `Gone.Class`\n\n");
    stale.insert(0, "A line of my own.\n");
    engine::files::WriteAllText(copy, stale);

    testkit::CommandResult check = Luaref("--check " + testkit::ShellQuoted(copy));
    EXPECT_EQ(check.status, 1) << check.out;
    EXPECT_TRUE(Has(check, "luaref: " + copy + " differs from the bindings")) << check.out;
    EXPECT_EQ(engine::files::ReadAllText(copy), stale);

    testkit::CommandResult write = Luaref(testkit::ShellQuoted(copy));
    EXPECT_EQ(write.status, 0) << write.out;
    EXPECT_EQ(engine::files::ReadAllText(copy), "A line of my own.\n" + real);

    // Without a document both blocks go to standard output, as they stand in docs/lua.md.
    testkit::CommandResult printed = Luaref("");
    EXPECT_EQ(printed.status, 0);
    for (const char* name : {"entries", "classes"}) {
        const std::string from = std::string("<!-- luaref:begin ") + name;
        const std::string to = std::string("<!-- luaref:end ") + name;
        EXPECT_EQ(Between(printed.out, from, to), Between(real, from, to)) << name;
    }
}

// Help and version exit 0; wrong use exits 2 with one line saying what is wrong and a pointer to --help; a
// document the tool cannot use exits 1 and is left as it was.
TEST(Luaref, CommandLineConventions) {
    testkit::TempFolder folder;
    const std::string plain = folder / "plain.md";
    engine::files::WriteAllText(plain, "# No blocks here\n");
    const std::string half = folder / "half.md";
    engine::files::WriteAllText(half, "<!-- luaref:begin entries -->\n");
    struct Case {
        std::string args;
        int status;
        std::vector<std::string> output;
    };
    for (const Case& c : std::vector<Case>{
             {"--help", 0, {"usage: luaref", "--check"}},
             {"-h", 0, {"usage: luaref"}},
             {"--version", 0, {"luaref "}},
             {"--bogus", 2, {"luaref: ", "(see luaref --help)"}},
             {"a.md b.md", 2, {"luaref: give one DOC (see luaref --help)"}},
             {"--check", 2, {"luaref: --check needs DOC", "(see luaref --help)"}},
             {testkit::ShellQuoted(folder / "missing.md"),
              1,
              {"luaref: " + folder / "missing.md" + ": No such file or directory\n"}},
             {testkit::ShellQuoted(plain),
              1,
              {"luaref: " + plain + ": no line \"<!-- luaref:begin entries -->\""}},
             {testkit::ShellQuoted(half),
              1,
              {"luaref: " + half + ": no line \"<!-- luaref:end entries -->\" after its begin line"}},
         }) {
        SCOPED_TRACE(c.args);
        testkit::CommandResult r = Luaref(c.args);
        EXPECT_EQ(r.status, c.status) << r.out;
        for (const std::string& text : c.output)
            EXPECT_TRUE(Has(r, text)) << r.out;
    }
    EXPECT_EQ(engine::files::ReadAllText(plain), "# No blocks here\n");
    EXPECT_EQ(engine::files::ReadAllText(half), "<!-- luaref:begin entries -->\n");
}

}  // namespace
