// The tools refuse what would spoil their output: pkgcrypt a second encryption and an empty key, luapack a
// script that does not compile; json2lua reads a file or "-", mkupdate's base address is http(s), and
// xlogcat's exit status tells damage from a missing key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "native/xlog/Crypto.h"
#include "native/xlog/Writer.h"
#include "testkit/TempFolder.h"
#include "tools/tests/ToolRun.h"

namespace {

using tooltest::Program;
using tooltest::RunIn;

// Follows the same two files through layers of encryption: one under k, a second under another key
// put on and taken off, a second under k by force, then both k layers removed. Each step starts
// from the state the last one left, so the order matters.
TEST(ToolGuards, PkgcryptEncryptsAFileOnceUnlessForced) {
    testkit::TempFolder dir;
    const std::vector<std::pair<std::string, std::string>> plain = {
        {"small.txt", "return 1"}, {"large.bytes", std::string(5000, 'x') + "end"}};
    engine::files::CreateFolder(dir / "pkg");
    for (const auto& [name, text] : plain)
        engine::files::WriteAllText(dir / ("pkg/" + name), text);
    auto read = [&](const std::string& name) { return engine::files::ReadAllText(dir / ("pkg/" + name)); };
    // Runs inside the temporary folder, which is why the messages name the files by the relative
    // path pkg/...
    auto pkgcrypt = [&](const std::string& args) {
        return RunIn(dir.path(), Program("pkgcrypt") + " " + args);
    };

    tooltest::ToolResult first = pkgcrypt("encrypt --key k pkg");
    ASSERT_EQ(first.status, 0) << first.err;
    // The bytes under a single layer of k, against which both the refused and the forced second
    // run are compared.
    const std::string once = read("large.bytes");

    tooltest::ToolResult again = pkgcrypt("encrypt --key k pkg");
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.out, "0 files encrypted\n");
    // Both files must be named, so a refusal of one does not end the run before the other is
    // looked at.
    for (const auto& [name, text] : plain)
        EXPECT_NE(again.err.find("pkgcrypt: pkg/" + name + ": already in the package format under this key"),
                  std::string::npos)
            << again.err;
    EXPECT_EQ(read("large.bytes"), once) << "a refused file stays as it was";
    EXPECT_EQ(pkgcrypt("encrypt --key other pkg").status, 0)
        << "under another key it is content like any other";
    // Takes the outer layer off again, leaving the files under k alone; the forced run below
    // builds on that.
    EXPECT_EQ(pkgcrypt("decrypt --key other pkg").status, 0);

    ASSERT_EQ(pkgcrypt("encrypt --key k --force pkg").status, 0);
    // Different bytes show that --force really added a second layer and did not just report
    // success.
    EXPECT_NE(read("large.bytes"), once);
    // One decryption for each layer of k; the plain text is back only after the second.
    ASSERT_EQ(pkgcrypt("decrypt --key k pkg").status, 0);
    ASSERT_EQ(pkgcrypt("decrypt --key k pkg").status, 0);
    for (const auto& [name, text] : plain)
        EXPECT_EQ(read(name), text) << name;

    // The shell turns these into an empty separate argument and an empty value after the equals
    // sign; both spellings must be refused. The status is 2, for a wrong command line, where the
    // refused files above gave 1.
    for (const char* empty : {"--key ''", "--key=''"}) {
        tooltest::ToolResult r = pkgcrypt(std::string("encrypt ") + empty + " pkg");
        EXPECT_EQ(r.status, 2) << empty;
        EXPECT_EQ(r.err, "pkgcrypt: --key must not be empty to encrypt (see pkgcrypt encrypt --help)\n");
    }
    // The files are plain text at this point, so any encryption under the empty key would show
    // here.
    for (const auto& [name, text] : plain)
        EXPECT_EQ(read(name), text) << "an empty key touches nothing";
}

TEST(ToolGuards, LuapackRefusesAScriptThatDoesNotCompile) {
    testkit::TempFolder dir;
    engine::files::CreateFolder(dir / "scripts/ui");
    engine::files::WriteAllText(dir / "scripts/Main.lua",
                                "\xEF\xBB\xBFreturn 1\n");  // a byte-order mark is fine
    engine::files::WriteAllText(dir / "scripts/ui/panel.lua", "local x = 1\n\nif then end\n");
    const std::string command = Program("luapack") + " scripts out --secrets '" + std::string(GH_SOURCE_DIR) +
                                "/app/config/secrets.ini'";
    tooltest::ToolResult r = RunIn(dir.path(), command);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "luapack: scripts/ui/panel.lua: line 3: unexpected symbol near 'then'\n");
    // Main.lua compiles, yet it is not written either: one bad script holds back the whole output.
    EXPECT_FALSE(engine::files::FolderExists(dir / "out")) << "nothing is written";

    // Only the condition is added and the command stays the same, so the success that follows
    // shows that the script alone caused the refusal.
    engine::files::WriteAllText(dir / "scripts/ui/panel.lua", "local x = 1\n\nif x then end\n");
    r = RunIn(dir.path(), command);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(engine::files::FileExists(dir / "out/luaconfig"));
}

