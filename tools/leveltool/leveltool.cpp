// leveltool: level files from the command line, through the editor's own writers and reader.
//
//   leveltool new --type T --id N --width W --height H DIR   a new level's two files in DIR's level folders
//   leveltool check FILE.json                                 the level file form of FILE on standard output
//   leveltool twin FILE.json                                  FILE's Lua twin on standard output
//
// Exit status: 0 done, 1 a file that cannot be read, written or taken as a level (or, for check, that is not
// in the level file form), 2 a wrong command line.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/io/Files.h"
#include "engine/text/Format.h"
#include "leveleditor/PathManager.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/data/LevelJsonFile.h"
#include "leveleditor/data/LevelLuaFile.h"
#include "tools/cli/CommandLine.h"

namespace {

constexpr int kFailed = 1;
constexpr const char* kProgram = "leveltool";

constexpr const char* kUsage =
    "usage: leveltool <command> [arguments]\n"
    "\n"
    "Level files of the level editor: \"level_<id>.json\", the indented JSON of a level, and its Lua twin\n"
    "\"level_<id>.lua\", which the game loads (docs/formats.md, \"Level files\").\n"
    "\n"
    "commands:\n"
    "  new --type T --id N --width W --height H DIR\n"
    "      Writes a new level's level file and Lua twin into the level folders of DIR.\n"
    "  check FILE\n"
    "      Writes a level file back in the level file form on standard output.\n"
    "  twin FILE\n"
    "      Writes a level file's Lua twin on standard output.\n"
    "\n"
    "Run \"leveltool <command> --help\" for one command; \"leveltool --version\" prints the version.\n"
    "Exit status: 0 done, 1 a file that cannot be read, written or taken as a level, 2 wrong use.\n";

constexpr const char* kNewHelp =
    "usage: leveltool new --type T --id N --width W --height H DIR\n"
    "\n"
    "Writes a new level's level file and Lua twin.\n"
    "  --type T     level type: 1 normal, 2 activity (0 is saved as 1)\n"
    "  --id N       level id, 0 or more (0 is the debug level)\n"
    "  --width W    columns of the board, 0 to 100\n"
    "  --height H   rows of the board, 0 to 100\n"
    "DIR is an application data folder: the files go to DIR/Editor/LevelEditor/Config/Level and\n"
    "DIR/Lua/Config/Match/Level (type 1) or the LevelActivity folders beside them (type 2), which must\n"
    "exist. A level file already there is left alone.\n";

constexpr const char* kCheckHelp =
    "usage: leveltool check FILE\n"
    "\n"
    "Reads FILE as the editor does and writes it on standard output as the editor would save it; the\n"
    "exit status is 1 when that differs from FILE (compare the two to see where).\n";

constexpr const char* kTwinHelp =
    "usage: leveltool twin FILE\n"
    "\n"
    "Reads FILE as the editor does and writes the Lua twin of its text on standard output; null members\n"
    "are warned of on standard error.\n";

void WriteOut(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw cli::FileError("standard output", std::strerror(errno));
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
        throw cli::FileError(path, e.what());
    }
    if (!level) throw cli::FileError(path, "the JSON text holds no object, so no level");
    return level;
}

int New(std::vector<std::string> args) {
    cli::CommandLine cl(kProgram, "new", kNewHelp);
    int32_t type = 1, id = 0, width = 0, height = 0;
    // A whole-number option of the command, required, with its range.
    auto number = [&](const char* name, int32_t& to, int64_t min, int64_t max) {
        cl.App()
            .add_option_function<std::string>(
                name,
                [&to, name, min, max](const std::string& v) {
                    to = static_cast<int32_t>(cli::WholeNumber(name, v, min, max));
                })
            ->required();
    };
    number("--type", type, 0, 2);
    number("--id", id, 0, INT32_MAX);
    number("--width", width, 0, LevelEditor::LevelJsonFile::kMaxBoardSize);
    number("--height", height, 0, LevelEditor::LevelJsonFile::kMaxBoardSize);
    cl.Parse(std::move(args));
    if (cl.Arguments().size() != 1) cl.Fail("new needs one DIR");
    const std::string& dir = cl.Arguments()[0];
    return cl.Run([&] {
        LevelEditor::LevelEditorDataManager store(EditorPaths(dir), dir);
        const LevelEditor::LevelTypeConfig& folders = *store.levelTypeDic.Find(type == 0 ? 1 : type);
        for (const std::string& folder : {folders.jsonFullPath, folders.luaFullPath})
            cli::CheckFolder(folder);
        std::string json = folders.jsonFullPath + LevelEditor::LevelJsonFile::FileName(id);
        if (engine::files::FileExists(json)) throw cli::FileError(json, "a level file is there already");
        // A write that fails is the file helper's "Cannot write 'FILE': reason", which names the file.
        LevelConfig level(type, id, width, height);
        store.SaveLevelConfig(level);
        return 0;
    });
}

// check and twin: a command of one FILE, whose work is given the file's path and text.
int OnFile(std::vector<std::string> args, const char* command, const char* help,
           const std::function<int(const cli::CommandLine&, const std::string&, const std::string&)>& work) {
    cli::CommandLine cl(kProgram, command, help);
    cl.Parse(std::move(args));
    if (cl.Arguments().size() != 1) cl.Fail(std::string(command) + " needs one FILE");
    const std::string path = cl.Arguments()[0];
    return cl.Run([&] { return work(cl, path, cli::ReadFile(path)); });
}

int Check(const cli::CommandLine& cl, const std::string& path, const std::string& text) {
    std::string canonical = LevelEditor::LevelJsonFile::Write(*ReadLevel(path, text));
    WriteOut(canonical);
    if (canonical == text) return 0;
    cl.ReportFile(path, "not in the level file form (standard output has it)");
    return kFailed;
}

int Twin(const cli::CommandLine&, const std::string& path, const std::string& text) {
    ReadLevel(path, text);
    WriteOut(LevelEditor::LevelLuaFile::Write(text));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    cli::CommandLine cl(kProgram, kUsage);
    cli::CommandLine::Command command = cl.ParseCommand(argc, argv, {"new", "check", "twin"});
    engine::log::SetConsole(true);  // the reader's and the twin's warnings go to standard error
    if (command.name == "new") return New(std::move(command.args));
    if (command.name == "check") return OnFile(std::move(command.args), "check", kCheckHelp, Check);
    return OnFile(std::move(command.args), "twin", kTwinHelp, Twin);
}
