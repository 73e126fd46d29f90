// The layering rule of docs/architecture.md ("Layers") holds on the tree, and the check finds what breaks it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/layering/Layering.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string; no error is raised here.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The parent folders come first because an ofstream does not create them. The stream is a
// temporary, so the text is flushed and the file closed by the end of the statement, before a
// check reads the tree. An existing file is overwritten.
void Write(const fs::path& root, const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
}

// One line per violation, and the empty string for none. Comparing the result with "" therefore
// both decides the test and prints the whole list when it fails.
std::string Describe(const std::vector<layering::Violation>& found) {
    std::string out;
    for (auto& v : found)
        out += v.file + ":" + std::to_string(v.line) + " " + v.included + ": " + v.message + "\n";
    return out;
}

// A small tree of its own: a core, two engine subfolders, a lua layer, two subsystems, a kit and a program.
constexpr const char* kRules = R"(
Some prose.

```layers
engine:
engine/text: engine
engine/ui: engine/text
lua: engine/*
framework: lua
boot: framework
testkit: engine/*
app: *
```
)";

class PlantedTree : public ::testing::Test {
protected:
    // Every file planted here must keep the rules, since the cases below expect exactly one
    // violation once a single file is added.
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the string must be writable, and root
        // is taken from it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "gamehost-layers-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        Write(root, "engine/Player.h", "#pragma once\n#include <vector>\n");
        Write(root, "engine/text/Text.h", "#include \"engine/Player.h\"\n");
        Write(root, "engine/ui/Button.cpp",
              "#include \"engine/text/Text.h\"\n#include \"engine/Player.h\"\n");
        // Button.h is not in the tree, only Button.cpp is: an include is judged by its path,
        // whether or not the target exists. Local.h has no folder in its path and must pass too.
        Write(root, "lua/State.cpp", "#include \"engine/ui/Button.h\"\n#include \"Local.h\"\n");
        Write(root, "framework/audio/Mgr.cpp", "#include \"lua/State.h\"\n#include \"nlohmann/json.hpp\"\n");
        Write(root, "boot/Boot.cpp", "#include \"framework/audio/Mgr.h\"\n#include \"engine/text/Text.h\"\n");
        Write(root, "testkit/Kit.h", "#include \"engine/Player.h\"\n");
        // A tests folder may use the testkit although the list of boot does not name it, and may
        // include files of its own tests.
        Write(root, "boot/tests/BootTest.cpp",
              "#include \"boot/Boot.h\"\n#include \"boot/tests/Fixture.h\"\n#include \"testkit/Kit.h\"\n");
        Write(root, "app/main.cpp", "#include \"boot/Boot.h\"\n");
        Write(root, "build/generated.cpp", "#include \"app/main.h\"\n");  // build folders are not sources
    }

    // The error_code form does not throw, so a failed clean-up leaves the test's result alone.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Walks the tree afresh on every call, so files written or removed since the last call count.
    std::vector<layering::Violation> Run() {
        return layering::Check(root.string(), layering::ParseRules(kRules));
    }

    fs::path root;
};

TEST_F(PlantedTree, ATreeThatKeepsItsLayersPasses) {
    EXPECT_EQ(Describe(Run()), "");
}

TEST_F(PlantedTree, EachWayOfBreakingTheRuleIsFoundWithItsFileAndLine) {
    struct Case {
        const char* file;
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        // an upward include in the core, one between subsystems, one out of an engine subfolder
        {"engine/Scene.cpp", "#include <map>\n#include \"engine/ui/Button.h\"\n", 2,
         "engine may not include engine/ui"},
        {"framework/Log.cpp", "#include \"boot/Boot.h\"\n", 1, "framework may not include boot"},
        {"engine/text/Format.cpp", "#include \"lua/State.h\"\n", 1, "engine/text may not include lua"},
        // test kits only from tests, tools and benchmarks; no folder includes another folder's tests
        {"app/main2.cpp", "#include \"testkit/Kit.h\"\n", 1, "app may not include testkit"},
        {"framework/Audio.cpp", "#include \"boot/tests/Fixture.h\"\n", 1, "includes the tests of boot"},
        {"framework/tests/T.cpp", "#include \"boot/Boot.h\"\n", 1,
         "the tests of framework may not include boot"},
        // a folder of a split folder that the list does not name
        {"engine/video/Video.cpp", "#include \"engine/Player.h\"\n", 0, "no layer holds this file"},
        {"lua/X.cpp", "#include \"engine/video/Video.h\"\n", 1, "includes a file that no layer holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Write(root, c.file, c.text);
        auto found = Run();
        // Exactly one: the planted file must be found and the rest of the tree must stay quiet.
        // Stopping here on a mismatch also keeps found[0] below from reading an empty vector.
        ASSERT_EQ(found.size(), 1u) << Describe(found);
        EXPECT_EQ(found[0].file, c.file);
        EXPECT_NE(found[0].message.find(c.message), std::string::npos) << found[0].message;
        EXPECT_EQ(found[0].line, c.line);
        // Without this the next case would find two violations. It also means that Video.cpp is
        // gone when lua/X.cpp names its folder, so that include is refused by its path alone.
        fs::remove(root / c.file);
    }
}

TEST(LayerRules, AreClosedTransitivelyAndRefuseWhatTheyCannotMean) {
    auto rules = layering::ParseRules(kRules);
    // layers and allowed run in parallel: entry i of one belongs to entry i of the other. A name
    // that is not listed gives an empty list, as does a layer that may include nothing.
    auto allowedOf = [&](const std::string& layer) {
        for (size_t i = 0; i < rules.layers.size(); ++i)
            if (rules.layers[i] == layer) return rules.allowed[i];
        return std::vector<std::string>{};
    };
    EXPECT_EQ(allowedOf("boot"),
              (std::vector<std::string>{"engine", "engine/text", "engine/ui", "framework", "lua"}));
    EXPECT_EQ(allowedOf("engine"), std::vector<std::string>{});

    // In turn: no layers block, a line without its colon, a layer that is used but never declared,
    // and a layer declared twice.
    for (const char* bad : {"no block at all", "```layers\nengine\n```", "```layers\nlua: engine/x\n```",
                            "```layers\nengine:\nengine:\n```"})
        EXPECT_THROW(layering::ParseRules(bad), std::runtime_error) << bad;
}

// Runs the same check on the real source tree, with the rules read from the document itself, so
// editing the layers block there changes what this test accepts.
TEST(Layering, TheTreeKeepsTheWrittenLayers) {
    const fs::path root = GH_SOURCE_DIR;
    auto rules = layering::ParseRules(ReadFile(root / "docs/architecture.md"));
    EXPECT_EQ(Describe(layering::Check(root.string(), rules)), "");
}

}  // namespace
