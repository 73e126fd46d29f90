/*
 * Checks that the quoted includes of a source tree keep to a layer list written in a markdown
 * document. ParseRules reads the list, expands its wildcards and follows its edges to the end, so
 * that each layer has the full sorted list of what it may include. Check hands these rules to a
 * Checker, which walks the tree, finds the layer of a source file and compares it with the layers
 * of the paths it includes. Mistakes in the list throw, while breaches in the tree are collected
 * and returned. The layers and their allowed lists run in parallel and are joined by index.
 */
#include "tools/layering/Layering.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

namespace layering {

namespace fs = std::filesystem;

namespace {

// Drops a carriage return too, so a document with Windows line ends reads the same.
std::string Trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

// substr cuts at the end of s, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool IsKit(std::string_view layer) {
    return layer == "testkit" || StartsWith(layer, "testkit/");
}

// Whether the path lies in the layer: the folder itself and below, or the file of that name.
bool InLayer(std::string_view path, std::string_view layer) {
    // The character after the prefix decides. Layer "engine/io" holds "engine/io/A.h" and
    // "engine/io.h", but neither "engine/iox/A.h" nor "engine/io.d/A.h".
    if (!StartsWith(path, layer)) return false;
    if (path.size() == layer.size()) return true;
    char next = path[layer.size()];
    if (next == '/') return true;
    return next == '.' && path.find('/', layer.size()) == std::string_view::npos;
}

// The path of a `#include "..."` line (blanks allowed around the `#`), or "" for any other line.
std::string QuotedInclude(std::string_view line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos || line[i] != '#') return {};
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string_view::npos || line.substr(i, 7) != "include") return {};
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string_view::npos || line[i] != '"') return {};
    size_t end = line.find('"', i + 1);
    if (end == std::string_view::npos) return {};
    return std::string(line.substr(i + 1, end - i - 1));
}

}  // namespace

// Works in two passes: all lines are read first and the dependencies resolved afterwards, because
// a word may name a layer that is written further down.
Rules ParseRules(std::string_view markdown) {
    std::istringstream in{std::string(markdown)};
    std::string line;
    bool inBlock = false, found = false;
    // Counts the lines of the whole document, not of the block, so an error points to the place in
    // the markdown file.
    int number = 0;
    std::vector<std::pair<std::string, std::vector<std::string>>> written;
    std::vector<int> lines;
    while (std::getline(in, line)) {
        ++number;
        std::string t = Trim(line);
        if (!inBlock) {
            // Reading goes on after a block ends, so several blocks add up to one list.
            if (t == "```layers") inBlock = found = true;
            continue;
        }
        if (StartsWith(t, "```")) {
            inBlock = false;
            continue;
        }
        if (t.empty() || t[0] == '#') continue;
        size_t colon = t.find(':');
        if (colon == std::string::npos)
            throw std::runtime_error("layers, line " + std::to_string(number) + ": no ':' in '" + t + "'");
        std::vector<std::string> deps;
        // Nothing after the colon is allowed: such a layer may include only itself.
        std::istringstream words(t.substr(colon + 1));
        for (std::string w; words >> w;)
            deps.push_back(w);
        std::string layer = Trim(t.substr(0, colon));
        // Two entries of one name would leave one of them out of reach, as Checker keeps a single
        // index for each name.
        for (auto& [l, d] : written)
            if (l == layer)
                throw std::runtime_error("layers, line " + std::to_string(number) + ": '" + layer +
                                         "' is written twice");
        written.emplace_back(std::move(layer), std::move(deps));
        lines.push_back(number);
    }
    if (!found) throw std::runtime_error("layers: no ```layers block");

    Rules rules;
    for (auto& [layer, deps] : written)
        rules.layers.push_back(layer);
    auto expand = [&](const std::string& word, int at) {
        std::vector<std::string> out;
        if (word == "*") {
            for (auto& l : rules.layers)
                if (!IsKit(l)) out.push_back(l);
        } else if (word.size() > 2 && word.ends_with("/*")) {
            std::string base = word.substr(0, word.size() - 2);
            for (auto& l : rules.layers)
                if (l == base || StartsWith(l, base + "/")) out.push_back(l);
        } else if (std::find(rules.layers.begin(), rules.layers.end(), word) != rules.layers.end()) {
            out.push_back(word);
        }
        // A wildcard that matches nothing is an error as well, so a misspelt name does not pass as
        // an empty dependency.
        if (out.empty())
            throw std::runtime_error("layers, line " + std::to_string(at) + ": no layer '" + word + "'");
        return out;
    };
    std::map<std::string, std::set<std::string>> direct;
    // A layer caught by its own wildcard is dropped here, so no layer appears among its own
    // dependencies.
    for (size_t i = 0; i < written.size(); ++i)
        for (auto& w : written[i].second)
            for (auto& l : expand(w, lines[i]))
                if (l != written[i].first) direct[written[i].first].insert(l);
    // Close the edges: what a layer may include, it may include through.
    for (auto& layer : rules.layers) {
        // Walks the edges with a list of layers still to visit. The seen set makes cycles end:
        // with a to b, b to c and c to a, layer a gets b and c.
        std::set<std::string> seen;
        std::vector<std::string> todo(direct[layer].begin(), direct[layer].end());
        while (!todo.empty()) {
            std::string l = todo.back();
            todo.pop_back();
            if (l == layer || !seen.insert(l).second) continue;
            for (auto& n : direct[l])
                todo.push_back(n);
        }
        // Copied from a set, so the list is sorted, which the binary search in CheckInclude needs.
        // It is added in the order of layers, which keeps the two vectors parallel.
        rules.allowed.emplace_back(seen.begin(), seen.end());
    }
    return rules;
}

