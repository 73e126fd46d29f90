// No shipped secret is copied into the tree: the keys, salts, tokens and passports of the settings file
// (app/config/secrets.ini) are read from it where they are needed (testkit/ShippedSettings.h,
// VAvivozozo::Secrets), so a changed value changes no test and no source holds one. The scan looks for every
// value of the file's [Secrets] section as text, as the hexadecimal digits of its bytes (either case), and
// for a Base64 value as the digits of the bytes it stands for, in every file below the root except the
// settings file itself, the documentation (whose worked examples show the sample's values), the sample's
// development key pair (app/sample/dev/: its private half holds the public log key the settings name, as
// every private key holds its public one), hidden folders and build folders. The addresses of the log service
// are settings too, but not secret, and are not looked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/text/Text.h"
#include "testkit/ShippedSettings.h"
#include "testkit/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A form of a setting's value that counts as a copy.
struct Form {
    std::string name;  // "LuaBundleKey", "LuaBundleKey (hexadecimal)", ...
    std::string text;
};

std::vector<Form> FormsOf(const std::map<std::string, std::string, std::less<>>& settings) {
    std::vector<Form> forms;
    for (const auto& [name, value] : settings) {
        if (value.size() < 8 || value.starts_with("http://") || value.starts_with("https://")) continue;
        forms.push_back({name, value});
        const engine::ByteView bytes = engine::AsBytes(value);
        forms.push_back({name + " (hexadecimal)", engine::text::HexLower(bytes)});
        forms.push_back({name + " (hexadecimal)", engine::text::HexUpper(bytes)});
        if (std::optional<std::vector<uint8_t>> decoded = engine::text::Base64Decode(value);
            decoded && decoded->size() >= 8) {
            forms.push_back({name + " (decoded, hexadecimal)", engine::text::HexLower(*decoded)});
            forms.push_back({name + " (decoded, hexadecimal)", engine::text::HexUpper(*decoded)});
        }
    }
    return forms;
}

// "<path>: <form>" for every form found in a file below the root, in path order.
std::vector<std::string> FindCopies(const fs::path& root, const std::vector<Form>& forms) {
    const fs::path skipped[] = {"app/config/secrets.ini", "docs", "app/sample/dev"};
    std::vector<std::string> found;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        const std::string name = it->path().filename().string();
        const bool hidden = name.starts_with(".");
        const bool skip = std::find(std::begin(skipped), std::end(skipped), relative) != std::end(skipped);
        if (it->is_directory() && (hidden || name.starts_with("build") || skip)) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && !it->is_symlink() && !skip) files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(root / file, std::ios::binary);
        const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (const Form& form : forms)
            if (content.find(form.text) != std::string::npos)
                found.push_back(file.string() + ": " + form.name);
    }
    return found;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(SecretsScan, TheTreeHoldsNoCopyOfAShippedSecret) {
    const std::vector<Form> forms = FormsOf(testkit::ShippedSettings());
    ASSERT_FALSE(forms.empty()) << "the settings file holds no secret to look for";
    const std::vector<std::string> copies = FindCopies(GH_SOURCE_DIR, forms);
    EXPECT_TRUE(copies.empty()) << "read these from the settings file instead (testkit/ShippedSettings.h):\n"
                                << Lines(copies);
}

TEST(SecretsScan, APlantedCopyIsFoundInEveryForm) {
    const auto settings = testkit::ShippedSettings();
    const std::string key = settings.at("LuaBundleKey");
    const std::string salt = settings.at("AesDefaultSalt");
    const std::string passport = settings.at("LogUploadPassportInner");
    const std::string desKey = settings.at("KeychainSaveKey");
    struct Case {
        std::string file, text, expected;  // expected: the report's line, "" when nothing is to be found
    } cases[] = {
        {"engine/tests/CryptoTest.cpp", "{\"" + key + "DDDDDDD\", \"\"},", "LuaBundleKey"},
        {"boot/tests/lua/LuaUtilityTest.lua", "Check.Equal(t, \"" + passport + "\")",
         "LogUploadPassportInner"},
        {"framework/tests/DesTest.cpp", "EXPECT_EQ(Des::Encrypt(\"game\", \"" + desKey + "\"), x);",
         "KeychainSaveKey"},
        {"engine/tests/KeyTest.cpp", engine::text::HexLower(engine::AsBytes(key)),
         "LuaBundleKey (hexadecimal)"},
        {"bench/bench_x.cpp", engine::text::HexUpper(engine::AsBytes(key)), "LuaBundleKey (hexadecimal)"},
        {"boot/tests/SaltTest.cpp", "salt = " + engine::text::HexLower(*engine::text::Base64Decode(salt)),
         "AesDefaultSalt (decoded, hexadecimal)"},
        {"app/config/secrets.ini", "[Secrets]\nLuaBundleKey=" + key + "\n", ""},
        {"docs/formats.md", "Under the key " + key, ""},
        {"build/generated.cpp", key, ""},
        {".git/objects/x", key, ""},
        {"app/sample/notes.txt", "the log service at https://olupload.gamehost.invalid", ""},
    };
    const std::vector<Form> forms = FormsOf(settings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testkit::TempFolder root;
        Write(fs::path(root.path()) / c.file, c.text);
        const std::vector<std::string> found = FindCopies(root.path(), forms);
        if (c.expected.empty()) {
            EXPECT_TRUE(found.empty()) << Lines(found);
        } else {
            EXPECT_NE(std::find(found.begin(), found.end(), c.file + ": " + c.expected), found.end())
                << Lines(found);
        }
    }
}

}  // namespace
