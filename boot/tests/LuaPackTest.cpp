// The Lua bundles as files: the package cipher checked against an implementation of its layout written here
// over OpenSSL, the packer's grouping, and the luapack tool run as a user runs it.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/wait.h>

#include <cstdio>

#include "engine/assets/TextAsset.h"
#include "testkit/Command.h"
#include "testkit/boot/LuaHostFixture.h"

namespace {

using engine::Bytes;

// ---- the package format, written from its description

Bytes EcbPkcs7(engine::ByteView plain, const std::string& keyText) {
    // The key text is cut to 32 bytes or filled up with 'D' to that length: "abc" becomes "abc"
    // and 29 times 'D'. AES-256 needs exactly 32 bytes.
    std::string key = keyText.substr(0, 32);
    key.resize(32, 'D');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // PKCS#7 adds 1 to 16 bytes, a whole block when the input is already a multiple of 16, so 16
    // spare bytes are enough.
    Bytes out(plain.size() + 16);
    int n1 = 0, n2 = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                       nullptr);
    EVP_EncryptUpdate(ctx, out.data(), &n1, plain.data(), static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(ctx, out.data() + n1, &n2);
    EVP_CIPHER_CTX_free(ctx);
    // Cuts the buffer to what was written. For 20 bytes of input it holds 36, while the two calls
    // write 16 and 16, so 32 remain.
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

Bytes FastFile(engine::ByteView p, const std::string& key) {
    if (p.size() <= 1024) return EcbPkcs7(p, key);
    // The first 1024 bytes become 1040, since a full padding block follows them. The tail is
    // appended unencrypted from offset 1040 on.
    Bytes file = EcbPkcs7(p.first(1024), key);
    file.insert(file.end(), p.begin() + 1024, p.end());
    // Masks the first byte of each 16-byte step of the tail with a byte from an even position of
    // the plain head. Step 0 uses p[0], step 1 p[2], step 511 p[1022], and step 512 starts over at
    // p[0].
    for (size_t k = 0; 1024 + 16 * k < p.size(); ++k)
        file[1040 + 16 * k] = p[1024 + 16 * k] ^ p[2 * (k % 512)];
    return file;
}

std::string Hex(engine::ByteView b) {
    std::string s;
    // Two hex digits and the terminating zero that snprintf writes.
    char buf[3];
    for (uint8_t c : b) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        s += buf;
    }
    return s;
}

Bytes Pattern(size_t n) {
    Bytes p(n);
    // The period 251 is prime and shares no factor with 16 or 1024, so a block or mask taken from
    // the wrong place shows up as different bytes.
    for (size_t i = 0; i < n; ++i)
        p[i] = static_cast<uint8_t>(i % 251);
    return p;
}

class LuaBundleFiles : public boottest::LuaHostTest {};

TEST_F(LuaBundleFiles, TheCipherMatchesItsLayoutUnderTheLuaBundleKey) {
    // The layout written here gives the format's published vector (empty content, the empty key text); the
    // shipped key is the settings file's, whatever its value.
    EXPECT_EQ(Hex(FastFile({}, "")), "aac642991e8b03ba12ab6b2811f91a6e");
    const std::string key = Key();
    Bytes f1041 = FastFile(Pattern(1041), key);
    ASSERT_EQ(f1041.size(), 1057u);
    // The tail is plain bytes 1024 to 1040. The first is 1024 % 251 = 20, hex 14, masked with p[0]
    // = 0, so unchanged. The last is 36, hex 24, masked with p[2] = 2, which gives 26. The fifteen
    // between are not masked.
    EXPECT_EQ(Hex(engine::ByteView(f1041).subspan(1040)), "1415161718191a1b1c1d1e1f2021222326");
    for (size_t n : {0, 1, 15, 16, 1023, 1024, 1025, 1040, 1041, 1056, 9216, 9217, 9233, 20000}) {
        SCOPED_TRACE(n);
        Bytes plain = Pattern(n);
        Bytes file = FastFile(plain, key);
        // Up to 1024 bytes the padding rounds up to the next block: 15 gives 16, 16 gives 32.
        // Above that the file is always 16 longer, so 1025 gives 1041.
        EXPECT_EQ(file.size(), n <= 1024 ? 16 * (n / 16 + 1) : n + 16);
        EXPECT_EQ(AesFast::Encrypt(plain, key), file);
        EXPECT_EQ(AesFast::Decrypt(file, key), plain);
    }
    // From 9217 bytes on the mask starts again: plain position 9216 is masked with M[0] = P[0].
    Bytes p = Pattern(9217);
    // This is offset 9232, the last byte of the 9233-byte file. Without the restart the mask would
    // be p[1024] = 20 instead of p[0] = 0, and the byte would differ.
    EXPECT_EQ(FastFile(p, key)[1040 + 16 * 512], p[9216] ^ p[0]);
}

TEST_F(LuaBundleFiles, TheHostReadsBundlesEncryptedByTheLayoutWrittenHere) {
    std::vector<luapack::Script> scripts;
    for (const auto& [path, text] : boottest::GameScripts())
        scripts.push_back({path, engine::ToBytes(text)});
    // A long comment of letters that do not compress takes the game bundle past 9233 bytes (a tail whose mask
    // wraps) and past the 64 KiB pieces the host reads it in, ending inside a block.
    const std::string comment = boottest::Letters(200003);
    scripts.push_back({"game/big.lua", engine::ToBytes("--[[" + comment + "]] return 7")});
    luapack::AddBootstrap(scripts);
    luapack::Pack pack = luapack::Build(std::move(scripts));
    // The files are written with the cipher from this test, not with AesFast, so the host's
    // reading is checked against the layout and not against its own counterpart.
    for (const luapack::Bundle& b : pack.bundles)
        engine::files::WriteAllBytes(AssetsPath() + "/" + b.name, FastFile(b.plain, Key()));
    engine::files::WriteAllBytes(AssetsPath() + "/luaconfig", FastFile(pack.list, Key()));
    // Makes sure that the game bundle really spans more than one read piece. If it compressed
    // better, the test would pass without covering that.
    ASSERT_GT(engine::files::Length(AssetsPath() + "/lua_game"), 65536 + 32768);
    ASSERT_TRUE(host->Init()) << host->StartError();
    EXPECT_EQ(Eval<int>("require('game.big')"), 7);
    EXPECT_EQ(Eval<int>("Trace.version"), 1);
}

TEST_F(LuaBundleFiles, ThePackerGroupsScriptsByFolderAndListsEveryBundle) {
    std::vector<luapack::Script> scripts = {
        {"ui/login/panel.lua", engine::ToBytes("return 1")},
        {"Main.lua", engine::ToBytes("function Main() end")},
        {"UI/Main.lua", engine::ToBytes("return 2")},
        {"ui/other.lua", engine::ToBytes("return 3")},
    };
    EXPECT_TRUE(luapack::AddBootstrap(scripts));
    // The second call finds a bootstrap already in the list, adds nothing and says so by returning
    // false.
    EXPECT_FALSE(luapack::AddBootstrap(scripts));
    luapack::Pack pack = luapack::Build(scripts);
    ASSERT_EQ(pack.bundles.size(), 3u);
    // The folder path is lower-cased and joined with underscores after "lua", and scripts without
    // a folder go to "lua" itself. So "UI/Main.lua" and "ui/other.lua" share lua_ui, while
    // ui/login has a bundle of its own.
    EXPECT_EQ(pack.listText, "lua\nlua_ui\nlua_ui_login\n");
    EXPECT_EQ(pack.bundles[0].assets, (std::vector<std::string>{"Bootstrap.lua.bytes", "Main.lua.bytes"}));
    EXPECT_EQ(pack.bundles[1].assets, (std::vector<std::string>{"Main.lua.bytes", "other.lua.bytes"}));
    EXPECT_EQ(pack.bundles[2].assets, std::vector<std::string>{"panel.lua.bytes"});
    EXPECT_EQ(luapack::Build(scripts).bundles[1].plain,
              pack.bundles[1].plain);  // the same input, the same bytes

    engine::AssetBundle* list = engine::AssetBundle::OpenMemory(pack.list);
    ASSERT_NE(list->Load<engine::TextAsset>("LuaConfig"), nullptr);
    EXPECT_EQ(list->Load<engine::TextAsset>("LuaConfig")->Text(), pack.listText);
    engine::AssetBundle* ui = engine::AssetBundle::OpenMemory(pack.bundles[1].plain);
    EXPECT_EQ(ui->Name(), "lua_ui");
    EXPECT_EQ(ui->Load<engine::TextAsset>("other.lua.bytes")->Text(), "return 3");
}

TEST_F(LuaBundleFiles, ThePackerRefusesScriptsTheRuleCannotTellApartAndBadPaths) {
    // Turns the outcome into text, the error message or "accepted", so that each check below fits
    // on one line.
    auto refused = [](std::vector<std::pair<std::string, std::string>> files) -> std::string {
        std::vector<luapack::Script> scripts;
        for (auto& [path, text] : files)
            scripts.push_back({path, engine::ToBytes(text)});
        try {
            luapack::Build(scripts);
        } catch (const engine::ArgumentError& e) {
            return e.what();
        }
        return "accepted";
    };
    EXPECT_EQ(refused({{"UI/Main.lua", ""}, {"ui/main.lua", ""}}),
              "the scripts \"UI/Main.lua\" and \"ui/main.lua\" both become the asset \"main.lua.bytes\" of "
              "the bundle "
              "\"lua_ui\"");
    // The underscore in a folder name and the one that joins folders look the same: "a_b" and
    // "a/b" both give lua_a_b.
    EXPECT_NE(refused({{"a_b/c.lua", ""}, {"a/b/c.lua", ""}}).find("both become the asset \"c.lua.bytes\""),
              std::string::npos);
    EXPECT_NE(refused({{"/abs.lua", ""}}).find("is absolute"), std::string::npos);
    EXPECT_NE(refused({{"a/../b.lua", ""}}).find("segment"), std::string::npos);
    EXPECT_NE(refused({{"a\\b.lua", ""}}).find("backslash"), std::string::npos);
    EXPECT_NE(refused({{"readme.txt", ""}}).find("does not end in"), std::string::npos);
    EXPECT_EQ(refused({{"a/b.lua", ""}, {"a/c.lua", ""}}), "accepted");
}

// ---- the tool

using ToolRun = testkit::CommandResult;
ToolRun Luapack(const std::string& args) {
    // Error output is merged into the captured text, so the checks on messages see both streams.
    return testkit::RunCommand(fwtest::Tool("luapack") + " " + args + " 2>&1");
}

TEST_F(LuaBundleFiles, TheToolPacksAFolderThatTheHostStartsFrom) {
    const std::string src = root / "scripts";
    for (const auto& [path, text] : boottest::GameScripts())
        Put(src + "/" + path, text);
    // The tool passes over files that are not Lua scripts, whereas luapack::Build refuses such a
    // path when it is handed one.
    Put(src + "/notes.txt", "not a script");
    ToolRun help = Luapack("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: luapack SRC_DIR OUT_DIR --secrets FILE"), std::string::npos);
    ToolRun run = Luapack(src + " " + AssetsPath() + " --secrets " + fwtest::ShippedSecrets());
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("lua\t2\t"), std::string::npos) << run.out;  // Main.lua and the bootstrap
    EXPECT_NE(run.out.find("lua_game\t1\t"), std::string::npos);
    // Three is the number of bundles in the list: lua, lua_game and lua_ui.
    EXPECT_NE(run.out.find("luaconfig\t3\t"), std::string::npos);
    EXPECT_EQ(run.out.find("Key"), std::string::npos);
    ASSERT_TRUE(host->Init()) << host->StartError();
    EXPECT_EQ(Eval<std::string>("Trace.ui"), "ui main");
}

