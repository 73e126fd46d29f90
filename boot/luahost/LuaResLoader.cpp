#include "boot/luahost/LuaResLoader.h"

#include "boot/luahost/LuaConst.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/io/Files.h"

namespace {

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
    engine::Bytes bytes = text->GetBytes();
    engine::resources::Unload(text);
    return bytes;
}

std::string LuaResLoader::FindFileError(std::string_view fileName) {
    if (engine::files::IsAbsolute(fileName)) return std::string(fileName);
    std::string name(fileName);
    if (EndsWithLua(name)) name.resize(name.size() - 4);
    std::string text;
    for (const std::string& path : SearchPaths())
        text += "\n\tno file '" + path + "'";
    text += "\n\tno file './Resources/" + name + ".lua'";
    text += "\n\tno file '" + LuaConst::luaResDir() + "/" + name + ".lua'";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '?')
            out += name;
        else
            out += c;
    }
    return out;
}
