#pragma once
// VAvivozozo::FileHelper: files addressed by a path relative to the persistent data folder, for the framework
// and the scripts (the encrypted save files of the scripts go through it). Text is UTF-8.
//
// Paths come from downloaded scripts, so a path that is absolute or has a ".." segment (split at "/" and "\")
// is refused with engine::ArgumentError. Writes replace the file atomically (the final content is the same as
// emptying and writing, but a crash, a full disk or a write error leaves the old content). Write and create
// failures reach the caller. Lua-facing: ReadFile, ReadFileByte, Write2File, DeleteFile, IsLevelFileExist and
// a constructor. Main thread only.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Bytes.h"

namespace VAvivozozo {

class FileHelper {
public:
    FileHelper() = default;

    // The persistent data folder + "/" + relative path.
    static std::string GetFilePath(std::string_view relativePath);
    static std::string GetFilePath(std::string_view directory, std::string_view fileName);

    // The text with every line break dropped (lines joined with nothing); a leading byte-order mark is
    // skipped and ill-formed UTF-8 becomes U+FFFD. A missing file logs "The file <path> not exist!"
    // (Log.Info) and gives "".
    static std::string ReadFile(std::string_view relativePath);
    static std::string ReadFile(std::string_view directory, std::string_view fileName);
    // The bytes, read to the end; none for a missing file, empty for an empty file.
    static std::optional<engine::Bytes> ReadFileByte(std::string_view relativePath);
    static std::optional<engine::Bytes> ReadFileByte(std::string_view directory, std::string_view fileName);

    // The folder chain is created; the file is replaced atomically.
    static void Write2File(std::string_view relativePath, engine::ByteView bytes);
    static void Write2File(std::string_view relativePath, std::string_view text);
    static void Write2File(std::string_view directory, std::string_view fileName, std::string_view text);

    // Creates the folder chain and an empty file (an existing file is emptied).
    static void CreateFile(std::string_view relativePath);
    static void CreateFile(std::string_view directory, std::string_view fileName);
    // Nothing when the file does not exist.
    static void DeleteFile(std::string_view relativePath);

    // Whether <persistent>/Lua/Config/Match/Level[Activity]/level_<id>.lua exists.
    static bool IsLevelFileExist(bool isNormal, int levelId);
};

}  // namespace VAvivozozo
