/*
 * Parses a three-number vector from text and takes the bare name out of a file path, throwing when
 * the text lacks the needed parts.
 */
#include "framework/package/GameTool.h"

#include "engine/Errors.h"
#include "engine/text/Format.h"
#include "engine/text/Text.h"

engine::Vec3 GameTool::StringToVector3(std::string_view text) {
    std::string s(text);
    std::erase_if(s, [](char c) { return c == '(' || c == ')'; });
    auto parts = engine::text::SplitText(s, ',');
    // Further parts are ignored: "1,2,3,4" gives (1, 2, 3).
    if (parts.size() < 3) throw engine::FormatError("a vector needs three numbers: " + std::string(text));
    float v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = static_cast<float>(engine::text::ParseDouble(parts[static_cast<size_t>(i)]));
    return engine::Vec3{v[0], v[1], v[2]};
}

std::string GameTool::FilePath2FileName(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Searching after the last slash keeps dots in folder names out of it: "res.v1/ui.main.lua"
    // gives "ui".
    size_t dot = name.find('.');
    if (dot == std::string_view::npos)
        throw engine::ArgumentError("the file name has no \".\": " + std::string(name));
    return std::string(name.substr(0, dot));
}
