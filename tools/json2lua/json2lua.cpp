// json2lua: reads one JSON document on standard input and writes its Lua text form (a chunk that returns the
// same data) on standard output. Exit status: 0 done, 1 the input is not JSON or a read or write failed,
// 2 a wrong command line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "boot/json2lua/Json2Lua.h"
#include "engine/Log.h"

namespace {

constexpr const char* kUsage =
    "usage: json2lua [--pretty] < input.json > output.lua\n"
    "\n"
    "Reads one JSON document on standard input and writes a Lua chunk that returns the same data as one\n"
    "table constructor (\"return {...}\") on standard output.\n"
    "\n"
    "  --pretty   one item a line, indented by 4 spaces a level, keys aligned, ending with a line break\n"
    "             (without it: compact, no white space, no final line break)\n"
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
    bool pretty = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--pretty") {
            pretty = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        } else {
            std::fprintf(stderr, "json2lua: unknown argument \"%s\"\n%s", argv[i], kUsage);
            return 2;
        }
    }

    engine::log::SetConsole(true);  // warnings of null members go to standard error
    std::string input;
    if (!ReadAll(stdin, input)) {
        std::fprintf(stderr, "json2lua: cannot read standard input: %s\n", std::strerror(errno));
        return 1;
    }
    std::string text;
    try {
        text = VAvivozozo::Json2Lua().Convert(input, pretty);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "json2lua: %s\n", e.what());
        return 1;
    }
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "json2lua: cannot write standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
