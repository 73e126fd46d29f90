#pragma once
// The packer of the Lua bundles (docs/formats.md, "Lua bundles"): scripts are grouped into bundles by the
// naming rule of the script reader (lua::ScriptReader::Locate), each script the text asset
// "<name>.lua.bytes" of its folder's bundle, and the list bundle "luaconfig" names every bundle. Both are
// written encrypted with AesFast in fast mode. The writer lives beside the Lua host that reads the bundles;
// tools/luapack, test fixtures and the build of the sample game use it.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Bytes.h"

namespace luapack {

// A script by its path below the scripts' root ("/" separated, relative: "ui/login/panel.lua").
struct Script {
    std::string path;
    engine::Bytes text;
};

struct Bundle {
    std::string name;                 // the bundle's file name and its line in the list ("lua_ui_login")
    std::vector<std::string> assets;  // its asset names, in packing order
    engine::Bytes plain;              // the bundle before encryption
};

struct Pack {
    std::vector<Bundle> bundles;  // in name order
    std::string listText;         // the text asset "LuaConfig": one bundle name per line, each ending "\n"
    engine::Bytes list;           // the list bundle "luaconfig" before encryption
};

// Every "*.lua" file below the folder, sub-folders included, in path order. Other files are left out.
// engine::IoError for a folder that cannot be read.
std::vector<Script> ReadFolder(const std::string& folder);

// Adds the binding layer's bootstrap script ("Bootstrap.lua" of bundle "lua", which the layer's start reads
// through the script lookup) unless the scripts have their own. True when it was added.
bool AddBootstrap(std::vector<Script>& scripts);

// Groups the scripts into bundles. engine::ArgumentError for a path that is empty, absolute, has a "." or
// ".." segment, a backslash or does not end in ".lua", and for two scripts the naming rule puts at one asset
// (the same bundle and asset name, ASCII case ignored: "UI/Main.lua" and "ui/Main.lua"), naming both.
Pack Build(std::vector<Script> scripts);

// Encrypts every bundle, then the list, under the key text, and writes them into the folder (created when
// missing) as files named after the bundles and "luaconfig", each atomically; the list comes last, so it
// never names a bundle that is not yet written. Returns the paths written, in order.
std::vector<std::string> Write(const Pack& pack, const std::string& outFolder, std::string_view key);

}  // namespace luapack