TEST_F(LuaBundleFiles, TheToolWritesNothingForBadInputAndSaysHowToUseIt) {
    const std::string src = root / "scripts";
    // The two folders differ in case alone, so this clash needs a case-sensitive file system.
    // Elsewhere the second file would overwrite the first.
    Put(src + "/UI/Main.lua", "");
    Put(src + "/ui/Main.lua", "");
    const std::string out = root / "out";
    ToolRun clash = Luapack(src + " " + out + " --secrets " + fwtest::ShippedSecrets());
    EXPECT_EQ(clash.status, 1);
    EXPECT_NE(clash.out.find("both become the asset"), std::string::npos) << clash.out;
    // The output folder must not even be created: the scripts are checked before anything is
    // written.
    EXPECT_FALSE(engine::files::FolderExists(out));
    ToolRun noKey = Luapack(src + " " + out + " --secrets " + (root / "missing.ini"));
    EXPECT_EQ(noKey.status, 1);
    // Status 2 stands for a wrong command line, here the missing --secrets option. Status 1 is for
    // well-formed calls whose input is bad.
    EXPECT_EQ(Luapack(src + " " + out).status, 2);
    EXPECT_EQ(Luapack(src + " --secrets x").status, 2);
    EXPECT_EQ(Luapack("--frobnicate").status, 2);
    ToolRun empty = Luapack((root / "nothing") + " " + out + " --secrets " + fwtest::ShippedSecrets());
    EXPECT_EQ(empty.status, 1);
}

}  // namespace
