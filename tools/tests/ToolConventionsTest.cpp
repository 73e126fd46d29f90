// The command-line conventions (tools/cli/CommandLine.h) hold in every program, run as a user runs it: help,
// version, the wrong-use line, `--opt=value`, `--` and the line about a missing file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "testkit/TempFolder.h"
#include "tools/cli/CommandLine.h"
#include "tools/tests/ToolRun.h"

namespace {

using tooltest::Program;
using tooltest::RunIn;
using tooltest::RunOnTerminal;

// One program a row. The runs work in a folder holding the inputs below (Inputs).
struct ToolCase {
    const char* program;
    // A run with an option that takes a value, written "--opt value": the "--opt=value" form must do the
    // same. Empty for a program without such an option.
    const char* withValue;
    // A run naming the missing file "-missing" (after "--" where the program takes file arguments).
    const char* missingFile;
};

const ToolCase kTools[] = {
    {"bundletool", "pack folder out.bundle --name assets", "list -- -missing"},
    {"json2lua", "", "-- -missing"},
    {"xlogcat", "--min-level 3 empty.xlog", "-- -missing"},
    {"pkgcrypt", "encrypt --key k --name nothing folder", "decrypt --key k -- -missing"},
    {"luapack", "scripts out --secrets secrets.ini", "--secrets secrets.ini -- -missing out"},
    {"mkupdate", "--patch-version x old new out", "--patch-version 1 --app-version 1.0 -- -missing new out"},
    {"updateserver", "--port 70000 server", "-- -missing"},
    {"gamehost", "--frames ten", "--profile -missing"},
    {"leveltool", "new --type 1 --id 1 --width 3 --height 3 folder", "check -- -missing"},
    {"luaref", "", "-- -missing"},
    {"editorscene", "", "--check -- -missing"},
    {"accountpackage", "", "--check -- -missing"},
    {"gameserver", "--port 70000", "--port-file -missing/port"},
    {"gateway", "--allow 127.0.0.1:7101 --port 70000", "--allow 127.0.0.1:7101 --port-file -missing/port"},
    {"tokenservice", "--port 70000", "--port-file -missing/port"},
};

// The inputs the rows name, in a fresh folder.
void Inputs(const testkit::TempFolder& dir) {
    engine::files::CreateFolder(dir / "folder");
    engine::files::WriteAllText(dir / "folder/a.txt", "first");
    engine::files::WriteAllText(dir / "folder/b.txt", "second");
    engine::files::WriteAllText(dir / "empty.xlog", "");
    engine::files::CreateFolder(dir / "scripts");
    engine::files::WriteAllText(dir / "scripts/Main.lua", "return 1\n");
    engine::files::Copy(std::string(GH_SOURCE_DIR) + "/app/config/secrets.ini", dir / "secrets.ini", true);
    engine::files::CreateFolder(dir / "old");
    engine::files::CreateFolder(dir / "new");
    engine::files::WriteAllText(dir / "new/ui", "ui");
}

// "--opt value ..." as "--opt=value ...": the first option followed by its value.
std::string EqualsForm(const std::string& args) {
    std::istringstream in(args);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i].starts_with("--") && words[i].size() > 2 && words[i + 1][0] != '-') {
            words[i] += "=" + words[i + 1];
            words.erase(words.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            break;
        }
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

TEST(ToolConventions, EveryProgramFollowsThem) {
    for (const ToolCase& t : kTools) {
        SCOPED_TRACE(t.program);
        testkit::TempFolder dir;
        Inputs(dir);
        const std::string program = Program(t.program);
        const std::string name = t.program;

        for (const char* help : {"-h", "--help"}) {
            tooltest::ToolResult r = RunIn(dir.path(), program + " " + help);
            EXPECT_EQ(r.status, 0) << help;
            EXPECT_TRUE(r.out.starts_with("usage: " + name)) << help << ": " << r.out;
            EXPECT_EQ(r.err, "") << help;
        }

        tooltest::ToolResult version = RunIn(dir.path(), program + " --version");
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, name + " " + std::string(cli::Version()) + "\n");

        tooltest::ToolResult wrong = RunIn(dir.path(), program + " --no-such-option");
        EXPECT_EQ(wrong.status, cli::kWrongUse);
        EXPECT_EQ(wrong.out, "");
        EXPECT_EQ(wrong.err, name + ": unknown option '--no-such-option' (see " + name + " --help)\n");

        if (*t.withValue) {
            const std::string spaced = t.withValue, joined = EqualsForm(spaced);
            ASSERT_NE(joined, spaced);
            tooltest::ToolResult a = RunIn(dir.path(), program + " " + spaced);
            tooltest::ToolResult b = RunIn(dir.path(), program + " " + joined);
            EXPECT_EQ(a.status, b.status) << joined << "\n" << b.err;
            EXPECT_EQ(a.out, b.out) << joined;
            EXPECT_EQ(a.err, b.err) << joined;
            EXPECT_EQ(b.err.find("unknown option"), std::string::npos) << joined << "\n" << b.err;
        }

        // The file is named once, with the system's reason, and the run is not taken for a wrong use.
        tooltest::ToolResult missing = RunIn(dir.path(), program + " " + t.missingFile);
        EXPECT_NE(missing.status, 0);
        EXPECT_NE(missing.err.find(name + ": -missing: No such file or directory\n"), std::string::npos)
            << missing.err;
        EXPECT_EQ(Count(missing.err, "-missing"), 1u) << missing.err;
        EXPECT_EQ(missing.err.find("--help"), std::string::npos) << missing.err;
    }
}

