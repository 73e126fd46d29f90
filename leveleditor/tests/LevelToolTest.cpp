// leveltool run as a user would: new levels, the level file form, twins, and its answers to wrong use and bad
// files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "engine/io/Files.h"
#include "leveleditor/data/LevelJsonFile.h"
#include "leveleditor/tests/EditorFolderFixture.h"
#include "leveleditor/tests/LevelTestData.h"
#include "testkit/Command.h"

namespace files = engine::files;

namespace {

// The status starts at -1, which no test here expects, so a result that was never filled in cannot
// pass for a success.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class LevelTool : public leveltest::EditorFolderTest {
protected:
    // The arguments go to the shell as they stand, so callers must quote each path with Q, while
    // option words can stay bare. Both streams are sent to files under the fixture's root, which
    // each run overwrites; read one Result before relying on the files of the next.
    Result Run(const std::string& args) {
        std::string out = root / "tool.out", err = root / "tool.err";
        std::string command = testkit::ShellQuoted(std::string(GH_BINARY_DIR) + "/bin/leveltool") + " " +
                              args + " > " + testkit::ShellQuoted(out) + " 2> " + testkit::ShellQuoted(err);
        Result r;
        r.status = testkit::RunCommand(command).status;
        r.out = files::ReadAllText(out);
        r.err = files::ReadAllText(err);
        return r;
    }
    std::string Q(const std::string& s) { return testkit::ShellQuoted(s); }
};

TEST_F(LevelTool, NewWritesTheTwoFilesOfANewLevel) {
    Result r = Run("new --type 1 --id 1 --width 3 --height 3 " + Q(appData));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files::ReadAllText(JsonPath(1, 1)), leveltest::kNewLevelJson);
    EXPECT_EQ(files::ReadAllText(LuaPath(1, 1)), leveltest::kNewLevelLua);

    // Covers the other spelling of options, "--type=2", and "--", after which the folder is taken
    // as an operand. Reading the level back through the store shows that type 2 went to the
    // activity folder.
    r = Run("new --type=2 --id=4 --width=5 --height=2 -- " + Q(appData));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(store->LoadLevelConfig(2, 4)->w, 5);

    // A level file already there is left alone.
    r = Run("new --type 1 --id 1 --width 4 --height 4 " + Q(appData));
    // Status 1 means the command was understood but could not be carried out or found a
    // difference; wrong use gives 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "leveltool: " + JsonPath(1, 1) + ": a level file is there already\n");
    EXPECT_EQ(files::ReadAllText(JsonPath(1, 1)), leveltest::kNewLevelJson);

    // The folders must exist.
    files::DeleteFolder(paths.AP_LUA_LEVEL_CONFIG);
    // Only the twin's folder is gone, and the level file's folder could still take a file. The
    // last expectation therefore shows that a failed run does not leave a level file without its
    // twin.
    r = Run("new --type 1 --id 2 --width 3 --height 3 " + Q(appData));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "leveltool: " + paths.AP_LUA_LEVEL_CONFIG + ": No such file or directory\n");
    EXPECT_FALSE(files::FileExists(JsonPath(1, 2)));
}

TEST_F(LevelTool, CheckWritesTheLevelFileForm) {
    std::string canonical = root / "level_2.json";
    files::WriteAllText(canonical, leveltest::CellLevelJson());
    Result r = Run("check " + Q(canonical));
    EXPECT_EQ(r.status, 0) << r.err;
    // Text already in the form comes back byte for byte with status 0, so even a changed space or
    // a newline at the end would fail here.
    EXPECT_EQ(r.out, leveltest::CellLevelJson());

    // A hand edit: compact text, a key out of place, "chargeCoe": 1. The form comes out, with status 1.
    std::string edited = root / "level_3.json";
    files::WriteAllText(edited, R"({"id": 3, "t": 1, "w": 3, "h": 3, "chargeCoe": 1})");
    r = Run("check " + Q(edited));
    EXPECT_EQ(r.status, 1);
    // Built with the default constructor, because keys absent from the text keep their defaults.
    // "chargeCoe" is not set either, so the comparison also needs its default to be written as
    // 1.0, the form of the 1 in the text.
    LevelConfig expected;
    expected.t = 1;
    expected.id = 3;
    expected.w = expected.h = 3;
    EXPECT_EQ(r.out, LevelEditor::LevelJsonFile::Write(expected));
    EXPECT_EQ(r.err, "leveltool: " + edited + ": not in the level file form (standard output has it)\n");
}