namespace {

// The tests flag decides which of the two names is filled in; the other stays empty.
struct Place {
    std::string layer;    // the layer of the file; empty for a test or fuzz folder's file
    std::string testsOf;  // for a test or fuzz file: the folder it tests
    bool tests = false;
};

// Holds a reference to the rules, so they must outlive it. Run moves the result out, so one
// Checker serves for one run.
class Checker {
public:
    Checker(std::string root, const Rules& rules) : m_root(std::move(root)), m_rules(rules) {
        for (size_t i = 0; i < rules.layers.size(); ++i) {
            m_index[rules.layers[i]] = i;
            // Keeps the first folder of each layer, "engine" for "engine/io". An include that
            // starts with none of these is taken to come from outside the tree.
            m_tops.insert(rules.layers[i].substr(0, rules.layers[i].find('/')));
        }
    }

    std::vector<Violation> Run() {
        std::vector<std::string> files;
        for (auto it = fs::recursive_directory_iterator(m_root); it != fs::recursive_directory_iterator();
             ++it) {
            std::string name = it->path().filename().string();
            // Goes by name at any depth, so hidden folders and all whose names begin with "build"
            // are passed over, together with everything below them.
            if (it->is_directory() && (name.starts_with(".") || name.starts_with("build"))) {
                it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file()) continue;
            std::string ext = it->path().extension().string();
            if (ext == ".h" || ext == ".cpp" || ext == ".c")
                files.push_back(fs::relative(it->path(), m_root).string());
        }
        // The order of a directory walk is unspecified; sorting gives the same report on every
        // machine.
        std::sort(files.begin(), files.end());
        for (auto& f : files)
            CheckFile(f);
        return std::move(m_out);
    }

private:
    // The layer a path of the tree belongs to (longest written prefix), or "" when none does.
    std::string LayerOf(std::string_view path) const {
        // The longest match wins: with engine and engine/io written, "engine/io/A.h" belongs to
        // engine/io.
        std::string best;
        for (auto& l : m_rules.layers)
            if (InLayer(path, l) && l.size() > best.size()) best = l;
        return best;
    }

    bool HasSubLayers(const std::string& layer) const {
        for (auto& l : m_rules.layers)
            if (StartsWith(l, layer + "/")) return true;
        return false;
    }

    // The layer of a source file, or "" when none holds it: a folder split into layers has every source
    // folder below it written into the list, so a file in a subfolder the list does not name has none.
    std::string LayerOfFile(std::string_view path) const {
        std::string layer = LayerOf(path);
        if (layer.empty()) return layer;
        // What follows the layer's name tells whether the file lies directly in the folder. With
        // engine and engine/io written, "engine/A.h" leaves "/A.h" and belongs to engine, while
        // "engine/net/A.h" leaves "/net/A.h", whose second slash means an unlisted subfolder.
        std::string_view rest = path.substr(layer.size());
        if (rest.size() > 1 && rest[0] == '/' && rest.find('/', 1) != std::string_view::npos &&
            HasSubLayers(layer))
            return {};
        return layer;
    }

