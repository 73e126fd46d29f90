#include "leveleditor/data/LevelLuaFile.h"

#include "boot/json2lua/Json2Lua.h"

namespace LevelEditor {

std::string LevelLuaFile::FileName(int32_t levelId) {
    return "level_" + std::to_string(levelId) + ".lua";
}

std::string LevelLuaFile::Write(std::string_view levelJsonText) {
    return VAvivozozo::Json2Lua().Convert(levelJsonText, false);
}

}  // namespace LevelEditor
