#pragma once
// The Lua twin of a level file, "level_<id>.lua": the level file's text in the compact Lua form of JSON
// (boot/json2lua/Json2Lua.h; docs/formats.md, "Level files"), which the game's scripts load to play the
// level. Texts and keys are escaped, so nothing a designer types can end a string or become code.
#include <cstdint>
#include <string>
#include <string_view>

#include "leveleditor/data/LevelConfig.h"

namespace LevelEditor {

class LevelLuaFile {
public:
    // "level_<id>.lua".
    static std::string FileName(int32_t levelId);

    // The twin of a level file's text: "return {...}" with nothing after it. Each null member logs the engine
    // warning "object data is null:<key>". Text that is not JSON throws the parser's engine::FormatError.
    static std::string Write(std::string_view levelJsonText);

    // The twin of a level, made from its records: byte for byte the twin of LevelJsonFile::Write(level), with
    // the same warnings, without reading the level file's text back (a save makes both). The
    // engine::ArgumentError of LevelJsonFile::Write for a value no file can hold.
    static std::string Write(const LevelConfig& level);
};

}  // namespace LevelEditor