// Whether standard error holds a progress line of the program: "\rPROG: N of M file(s)...\x1b[K".
bool ShowsProgress(const std::string& err, const std::string& program) {
    const std::string start = "\r" + program + ": ";
    for (size_t at = err.find(start); at != std::string::npos; at = err.find(start, at + 1)) {
        const size_t end = err.find("\x1b[K", at);
        if (end == std::string::npos) return false;
        std::istringstream line(err.substr(at + start.size(), end - at - start.size()));
        size_t done = 0, total = 0;
        std::string of, files;
        if (line >> done >> of >> total >> files && of == "of" && done >= 1 && done <= total &&
            files.starts_with("file"))
            return true;
    }
    return false;
}

// Long work shows how far it is on a terminal's standard error, -q silences it, and a pipe never sees it.
TEST(ToolConventions, LongWorkShowsProgressOnATerminalOnly) {
    struct LongWork {
        const char* program;
        const char* args;
    };
    const LongWork kWork[] = {
        {"bundletool", "pack folder out.bundle"},
        {"pkgcrypt", "encrypt --key k folder"},
        {"luapack", "scripts out --secrets secrets.ini"},
        {"mkupdate", "--patch-version 1 --app-version 1.0 old new out"},
    };
    for (const LongWork& w : kWork) {
        SCOPED_TRACE(w.program);
        const std::string command = Program(w.program) + " " + w.args;
        auto run = [&](const std::string& extra, bool terminal) {
            testkit::TempFolder dir;
            Inputs(dir);
            tooltest::ToolResult r =
                terminal ? RunOnTerminal(dir.path(), command + extra) : RunIn(dir.path(), command + extra);
            EXPECT_EQ(r.status, 0) << extra << "\n" << r.err;
            return r;
        };
        tooltest::ToolResult onTerminal = run("", true);
        EXPECT_TRUE(ShowsProgress(onTerminal.err, w.program)) << onTerminal.err;
        EXPECT_TRUE(onTerminal.err.ends_with("\r\x1b[K"))
            << "the line is erased at the end: " << onTerminal.err;

        for (const char* quiet : {" -q", " --quiet"})
            EXPECT_FALSE(ShowsProgress(run(quiet, true).err, w.program)) << quiet;
        tooltest::ToolResult piped = run("", false);
        EXPECT_EQ(piped.err.find(" of "), std::string::npos) << piped.err;
        EXPECT_EQ(piped.out, onTerminal.out) << "what the program prints stays the same";
    }
}

}  // namespace
