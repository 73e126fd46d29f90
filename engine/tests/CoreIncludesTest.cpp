// The engine core (the files directly in engine/) includes one way: no two of its units (X.h with X.cpp)
// include each other, no longer cycle closes among them, and no core file but the engine's install
// (EngineInstall) includes an engine subfolder. The check reads the sources as they stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Sources = std::map<std::string, std::string>;  // file name in engine/ -> its text

std::string Stem(const std::string& file) {
    size_t slash = file.rfind('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return name.substr(0, name.rfind('.'));
}

// The header of an `#include "engine/<header>"` line (spaces allowed around the '#'), or "" for any other
// line.
std::string EngineInclude(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return {};
    i = line.find_first_not_of(" \t", i + 1);
    const std::string prefix = "include";
    if (i == std::string::npos || line.compare(i, prefix.size(), prefix) != 0) return {};
    i = line.find_first_not_of(" \t", i + prefix.size());
    const std::string open = "\"engine/";
    if (i == std::string::npos || line.compare(i, open.size(), open) != 0) return {};
    size_t begin = i + open.size(), end = line.find('"', begin);
    return end == std::string::npos ? std::string() : line.substr(begin, end - begin);
}

// What breaks the rule, one line each: a pair of units that include each other, a longer cycle, a subfolder
// included outside the install.
std::vector<std::string> CoreIncludeProblems(const Sources& files) {
    std::vector<std::string> problems;
    // unit -> unit it includes -> "<file> includes engine/<header>" (the first file that does)
    std::map<std::string, std::map<std::string, std::string>> edges;
    for (const auto& [file, text] : files) {
        const std::string unit = Stem(file);
        edges[unit];
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const std::string header = EngineInclude(line);
            if (header.empty()) continue;
            const std::string how = file + " includes engine/" + header;
            if (header.find('/') != std::string::npos) {
                if (unit != "EngineInstall")
                    problems.push_back(how + ": only EngineInstall may include an engine subfolder");
                continue;
            }
            const std::string target = Stem(header);
            if (target != unit) edges[unit].try_emplace(target, how);
        }
    }
    for (const auto& [a, out] : edges)
        for (const auto& [b, how] : out) {
            auto back = edges.find(b);
            if (a < b && back != edges.end() && back->second.count(a))
                problems.push_back(a + " and " + b + " include each other (" + how + "; " +
                                   back->second.at(a) + ")");
        }
    // Longer cycles: a depth-first walk, each cycle named once, from its smallest unit.
    std::map<std::string, int> state;  // 1 on the path, 2 done
    std::vector<std::string> path;
    std::set<std::string> seen;
    std::function<void(const std::string&)> walk = [&](const std::string& u) {
        state[u] = 1;
        path.push_back(u);
        for (const auto& [v, how] : edges[u]) {
            if (state[v] == 1) {
                std::vector<std::string> cycle(std::find(path.begin(), path.end(), v), path.end());
                if (cycle.size() < 3) continue;  // a pair, named above
                std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
                std::string text = "include cycle: ";
                for (const std::string& w : cycle)
                    text += w + " -> ";
                text += cycle.front();
                if (seen.insert(text).second) problems.push_back(text);
            } else if (state[v] == 0) {
                walk(v);
            }
        }
        path.pop_back();
        state[u] = 2;
    };
    for (const auto& [u, out] : edges)
        if (state[u] == 0) walk(u);
    return problems;
}

TEST(CoreIncludes, TheCheckNamesEveryUnitPairCycleAndSubfolderThatBreaksTheRule) {
    struct Case {
        const char* what;
        Sources files;
        std::vector<std::string> problems;
    };
    const std::vector<Case> cases = {
        {"one way, headers from elsewhere allowed",
         {{"Log.h", ""},
          {"Object.h", "#include <string>\n"},
          {"Object.cpp", "#include \"engine/Object.h\"\n#include \"engine/Log.h\"\n"},
          {"Scene.h", "#include \"engine/Object.h\"\n"},
          {"Scene.cpp", "#include \"engine/Scene.h\"\n// #include \"engine/Player.h\" is a comment\n"}},
         {}},
        {"a pair through a source file",
         {{"Player.h", "#include \"engine/Scene.h\"\n"},
          {"Scene.h", ""},
          {"Scene.cpp", "#include \"engine/Scene.h\"\n  #  include \"engine/Player.h\"\n"}},
         {"Player and Scene include each other (Player.h includes engine/Scene.h; Scene.cpp includes "
          "engine/Player.h)"}},
        {"a cycle of three",
         {{"A.h", "#include \"engine/B.h\"\n"},
          {"B.h", "#include \"engine/C.h\"\n"},
          {"C.cpp", "#include \"engine/A.h\"\n"}},
         {"include cycle: A -> B -> C -> A"}},
        {"a subfolder outside the install",
         {{"Scene.cpp", "#include \"engine/ui/Ui.h\"\n"},
          {"EngineInstall.cpp", "#include \"engine/ui/Ui.h\"\n"}},
         {"Scene.cpp includes engine/ui/Ui.h: only EngineInstall may include an engine subfolder"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoreIncludeProblems(c.files), c.problems) << c.what;
}

TEST(CoreIncludes, TheEngineCoreIncludesOneWay) {
    Sources files;
    for (const auto& entry : fs::directory_iterator(fs::path(GH_SOURCE_DIR) / "engine")) {
        const fs::path& p = entry.path();
        if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
        std::ifstream in(p);
        std::ostringstream text;
        text << in.rdbuf();
        files[p.filename().string()] = text.str();
    }
    ASSERT_TRUE(files.count("Player.h") && files.count("Player.cpp") && files.count("Object.h"))
        << "the engine core's files were not found under " << GH_SOURCE_DIR;
    EXPECT_EQ(CoreIncludeProblems(files), std::vector<std::string>{});
}

}  // namespace
