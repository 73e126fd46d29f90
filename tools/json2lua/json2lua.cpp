// json2lua: reads one JSON document from a file or standard input and writes its Lua text form (a chunk that
// returns the same data) on standard output. Exit status: 0 done, 1 the input is not JSON or a read or write
// failed, 2 a wrong command line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "boot/json2lua/Json2Lua.h"
#include "engine/Log.h"
#include "tools/cli/CommandLine.h"

namespace {

constexpr const char* kUsage =
    "usage: json2lua [--pretty] [FILE | -] > output.lua\n"
    "\n"
    "Reads one JSON document from FILE, or from standard input when FILE is \"-\" or not given, and writes "
    "a\n"
    "Lua chunk that returns the same data as one table constructor (\"return {...}\") on standard output.\n"
    "\n"
    "  --pretty   one item a line, indented by 4 spaces a level, keys aligned, ending with a line break\n"
    "             (without it: compact, no white space, no final line break)\n"
    "  --version  the version\n"
    "  --help     this text\n"
    "\n"
    "Null members become nil with a warning on standard error. Exit status: 0 done, 1 the input is not\n"
    "JSON (the error names line, column and byte) or a read or write failed, 2 a wrong command line.\n";

bool ReadAll(std::FILE* in, std::string& out) {
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0)
        out.append(buf, n);
    return !std::ferror(in);
}

}  // namespace

int main(int argc, char** argv) {
    cli::CommandLine cl("json2lua", kUsage);
    bool pretty = false;
    cl.App().add_flag("--pretty", pretty);
    cl.Parse(argc, argv);
    if (cl.Arguments().size() > 1) cl.Fail("give one FILE at most");
    const std::string file = cl.Arguments().empty() ? "-" : cl.Arguments()[0];

    return cl.Run([&] {
        engine::log::SetConsole(true);  // warnings of null members go to standard error
        std::string input;
        if (file == "-") {
            if (!ReadAll(stdin, input))
                throw std::runtime_error(std::string("cannot read standard input: ") + std::strerror(errno));
        } else {
            input = cli::ReadFile(file);
        }
        std::string text;
        try {
            text = VAvivozozo::Json2Lua().Convert(input, pretty);
        } catch (const std::exception& e) {
            if (file == "-") throw;
            throw cli::FileError(file, e.what());
        }
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
            throw std::runtime_error(std::string("cannot write standard output: ") + std::strerror(errno));
        return 0;
    });
}
