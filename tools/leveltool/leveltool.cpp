// leveltool: level files from the command line, through the editor's own writers and reader.
//
//   leveltool new --type T --id N --width W --height H DIR   a new level's two files in DIR's level folders
//   leveltool check FILE.json                                 the level file form of FILE on standard output
//   leveltool twin FILE.json                                  FILE's Lua twin on standard output
//
// Exit status: 0 done, 1 a file that cannot be read, written or taken as a level (or, for check, that is not
// in the level file form), 2 a wrong command line.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/io/Files.h"
#include "engine/text/Format.h"
#include "leveleditor/PathManager.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/data/LevelJsonFile.h"
#include "leveleditor/data/LevelLuaFile.h"

#ifndef LEVELTOOL_VERSION
#error "LEVELTOOL_VERSION must be defined by the build"
#endif

namespace {

constexpr int kFailed = 1;
constexpr int kWrongUse = 2;

constexpr const char* kDescription =
    "Level files of the level editor: \"level_<id>.json\", the indented JSON of a level, and its Lua twin\n"
    "\"level_<id>.lua\", which the game loads (docs/formats.md, \"Level files\").";

// A failure about one file: "leveltool: FILE: reason".
struct FileFailure {
    std::string file;
    std::string reason;
};

std::string ReadFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw FileFailure{path, std::strerror(errno)};
    std::string out;
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    bool failed = std::ferror(f) != 0;
    int err = errno;
    std::fclose(f);
    if (failed) throw FileFailure{path, std::strerror(err == 0 ? EIO : err)};
    return out;
}

void WriteOut(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw FileFailure{"standard output", std::strerror(errno)};
}

// The id a level file's name gives ("level_12.json" gives 12), for messages; 0 for another name.
int32_t IdOfName(const std::string& path) {
    std::string name = engine::files::FileName(path);
    int32_t id = 0;
    if (name.starts_with("level_") && name.ends_with(".json"))
        if (auto v = engine::text::TryParseInt32(name.substr(6, name.size() - 11))) id = *v;
    return id;
}

// The level a file holds, read as the editor reads it.
std::shared_ptr<LevelConfig> ReadLevel(const std::string& path, const std::string& text) {
    std::shared_ptr<LevelConfig> level;
    try {
        level = LevelEditor::LevelJsonFile::Read(text, IdOfName(path));
    } catch (const engine::Error& e) {
        throw FileFailure{path, e.what()};
    }
    if (!level) throw FileFailure{path, "the JSON text holds no object, so no level"};
    return level;
}

int New(int32_t type, int32_t id, int32_t width, int32_t height, const std::string& dir) {
    LevelEditor::LevelEditorDataManager store(EditorPaths(dir), dir);
    const LevelEditor::LevelTypeConfig& folders = *store.levelTypeDic.Find(type == 0 ? 1 : type);
    for (const std::string& folder : {folders.jsonFullPath, folders.luaFullPath})
        if (!engine::files::FolderExists(folder)) throw FileFailure{folder, "no such folder"};
    std::string json = folders.jsonFullPath + LevelEditor::LevelJsonFile::FileName(id);
    if (engine::files::FileExists(json)) throw FileFailure{json, "a level file is there already"};
    LevelConfig level(type, id, width, height);
    try {
        store.SaveLevelConfig(level);
    } catch (const engine::IoError& e) {
        // The file helper's "Cannot write 'FILE': reason" names the file that failed.
        std::string message = e.what();
        size_t open = message.find('\''), close = message.find("': ");
        if (open != std::string::npos && close != std::string::npos && close > open)
            throw FileFailure{message.substr(open + 1, close - open - 1), message.substr(close + 3)};
        throw FileFailure{json, message};
    }
    return 0;
}

int Check(const std::string& path) {
    std::string text = ReadFile(path);
    std::string canonical = LevelEditor::LevelJsonFile::Write(*ReadLevel(path, text));
    WriteOut(canonical);
    if (canonical == text) return 0;
    std::fprintf(stderr, "leveltool: %s: not in the level file form (standard output has it)\n",
                 path.c_str());
    return kFailed;
}

int Twin(const std::string& path) {
    std::string text = ReadFile(path);
    ReadLevel(path, text);
    WriteOut(LevelEditor::LevelLuaFile::Write(text));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(kDescription, "leveltool");
    app.set_version_flag("--version", std::string("leveltool ") + LEVELTOOL_VERSION, "the version");
    app.set_help_flag("-h,--help", "this text");
    app.require_subcommand(1);

    int32_t type = 1, id = 0, width = 0, height = 0;
    std::string dir, file;
    CLI::App* create = app.add_subcommand("new", "writes a new level's level file and Lua twin");
    create->footer(
        "DIR is an application data folder: the files go to DIR/Editor/LevelEditor/Config/Level and\n"
        "DIR/Lua/Config/Match/Level (type 1) or the LevelActivity folders beside them (type 2), which must\n"
        "exist. A level file already there is left alone.");
    create->set_help_flag("-h,--help", "this text");
    create->add_option("--type", type, "level type: 1 normal, 2 activity (0 is saved as 1)")
        ->required()
        ->check(CLI::Range(0, 2));
    create->add_option("--id", id, "level id (0 is the debug level)")
        ->required()
        ->check(CLI::NonNegativeNumber);
    create->add_option("--width", width, "columns of the board")
        ->required()
        ->check(CLI::Range(0, LevelEditor::LevelJsonFile::kMaxBoardSize));
    create->add_option("--height", height, "rows of the board")
        ->required()
        ->check(CLI::Range(0, LevelEditor::LevelJsonFile::kMaxBoardSize));
    create->add_option("DIR", dir, "the application data folder")->required();

    CLI::App* check = app.add_subcommand("check", "writes a level file back in the level file form");
    check->footer(
        "Reads FILE as the editor does and writes it on standard output as the editor would save it; the\n"
        "exit status is 1 when that differs from FILE (compare the two to see where).");
    CLI::App* twin = app.add_subcommand("twin", "writes a level file's Lua twin");
    twin->footer(
        "Reads FILE as the editor does and writes the Lua twin of its text on standard output; null members\n"
        "are warned of on standard error.");
    for (CLI::App* command : {check, twin}) {
        command->set_help_flag("-h,--help", "this text");
        command->add_option("FILE", file, "a level file")->required();
    }

    app.footer(
        "Exit status: 0 done, 1 a file that cannot be read, written or taken as a level, 2 a wrong command "
        "line.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::cout << "leveltool " << LEVELTOOL_VERSION << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string see = "leveltool";
        for (CLI::App* sub : app.get_subcommands())
            see += " " + sub->get_name();
        std::fprintf(stderr, "leveltool: %s (see %s --help)\n", e.what(), see.c_str());
        return kWrongUse;
    }

    engine::log::SetConsole(true);  // the reader's and the twin's warnings go to standard error
    try {
        if (create->parsed()) return New(type, id, width, height, dir);
        if (check->parsed()) return Check(file);
        return Twin(file);
    } catch (const FileFailure& f) {
        std::fprintf(stderr, "leveltool: %s: %s\n", f.file.c_str(), f.reason.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "leveltool: %s\n", e.what());
    }
    return kFailed;
}
