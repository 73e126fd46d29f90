/*
 * Finds the bytes of a Lua script by trying a plain file, a built-in resource and the bundles in
 * turn. Each step answers with an empty optional when it has nothing, which sends ReadFile on to
 * the next. FindFileError builds the matching text for a failed lookup, so a change to the steps
 * or their order has to be made in both.
 */
#include "boot/luahost/LuaResLoader.h"

#include "boot/luahost/LuaConst.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/io/Files.h"

namespace {

// The match is case-sensitive: WithLua turns "Main.LUA" into "Main.LUA.lua".
bool EndsWithLua(std::string_view name) {
    return name.size() >= 4 && name.substr(name.size() - 4) == ".lua";
}

std::string WithLua(std::string_view name) {
    std::string out(name);
    if (!EndsWithLua(out)) out += ".lua";
    return out;
}

bool Unusable(std::string_view name) {
    return name.empty() || lua::LeavesFolder(name) || name.find('\0') != std::string_view::npos;
}

}  // namespace

LuaResLoader::LuaResLoader(bool readDownloaded) : m_readDownloaded(readDownloaded) {
    BundleMode(true);
}

// A script of zero bytes is still a hit, because the optional holds a value; the later steps are
// then not tried.
std::optional<engine::Bytes> LuaResLoader::ReadFile(std::string_view fileName) {
    if (auto bytes = ReadDownLoadFile(fileName)) return bytes;
    if (auto bytes = ReadResourceFile(fileName)) return bytes;
    return ReadFromBundles(fileName);
}

std::optional<engine::Bytes> LuaResLoader::ReadDownLoadFile(std::string_view fileName) {
    if (!m_readDownloaded || Unusable(fileName)) return std::nullopt;
    std::string path = WithLua(fileName);
    if (!engine::files::IsAbsolute(path)) path = LuaConst::luaResDir() + "/" + path;
    if (!engine::files::FileExists(path)) return std::nullopt;
    return engine::files::ReadAllBytes(path);
}

std::optional<engine::Bytes> LuaResLoader::ReadResourceFile(std::string_view fileName) {
    if (Unusable(fileName)) return std::nullopt;
    auto* text = engine::resources::Load<engine::TextAsset>("Lua/" + WithLua(fileName));
    if (!text) return std::nullopt;
    // The bytes are taken before Unload, after which the text asset must not be used.
    engine::Bytes bytes = text->GetBytes();
    engine::resources::Unload(text);
    return bytes;
}

std::string LuaResLoader::FindFileError(std::string_view fileName) {
    if (engine::files::IsAbsolute(fileName)) return std::string(fileName);
    std::string name(fileName);
    // Removing the suffix first gives "ui/panel" and "ui/panel.lua" the same text, as ".lua" is
    // added back below.
    if (EndsWithLua(name)) name.resize(name.size() - 4);
    if (Unusable(name)) return BundleLookupText(name);
    std::string text;
    if (m_readDownloaded) text += "\n\tno file '" + LuaConst::luaResDir() + "/" + name + ".lua'";
    text += "\n\tno built-in resource 'Lua/" + name + ".lua' in " + engine::resources::Folder();
    return text + BundleLookupText(name);
}
