// The json2lua tool: standard input to standard output, its options and its exit status.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The status stays at -1, which no exit status can be, when the command did not end by exiting
// normally.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class Json2LuaTool : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in the buffer it is given, so it needs a string
        // that may be written to.
        std::string pattern = (fs::temp_directory_path() / "gh-json2lua-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Set only once the directory exists, so TearDown has nothing to remove if its creation
        // failed.
        m_dir = pattern;
    }
    void TearDown() override {
        // With an error code remove_all does not throw when removal fails, so cleaning up cannot
        // fail a test.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // Binary mode keeps the bytes unchanged. A file that cannot be opened reads as an empty
    // string.
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    Result Run(const std::string& args, const std::string& input) {
        {
            // The enclosing block closes the file, and so flushes it, before the command reads it.
            std::ofstream in(m_dir / "in", std::ios::binary);
            in << input;
        }
        // The paths are quoted for the shell, whereas `args` is not, so it may hold several
        // options or none.
        std::string command = std::string("'") + GH_BINARY_DIR + "/bin/json2lua' " + args + " < '" +
                              (m_dir / "in").string() + "' > '" + (m_dir / "out").string() + "' 2> '" +
                              (m_dir / "err").string() + "'";
        int raw = std::system(command.c_str());
        Result r;
        // std::system gives a wait status, from which the exit status has to be extracted.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Slurp(m_dir / "out");
        r.err = Slurp(m_dir / "err");
        return r;
    }

    fs::path m_dir;
};

TEST_F(Json2LuaTool, CompactByDefaultPrettyOnRequest) {
    const std::string json = "{\"a\":1,\"bb\":{\"c\":true},\"d\":[1,2]}\n";
    Result compact = Run("", json);
    EXPECT_EQ(compact.status, 0) << compact.err;
    EXPECT_EQ(compact.out, "return {a=1,bb={c=true},d={1,2}}");
    EXPECT_EQ(compact.err, "");

    Result pretty = Run("--pretty", json);
    EXPECT_EQ(pretty.status, 0) << pretty.err;
    EXPECT_EQ(pretty.out,
              "return \n{\n    a = 1,\n    bb = {\n        c = true\n    },\n    d  = {\n        1,\n        "
              "2\n    }\n}\n");
}

TEST_F(Json2LuaTool, NullMemberWarnsOnStandardError) {
    // A null member is only a warning: the text is still written in full and the status is 0.
    Result r = Run("", R"({"k":null})");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "return {k=nil}");
    EXPECT_NE(r.err.find("object data is null:k"), std::string::npos) << r.err;
}

TEST_F(Json2LuaTool, BadJsonFailsWithItsPositionAndNoOutput) {
    // The missing value stands on the second line, so the message must count line breaks. The
    // column is left open.
    Result r = Run("", "{\"a\":1,\n \"b\": }");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("json2lua: JSON text malformed at line 2, column"), std::string::npos) << r.err;

    Result empty = Run("--pretty", "");
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.out, "");
}

TEST_F(Json2LuaTool, HelpAndWrongArguments) {
    Result help = Run("--help", "");
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 tries only the start of the text, so this checks that the help begins
    // with the usage line.
    EXPECT_EQ(help.out.rfind("usage: json2lua", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--pretty"), std::string::npos);

    // The input is valid JSON, so the status 2 can come only from the option; bad input gives 1.
    Result wrong = Run("--compact", "{}");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_NE(wrong.err.find("unknown option '--compact'"), std::string::npos) << wrong.err;
}

}  // namespace
