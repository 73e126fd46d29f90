/*
 * Reads, writes, creates and deletes files named by paths relative to the persistent data folder.
 * Such a path passes through GetFilePath, which checks it before the disk is touched, and the
 * two-part overloads join their parts first so that the check sees the whole path.
 * IsLevelFileExist instead builds its path from fixed parts and a number.
 */
#include "framework/FileHelper.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Errors.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/text/Text.h"
#include "framework/log/Log.h"

namespace VAvivozozo {
namespace {

// Looks at whole segments, so "a..b" passes and "a/../b" is refused even though it would stay
// inside the folder. An empty path passes.
void CheckRelative(std::string_view p) {
    // A C string ends at its first NUL, so open() would see a shorter path than the one checked
    // here.
    if (p.find('\0') != std::string_view::npos)
        throw engine::ArgumentError("a file path cannot hold a NUL character");
    if (!p.empty() && (p.front() == '/' || p.front() == '\\'))
        throw engine::ArgumentError("the file path must be relative to the data folder: " + std::string(p));
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find_first_of("/\\", start);
        // The last segment has no separator after it. For "a/.." it runs from 2 to 4, and start
        // then becomes 5, past the size, which ends the loop.
        if (end == std::string_view::npos) end = p.size();
        if (p.substr(start, end - start) == "..")
            throw engine::ArgumentError("the file path cannot leave the data folder: " + std::string(p));
        start = end + 1;
    }
}

// An empty directory gives a leading "/", as in "/a.txt", which CheckRelative then refuses.
std::string Join(std::string_view directory, std::string_view fileName) {
    std::string joined(directory);
    joined += '/';
    joined += fileName;
    return joined;
}

}  // namespace

std::string FileHelper::GetFilePath(std::string_view relativePath) {
    CheckRelative(relativePath);
    return engine::Device().persistentDataPath + "/" + std::string(relativePath);
}

std::string FileHelper::GetFilePath(std::string_view directory, std::string_view fileName) {
    return GetFilePath(Join(directory, fileName));
}

std::string FileHelper::ReadFile(std::string_view relativePath) {
    const std::string path = GetFilePath(relativePath);
    if (!engine::files::FileExists(path)) {
        Log::Info("The file " + path + " not exist!");
        return {};
    }
    engine::Bytes bytes = engine::files::ReadAllBytes(path);
    engine::ByteView view = bytes;
    // The size test comes first so that a file shorter than three bytes is not read past its end.
    if (view.size() >= 3 && view[0] == 0xEF && view[1] == 0xBB && view[2] == 0xBF) view = view.subspan(3);
    std::string text = engine::text::ToValidUtf8(view);
    // "a\r\nb" becomes "ab". Dropping single bytes cannot split a character, since UTF-8 uses
    // these two values only for the line breaks themselves.
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

std::string FileHelper::ReadFile(std::string_view directory, std::string_view fileName) {
    return ReadFile(Join(directory, fileName));
}

std::optional<engine::Bytes> FileHelper::ReadFileByte(std::string_view relativePath) {
    const std::string path = GetFilePath(relativePath);
    if (!engine::files::FileExists(path)) return std::nullopt;
    return engine::files::ReadAllBytes(path);
}

std::optional<engine::Bytes> FileHelper::ReadFileByte(std::string_view directory, std::string_view fileName) {
    return ReadFileByte(Join(directory, fileName));
}

void FileHelper::Write2File(std::string_view relativePath, engine::ByteView bytes) {
    const std::string path = GetFilePath(relativePath);
    const std::string folder = engine::files::FolderName(path);
    if (!folder.empty()) engine::files::CreateFolder(folder);
    engine::files::WriteAllBytes(path, bytes);
}

void FileHelper::Write2File(std::string_view relativePath, std::string_view text) {
    // The conversion selects the byte overload; passing the text on unchanged would call this same
    // function again.
    Write2File(relativePath, engine::AsBytes(text));
}

void FileHelper::Write2File(std::string_view directory, std::string_view fileName, std::string_view text) {
    Write2File(Join(directory, fileName), engine::AsBytes(text));
}

void FileHelper::CreateFile(std::string_view relativePath) {
    const std::string path = GetFilePath(relativePath);
    const std::string folder = engine::files::FolderName(path);
    if (!folder.empty()) engine::files::CreateFolder(folder);
    // O_TRUNC empties an existing file in place, unlike Write2File, which replaces it. The
    // process's umask narrows 0666, and O_CLOEXEC keeps the descriptor from programs started by
    // exec.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw engine::IoError("cannot create " + path + ": " + std::strerror(errno));
    ::close(fd);
}

void FileHelper::CreateFile(std::string_view directory, std::string_view fileName) {
    CreateFile(Join(directory, fileName));
}

void FileHelper::DeleteFile(std::string_view relativePath) {
    const std::string path = GetFilePath(relativePath);
    if (engine::files::FileExists(path)) engine::files::DeleteFile(path);
}

// With true and 12 the path ends in "Level/level_12.lua", with false and 12 in
// "LevelActivity/level_12.lua".
bool FileHelper::IsLevelFileExist(bool isNormal, int levelId) {
    return engine::files::FileExists(engine::Device().persistentDataPath + "/Lua/Config/Match/" +
                                     (isNormal ? "Level" : "LevelActivity") + "/level_" +
                                     std::to_string(levelId) + ".lua");
}

}  // namespace VAvivozozo
