#pragma once
// The two XML forms of the editor catalogues (docs/formats.md, "Editor catalogues"): EditorInfoXml, the info
// lists (entries with editable properties and a footprint), and EditorTypeXml, the numbered type lists.
//
// In both, the entries are the element children of the document element, in order, whatever their names;
// comments and processing instructions are skipped, and so is other text, with a warning. Errors are
// engine::FormatError naming the catalogue key, the entry and the attribute: malformed XML, a missing or
// non-numeric number, two properties of one name in one entry.
#include <memory>
#include <string_view>
#include <vector>

#include "leveleditor/data/UIInfoConfig.h"

namespace LevelEditor {

class EditorInfoXml {
public:
    static std::vector<std::shared_ptr<UIInfoConfig>> Read(std::string_view text, std::string_view key);
};

class EditorTypeXml {
public:
    static std::vector<UITypeConfig> Read(std::string_view text, std::string_view key);
};

}  // namespace LevelEditor
