// VAvivozozo.FileHelper in Lua.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Bytes.h"
#include "framework/FileHelper.h"
#include "framework/lua/FrameworkLua.h"

namespace VAvivozozo {

// Overloads under one name differ in argument count: for the reads, one argument is a whole path
// and two are a directory and a name. Write2File takes a path and bytes, or a directory, a name
// and a text, so Write2File("a", "b") writes the content "b" to the path "a".
void BindFileHelper(lua::State& state) {
    using F = FileHelper;
    // The members below are registered as static, so scripts can call them without constructing an
    // instance.
    lua::Class<F>(state, "VAvivozozo.FileHelper")
        .Constructor<>()
        .Static("ReadFile", [](std::string_view path) { return F::ReadFile(path); })
        .Static("ReadFile",
                [](std::string_view dir, std::string_view name) { return F::ReadFile(dir, name); })
        .Static("ReadFileByte", [](std::string_view path) { return F::ReadFileByte(path); })
        .Static("ReadFileByte",
                [](std::string_view dir, std::string_view name) { return F::ReadFileByte(dir, name); })
        // A Lua string is bytes: the byte form and the text form write the same file.
        .Static("Write2File",
                [](std::string_view path, engine::ByteView bytes) { F::Write2File(path, bytes); })
        .Static("Write2File", [](std::string_view dir, std::string_view name,
                                 std::string_view text) { F::Write2File(dir, name, text); })
        .Static("DeleteFile", [](std::string_view path) { F::DeleteFile(path); })
        .Static("IsLevelFileExist",
                [](bool isNormal, int levelId) { return F::IsLevelFileExist(isNormal, levelId); });
}

}  // namespace VAvivozozo
