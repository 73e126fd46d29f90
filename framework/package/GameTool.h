#pragma once
// GameTool: two text functions (no caller in the system).
#include <string>
#include <string_view>

#include "engine/Math.h"

class GameTool {
public:
    // "(1.5, 2, -3)" -> (1.5, 2, -3): parentheses removed, split at ",", the first three parts read as floats
    // (blanks around allowed). Fewer than three parts or a part that is not a number: engine::FormatError.
    static engine::Vec3 StringToVector3(std::string_view text);
    // What follows the last "/" (the whole text without one), cut before the first ".". A name without "." is
    // an engine::ArgumentError.
    static std::string FilePath2FileName(std::string_view path);
};
