#pragma once
// VAvivozozo::LuaManager: the Lua host variant the game uses (on "GameManager/LuaManager"). It reads the
// scripts through a LuaResLoader and, before the binding layer starts, registers the encrypted Lua bundles of
// the asset folder with it (docs/formats.md, "Lua bundles"):
//
// - InitLuaBundle: the list "luaconfig" of the asset folder (VAvivozozo::ResourceMgr::AssetsPath()) is read,
//   decrypted with AesFast in fast mode under the Lua bundle key setting (VAvivozozo::Secrets,
//   "LuaBundleKey") and opened as a bundle from memory; its text asset "LuaConfig" names one bundle per line
//   (split at line feeds, every carriage return removed, empty lines skipped), each passed to AddBundle in
//   order.
// - AddBundle: the named file of the asset folder, read and decrypted the same way, opened from memory and
//   registered with the script reader under exactly that name (a later registration of a name replaces the
//   earlier). A file that decrypts to something that is not a bundle is registered as an empty entry (its
//   scripts are then not found), with an engine error line.
//
// Errors, each stopping the start (LuaClient::Init): a list or listed bundle that is missing or unreadable
// (engine::IoError; the read's own error is written to the engine log first), that does not decrypt
// (engine::FormatError: a wrong key or a damaged file), a list that is not a bundle or has no "LuaConfig"
// (engine::FormatError), a listed name whose path leaves the asset folder ("..", an absolute path;
// engine::ArgumentError), and a missing key setting (engine::NotFound). Bundles registered before the error
// stay registered. The list bundle and every Lua bundle stay open for the rest of the run.
//
// The cipher is obfuscation, not protection: beyond the first 1024 bytes, 15 bytes of 16 are stored in clear
// and nothing detects a change. The key is a setting so that it travels with the build that made the files.
#include <string_view>

#include "boot/luahost/LuaClient.h"

namespace VAvivozozo {

class LuaManager : public LuaClient {
public:
    static constexpr const char* kListFileName = "luaconfig";
    static constexpr const char* kListAssetName = "LuaConfig";

    void InitLuaBundle();
    void AddBundle(std::string_view abName);

protected:
    void InitLoader() override;
    void LoadLuaFiles() override;
};

}  // namespace VAvivozozo
