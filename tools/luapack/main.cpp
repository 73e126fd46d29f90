// luapack: packs a folder of Lua scripts into the encrypted Lua bundles and their list "luaconfig"
// (docs/formats.md, "Lua bundles").
//
//   luapack SRC_DIR OUT_DIR --secrets FILE [--no-bootstrap]
//
// Exit status: 0 done, 1 bad input (the message says what and where; nothing is written), 2 wrong use.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "boot/luahost/LuaPack.h"
#include "engine/Errors.h"
#include "engine/io/Files.h"
#include "framework/Secrets.h"

namespace {

constexpr const char* kUsage = R"(usage: luapack SRC_DIR OUT_DIR --secrets FILE [--no-bootstrap]

Packs every *.lua file below SRC_DIR into the encrypted Lua bundles and their list, written into OUT_DIR (the
asset folder layout: one file per bundle, and "luaconfig").

Naming rule: a script at PATH/NAME.lua is the text asset NAME.lua.bytes of the bundle "lua_" + PATH in lower
case with every "/" replaced by "_"; a script at the top is in the bundle "lua". So ui/login/panel.lua is
panel.lua.bytes in lua_ui_login, the script that `require "ui.login.panel"` reads, and Main.lua is
Main.lua.bytes in lua. Two scripts that the rule puts at one asset (ASCII case ignored) are an error.

The list "luaconfig" is a bundle holding the text asset "LuaConfig": one bundle name per line. Every file is
encrypted with the package cipher in its fast form under the Lua bundle key, the setting LuaBundleKey of the
settings file.

  --secrets FILE   the settings file ([Secrets] with LuaBundleKey=...), such as app/config/secrets.ini
  --no-bootstrap   leave out the binding layer's Bootstrap.lua (added to the bundle "lua" unless SRC_DIR
                   has its own), which the host's start reads through the same lookup
  --help           this text

Prints one line per file written: name, scripts and bytes, separated by tabs. Every file is written
atomically, and the list last. Exit status: 0 done, 1 bad input (nothing is written), 2 wrong use.
)";

[[noreturn]] void Usage(const std::string& message) {
    std::fprintf(stderr, "luapack: %s\n(see luapack --help)\n", message.c_str());
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::string secrets;
    bool bootstrap = true;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--secrets") {
            if (i + 1 >= argc) Usage("--secrets needs a file");
            secrets = argv[++i];
        } else if (a == "--no-bootstrap") {
            bootstrap = false;
        } else if (a.size() > 1 && a[0] == '-') {
            Usage("unknown option '" + std::string(a) + "'");
        } else {
            positional.emplace_back(a);
        }
    }
    if (positional.size() != 2) Usage("give SRC_DIR and OUT_DIR");
    if (secrets.empty()) Usage("--secrets is required (the settings file holding LuaBundleKey)");
    try {
        if (!engine::files::FileExists(secrets))
            throw engine::IoError("the settings file " + secrets + " does not exist");
        VAvivozozo::Secrets::FilePath(secrets);
        const std::string key = VAvivozozo::Secrets::Get(VAvivozozo::Secrets::kLuaBundleKey);
        std::vector<luapack::Script> scripts = luapack::ReadFolder(positional[0]);
        if (scripts.empty()) throw engine::ArgumentError("no *.lua file below " + positional[0]);
        if (bootstrap) luapack::AddBootstrap(scripts);
        const luapack::Pack pack = luapack::Build(std::move(scripts));
        const std::vector<std::string> written = luapack::Write(pack, positional[1], key);
        for (size_t i = 0; i < written.size(); ++i) {
            const bool list = i == pack.bundles.size();
            std::printf("%s\t%zu\t%lld\n", list ? "luaconfig" : pack.bundles[i].name.c_str(),
                        list ? pack.bundles.size() : pack.bundles[i].assets.size(),
                        static_cast<long long>(engine::files::Length(written[i])));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "luapack: %s\n", e.what());
        return 1;
    }
    return 0;
}
