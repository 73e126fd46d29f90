#pragma once
// KVPublic::I18N::Converter: the escaping of line breaks and tabs in translation keys and texts. Process
// writes a backslash as two backslashes, a line feed as backslash + "n" and a tab as backslash + "t";
// ReverseProcess undoes it (the same unescaping the language tables apply to their texts). Each step replaces
// every occurrence over the whole text, left to right, before the next step runs, so the pair is not an exact
// inverse for texts that hold a backslash followed by "n" or "t": Process makes two backslashes and the
// letter, and ReverseProcess turns that into a line feed or a tab.
#include <string>
#include <string_view>

namespace KVPublic::I18N {

class Converter {
public:
    // In this order: "\" -> "\\", line feed -> "\n", tab -> "\t".
    static std::string Process(std::string_view input);
    // In this order: "\\" -> "\", "\n" -> line feed, "\t" -> tab. A text without a backslash comes back as it
    // is; a backslash before any other character stays.
    static std::string ReverseProcess(std::string_view input);
};

}  // namespace KVPublic::I18N