TEST_F(LevelTool, TwinWritesTheLuaTwin) {
    std::string level = root / "level_2.json";
    files::WriteAllText(level, leveltest::CellLevelJson());
    Result r = Run("twin " + Q(level));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, leveltest::kCellLevelLua);
    // The railway cell's null platform is reported on standard error, yet the status stays 0 and
    // standard output holds nothing but the twin.
    EXPECT_NE(r.err.find("object data is null:p"), std::string::npos) << r.err;
}

TEST_F(LevelTool, BadFilesAndWrongUse) {
    // The text has no "id", so the "level 4" in the expected message can only come from the file
    // name. Renaming this file changes the message.
    std::string broken = root / "level_4.json";
    files::WriteAllText(broken, "{\"w\": \"3\"}");
    std::string notJson = root / "notes.json";
    files::WriteAllText(notJson, "{\n");
    std::string array = root / "list.json";
    files::WriteAllText(array, "[]");
    struct Case {
        std::string args;
        int status;
        std::string err;  // the whole of standard error, or its start when it ends with "*"
    };
    // Rows with status 1 get as far as a file; rows with status 2 fail on the command line itself.
    // The number rows sit just outside their limits: type 3 with 2 the highest, width 101 with
    // 100, and id -1 with 0 the lowest. In the "--strict" row the file is broken too, but the
    // unknown option is what gets reported.
    const Case cases[] = {
        {"check " + Q(broken), 1, "leveltool: " + broken + ": level 4: /w: expected a 32-bit integer\n"},
        {"twin " + Q(broken), 1, "leveltool: " + broken + ": level 4: /w: expected a 32-bit integer\n"},
        {"check " + Q(notJson), 1, "leveltool: " + notJson + ": JSON text malformed at line 2*"},
        {"check " + Q(array), 1, "leveltool: " + array + ": the JSON text holds no object, so no level\n"},
        {"check " + Q(root / "missing.json"), 1,
         "leveltool: " + root / "missing.json" + ": No such file or directory\n"},
        {"twin " + Q(root.path()), 1, "leveltool: " + root.path() + ": Is a directory\n"},
        {"", 2, "leveltool: no command given (see leveltool --help)\n"},
        {"frobnicate", 2, "leveltool: unknown command 'frobnicate' (see leveltool --help)\n"},
        {"check", 2, "leveltool: check needs one FILE (see leveltool check --help)\n"},
        {"twin a.json b.json", 2, "leveltool: twin needs one FILE (see leveltool twin --help)\n"},
        {"new --type 1 --id 1 --width 3 --height 3", 2,
         "leveltool: new needs one DIR (see leveltool new --help)\n"},
        {"new --type 3 --id 1 --width 3 --height 3 x", 2,
         "leveltool: --type needs a whole number from 0 to 2, not '3' (see leveltool new --help)\n"},
        {"new --type 1 --id 1 --width 101 --height 3 x", 2,
         "leveltool: --width needs a whole number from 0 to 100, not '101' (see leveltool new --help)\n"},
        {"new --type 1 --id -1 --width 1 --height 3 x", 2,
         "leveltool: --id needs a whole number of at least 0, not '-1' (see leveltool new --help)\n"},
        {"new --type 1 --id 1 --width 1 --height", 2,
         "leveltool: --height needs a value (see leveltool new --help)\n"},
        {"check --strict " + Q(broken), 2,
         "leveltool: unknown option '--strict' (see leveltool check --help)\n"},
        {"new --type 1 --width 1 --height 3 x", 2,
         "leveltool: --id is required (see leveltool new --help)\n"},
    };
    for (const Case& c : cases) {
        // Names the arguments in each failure message, as all rows share the same expectations.
        SCOPED_TRACE(c.args);
        Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status);
        if (size_t star = c.err.find('*'); star != std::string::npos) {
            EXPECT_EQ(r.err.substr(0, star), c.err.substr(0, star)) << r.err;
            EXPECT_TRUE(r.err.ends_with(c.err.substr(star + 1))) << r.err;
            // The free part must still keep to one line: exactly one newline in the whole of
            // standard error.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        } else {
            EXPECT_EQ(r.err, c.err);
        }
    }
    // Help wins over missing operands: "new --help" and "check -h" name no folder or file and
    // still give status 0, with the text on standard output.
    for (const char* help : {"--help", "-h", "new --help", "check -h"}) {
        Result r = Run(help);
        EXPECT_EQ(r.status, 0) << help;
        EXPECT_NE(r.out.find("leveltool"), std::string::npos) << help;
    }
    EXPECT_NE(Run("new --help").out.find("--width"), std::string::npos);
    Result v = Run("--version");
    EXPECT_EQ(v.status, 0);
    // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
    // version itself open.
    EXPECT_EQ(v.out.rfind("leveltool ", 0), 0u);
}

}  // namespace
