#pragma once
// The layering check: every `#include "dir/file.h"` of the tree's sources must point at a layer that the
// including file's layer may use, as written in one list of allowed edges (docs/architecture.md, "Layers",
// the fenced block marked `layers`).
//
// The list names one layer a line, `layer: what it may include`, lower layers first. A layer is a folder
// (`framework`, `engine/ui`) or a single file without its extension (`engine/EngineInstall`); a file belongs
// to the longest layer that is a prefix of its path. `engine/*` stands for every layer below `engine/` and
// `engine` itself; `*` for every layer but testkit's. What a layer may include, it may include through what
// those may include (the edges are closed transitively). Test and fuzz folders (`<folder>/tests/`,
// `<folder>/fuzz/`) belong to no layer: they may include everything of their folder, what their folder may
// include, and the test kits (layers under `testkit`) whose own edges stay within that. A source file in a
// folder that no layer names is itself a violation, so a new folder must be written into the list.
#include <string>
#include <string_view>
#include <vector>

namespace layering {

struct Violation {
    std::string file;      // path relative to the root
    int line = 0;          // 1-based
    std::string included;  // the include path as written
    std::string message;   // what is wrong, in one line
};

struct Rules {
    std::vector<std::string> layers;                // in the order written
    std::vector<std::vector<std::string>> allowed;  // transitively closed, per layer
};

// Reads the list from the fenced block marked `layers` in the text; throws std::runtime_error naming the line
// for an unknown layer on the right of a colon, a line without a colon, or a missing block.
Rules ParseRules(std::string_view markdown);

// Checks every .h, .c and .cpp file below the root against the rules; includes whose first folder is not one
// of the layers' top folders (a library's own paths) are not looked at. Folders named build* and hidden
// folders are skipped. The violations come in path order.
std::vector<Violation> Check(const std::string& root, const Rules& rules);

}  // namespace layering
