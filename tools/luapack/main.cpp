// luapack: packs a folder of Lua scripts into the encrypted Lua bundles and their list "luaconfig"
// (docs/formats.md, "Lua bundles").
//
//   luapack SRC_DIR OUT_DIR --secrets FILE [--no-bootstrap] [-q]
//
// Every script is compiled before anything is packed. Exit status: 0 done, 1 bad input (the message says what
// and where; nothing is written), 2 wrong use.
#include <lua.hpp>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "boot/luahost/LuaPack.h"
#include "engine/io/Files.h"
#include "framework/Secrets.h"
#include "tools/cli/CommandLine.h"
#include "tools/cli/Progress.h"

namespace {

constexpr const char* kUsage = R"(usage: luapack SRC_DIR OUT_DIR --secrets FILE [--no-bootstrap] [-q]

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
  -q, --quiet      no progress on standard error (shown on a terminal: scripts checked of scripts, bytes)
  --version        the version
  --help           this text

Every script is compiled first; one that does not compile is named with its line ("luapack: FILE: line N:
...") and nothing is written. Prints one line per file written: name, scripts and bytes, separated by tabs.
Every file is written atomically, and the list last. Exit status: 0 done, 1 bad input (nothing is written),
2 wrong use.
)";

constexpr const char* kProgram = "luapack";

// Compiles every script as the host will run it (a UTF-8 byte-order mark at the start skipped); FileError
// naming the script's file and the line for the first one that does not compile.
void CompileAll(const std::vector<luapack::Script>& scripts, const std::string& folder,
                cli::Progress& progress) {
    std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), &lua_close);
    if (!state) throw std::runtime_error("cannot make a Lua state to compile the scripts");
    lua_State* L = state.get();
    uint64_t bytes = 0;
    for (const luapack::Script& s : scripts)
        bytes += s.text.size();
    progress.Total(scripts.size(), bytes);
    for (const luapack::Script& s : scripts) {
        std::string_view text(reinterpret_cast<const char*>(s.text.data()), s.text.size());
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        // A short chunk name: LuaJIT cuts long ones, and the message is rebuilt with the whole path.
        if (luaL_loadbuffer(L, text.data(), text.size(), "=s") != 0) {
            size_t length = 0;
            const char* raw = lua_tolstring(L, -1, &length);
            std::string message = raw ? std::string(raw, length) : "does not compile";
            if (message.starts_with("s:")) {
                message.erase(0, 2);
                message = "line " + message;
            }
            throw cli::FileError(engine::files::Combine(folder, s.path), message);
        }
        lua_pop(L, 1);
        progress.Step(s.text.size());
    }
    progress.Done();
}

}  // namespace

int main(int argc, char** argv) {
    cli::CommandLine cl(kProgram, kUsage);
    std::string secrets;
    bool noBootstrap = false;
    cl.App().add_option("--secrets", secrets);
    cl.App().add_flag("--no-bootstrap", noBootstrap);
    cl.AddQuiet();
    cl.Parse(argc, argv);
    if (cl.Arguments().size() != 2) cl.Fail("give SRC_DIR and OUT_DIR");
    if (secrets.empty()) cl.Fail("--secrets is required (the settings file holding LuaBundleKey)");
    const std::string& src = cl.Arguments()[0];
    const std::string& out = cl.Arguments()[1];
    return cl.Run([&] {
        cli::CheckReadable(secrets);
        VAvivozozo::Secrets::FilePath(secrets);
        const std::string key = VAvivozozo::Secrets::Get(VAvivozozo::Secrets::kLuaBundleKey);
        cli::CheckFolder(src);
        std::vector<luapack::Script> scripts = luapack::ReadFolder(src);
        if (scripts.empty()) throw cli::FileError(src, "no *.lua file in it or below it");
        cli::Progress progress(kProgram, cl.Quiet());
        CompileAll(scripts, src, progress);
        if (!noBootstrap) luapack::AddBootstrap(scripts);
        const luapack::Pack pack = luapack::Build(std::move(scripts));
        const std::vector<std::string> written = luapack::Write(pack, out, key);
        for (size_t i = 0; i < written.size(); ++i) {
            const bool list = i == pack.bundles.size();
            std::printf("%s\t%zu\t%lld\n", list ? "luaconfig" : pack.bundles[i].name.c_str(),
                        list ? pack.bundles.size() : pack.bundles[i].assets.size(),
                        static_cast<long long>(engine::files::Length(written[i])));
        }
        return 0;
    });
}
