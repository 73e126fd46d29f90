#pragma once
// KVPublic::UI::FormatConvert: turns the SDK's colour codes ("#R" red, "#n" end of colour, "#r" line break,
// ...) into rich-text tags.
#include <string>
#include <string_view>

namespace KVPublic::UI {

class FormatConvert {
public:
    // When the text holds "#" followed by one of r n A B D G H K O P R W Y, every code is replaced throughout
    // the text, code by code in a fixed order; any other text comes back unchanged. Codes are case-sensitive.
    static std::string ConvertText(std::string_view strText);
};

}  // namespace KVPublic::UI