    std::optional<Place> PlaceOf(const std::string& path) const {
        Place p;
        // Test and fuzz folders need no entry in the list: "engine/io/tests/A.cpp" is placed as a
        // test of engine/io before any layer is looked up.
        for (const char* seg : {"/tests/", "/fuzz/"}) {
            size_t at = path.find(seg);
            if (at != std::string::npos) {
                p.tests = true;
                p.testsOf = path.substr(0, at);
                return p;
            }
        }
        p.layer = LayerOfFile(path);
        if (p.layer.empty()) return std::nullopt;
        return p;
    }

    // The name must be one from the list, since at() throws for any other.
    const std::vector<std::string>& Allowed(const std::string& layer) const {
        return m_rules.allowed[m_index.at(layer)];
    }

    // The layers a test folder's file may include.
    std::set<std::string> TestAllowed(const std::string& folder) const {
        // Adds up three groups: the layers at or below the tested folder, the layer that holds the
        // folder, each with all it may include, and then the test kits that bring in nothing
        // beyond these.
        std::set<std::string> out;
        for (auto& l : m_rules.layers)
            if (InLayer(l, folder) || l == folder) {
                out.insert(l);
                for (auto& a : Allowed(l))
                    out.insert(a);
            }
        std::string own = LayerOf(folder);
        if (!own.empty()) {
            out.insert(own);
            for (auto& a : Allowed(own))
                out.insert(a);
        }
        // The test kits whose own edges stay within what the tests may use.
        for (auto& kit : m_rules.layers) {
            // Other kits among a kit's dependencies can be passed over, because its list is
            // already closed and holds whatever they may include. That also makes the order of the
            // kits irrelevant.
            if (!IsKit(kit)) continue;
            bool fits = std::all_of(Allowed(kit).begin(), Allowed(kit).end(),
                                    [&](const std::string& a) { return IsKit(a) || out.count(a); });
            if (fits) out.insert(kit);
        }
        return out;
    }

    void CheckFile(const std::string& path) {
        auto place = PlaceOf(path);
        if (!place) {
            m_out.push_back({path, 0, "", "no layer holds this file: write its folder into the list"});
            return;
        }
        std::set<std::string> allowed;
        if (place->tests) allowed = TestAllowed(place->testsOf);
        std::ifstream in(fs::path(m_root) / path);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::string target = QuotedInclude(line);
            if (target.empty()) continue;
            if (target.find('/') == std::string::npos) continue;              // beside the file
            if (!m_tops.count(target.substr(0, target.find('/')))) continue;  // not of this tree
            CheckInclude(path, number, target, *place, allowed);
        }
    }

    void CheckInclude(const std::string& path, int line, const std::string& target, const Place& from,
                      const std::set<std::string>& testAllowed) {
        // Test code is private to its folder: only tests of the same folder may include it. Either
        // way the layer rules below do not apply, hence the return.
        for (const char* seg : {"/tests/", "/fuzz/"}) {
            size_t at = target.find(seg);
            if (at == std::string::npos) continue;
            std::string folder = target.substr(0, at);
            if (!(from.tests && from.testsOf == folder))
                m_out.push_back(
                    {path, line, target,
                     "includes the tests of " + folder + ": shared test code belongs in testkit"});
            return;
        }
        // Judged by the written path alone, without looking for the file on disk.
        std::string to = LayerOfFile(target);
        if (to.empty()) {
            m_out.push_back({path, line, target, "includes a file that no layer holds"});
            return;
        }
        if (from.tests) {
            if (!testAllowed.count(to))
                m_out.push_back(
                    {path, line, target, "the tests of " + from.testsOf + " may not include " + to});
            return;
        }
        // Has to come before the search, because a layer's own name is never in its allowed list.
        if (to == from.layer) return;
        const auto& a = Allowed(from.layer);
        if (!std::binary_search(a.begin(), a.end(), to))
            m_out.push_back({path, line, target, from.layer + " may not include " + to});
    }

    std::string m_root;
    const Rules& m_rules;
    // The position of a layer's name, valid in both layers and allowed.
    std::map<std::string, size_t> m_index;
    std::set<std::string> m_tops;
    std::vector<Violation> m_out;
};

}  // namespace

// The Checker lives only for this call, so the rules need not outlast it. A root that does not
// exist makes the directory walk throw instead of giving an empty result.
std::vector<Violation> Check(const std::string& root, const Rules& rules) {
    return Checker(root, rules).Run();
}

}  // namespace layering