TEST(ToolGuards, Json2luaReadsAFileOrStandardInput) {
    testkit::TempFolder dir;
    engine::files::WriteAllText(dir / "doc.json", R"({"a":[1,2]})");
    const std::string json2lua = Program("json2lua");
    // The shell handles the redirection, so the program sees a file name, a lone "-", no argument
    // at all, and a name after "--". All four must give the same output.
    for (const std::string args : {"doc.json", "- < doc.json", "< doc.json", "-- doc.json"}) {
        tooltest::ToolResult r = RunIn(dir.path(), json2lua + " " + args);
        EXPECT_EQ(r.status, 0) << args << ": " << r.err;
        EXPECT_EQ(r.out, "return {a={1,2}}") << args;
    }
    engine::files::WriteAllText(dir / "bad.json", "{\"a\":\n");
    tooltest::ToolResult bad = RunIn(dir.path(), json2lua + " bad.json");
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.err.starts_with("json2lua: bad.json: JSON text malformed at line 2")) << bad.err;
    // Standard output stays empty on failure, so a redirected result never holds part of a table.
    EXPECT_EQ(bad.out, "");
    // The second file is malformed, but the complaint is about the number of files: that is
    // checked before bad.json is parsed.
    tooltest::ToolResult two = RunIn(dir.path(), json2lua + " doc.json bad.json");
    EXPECT_EQ(two.status, 2);
    EXPECT_EQ(two.err, "json2lua: give one FILE at most (see json2lua --help)\n");
}

TEST(ToolGuards, MkupdateNamesOnlyAnHttpBaseAddress) {
    struct Case {
        const char* url;
        bool taken;
    } cases[] = {{"http://cdn.example/app/", true},
                 {"HTTPS://cdn.example", true},
                 {"ftp://cdn.example/app", false},
                 {"cdn.example/app", false},
                 {"http://", false},
                 {"file:///etc", false},
                 {"http:///etc", false},
                 {"javascript:alert(1)", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A fresh folder for each address, so that an out folder written for a taken one cannot be
        // mistaken for output of a refused one.
        testkit::TempFolder dir;
        engine::files::CreateFolder(dir / "old");
        engine::files::CreateFolder(dir / "new");
        engine::files::WriteAllText(dir / "new/ui", "ui");
        // The single quotes keep the shell from reading the parentheses in the javascript address
        // as its own syntax.
        tooltest::ToolResult r =
            RunIn(dir.path(), Program("mkupdate") + " --patch-version 1 --app-version 1.0 --base-url '" +
                                  c.url + "' old new out");
        if (c.taken) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(engine::files::ReadAllText(dir / "out/update.ini").find("PatchInfoUrl="),
                      std::string::npos);
        } else {
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, "mkupdate: --base-url must be an http:// or https:// address, not '" +
                                 std::string(c.url) + "' (see mkupdate --help)\n");
            EXPECT_FALSE(engine::files::FolderExists(dir / "out")) << "nothing is written";
        }
    }
}

TEST(ToolGuards, XlogcatTellsDamageFromAMissingKey) {
    testkit::TempFolder dir;
    auto keys = xlog::KeyPair::Generate();
    ASSERT_TRUE(keys);
    // The private key as hexadecimal text with a newline, readable and writable by the owner only;
    // --key must accept it in this form.
    engine::files::WriteAllText(dir / "service.key", xlog::HexKey(keys->privateKey) + "\n", 0600);
    engine::files::WriteAllText(dir / "garbage.key", "not a key\n");
    // One log in the clear and one encrypted, one entry each.
    for (bool encrypt : {false, true}) {
        xlog::WriterOptions o;
        o.folder = dir / (encrypt ? "sealed" : "clear");
        o.encrypt = encrypt;
        if (encrypt) o.publicKey = keys->publicKey;
        // A fixed day makes the file name log-20240506.xlog whatever the clock says, and the paths
        // below rely on it.
        o.dayOf = [](int64_t) { return std::string("20240506"); };
        xlog::Writer w(o);
        w.Write(3, "warned\n");
        w.FlushSync();
    }
    const std::string clear = dir / "clear/log-20240506.xlog", sealed = dir / "sealed/log-20240506.xlog";
    const std::string bytes = engine::files::ReadAllText(clear);
    // Dropping the last three bytes leaves the log's end incomplete, which must count as damage.
    engine::files::WriteAllText(dir / "torn.xlog", bytes.substr(0, bytes.size() - 3));

    struct Case {
        std::string args;
        // 0 when all was read, 1 for damage, 2 for a wrong command line or a file that cannot be
        // used, 3 when only the key is missing. With several troubles in one run, 2 wins over 1
        // and 1 over 3, as the rows with two files show.
        int status;
        const char* err;  // a part of standard error ("" for none at all)
    } cases[] = {
        {"'" + clear + "'", 0, ""},
        {"--key service.key '" + sealed + "'", 0, ""},
        {"'" + sealed + "'", 3, "encrypted segment, and no private key was given"},
        {"torn.xlog", 1, "torn"},
        {"torn.xlog '" + sealed + "'", 1, "no private key"},  // damage wins over a missing key
        {"missing.xlog torn.xlog", 2, "xlogcat: missing.xlog: No such file or directory"},
        {"--key garbage.key '" + clear + "'", 2, "xlogcat: garbage.key: holds neither"},
        {"--min-level 6 '" + clear + "'", 2, "--min-level needs a whole number from 0 to 5, not '6'"},
        {"--min-level 5 '" + clear + "'", 0, ""},
    };
    for (const Case& c : cases) {
        tooltest::ToolResult r = RunIn(dir.path(), Program("xlogcat") + " " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        // The empty string needs its own branch: find would match it in any text, so unexpected
        // messages would go unnoticed.
        if (*c.err)
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
        else
            EXPECT_EQ(r.err, "") << c.args;
    }
    // Status 0 alone does not show that the entry was decrypted, so its text is looked for in the
    // output.
    EXPECT_NE(
        RunIn(dir.path(), Program("xlogcat") + " --key service.key '" + sealed + "'").out.find("warned"),
        std::string::npos);
}

}  // namespace
