#include "lua/ScriptReader.h"

#include <algorithm>
#include <cctype>

#include "engine/io/Files.h"

namespace lua {

namespace {

ScriptReader* g_current = nullptr;

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string WithoutLuaExtension(std::string_view name) {
    if (EndsWith(name, ".lua")) name.remove_suffix(4);
    return std::string(name);
}

std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
    size_t at = 0;
    while ((at = text.find(what, at)) != std::string::npos) {
        text.replace(at, what.size(), with);
        at += with.size();
    }
    return text;
}

std::optional<engine::Bytes> ReadIfFile(const std::string& path) {
    if (!engine::files::FileExists(path)) return std::nullopt;
    return engine::files::ReadAllBytes(path);
}

}  // namespace

std::optional<engine::Bytes> MemoryBundle::ReadAsset(std::string_view assetName) {
    auto it = m_assets.find(assetName);
    if (it == m_assets.end()) return std::nullopt;
    return it->second;
}

bool LeavesFolder(std::string_view name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

ScriptReader::ScriptReader() {
    g_current = this;
}

ScriptReader::~ScriptReader() {
    if (g_current == this) g_current = nullptr;
}

ScriptReader* ScriptReader::Current() {
    return g_current;
}

void ScriptReader::MakeCurrent() {
    g_current = this;
}

std::optional<engine::Bytes> ScriptReader::ReadFile(std::string_view name) {
    if (m_bundleMode) return ReadFromBundles(name);
    return ReadFromSearchPaths(name);
}

std::string ScriptReader::FindFileError(std::string_view name) {
    if (engine::files::IsAbsolute(name)) return std::string(name);
    std::string bare = WithoutLuaExtension(name);
    if (m_bundleMode) return BundleLookupText(bare);
    std::string text;
    for (const std::string& path : m_searchPaths)
        text += "\n\tno file '" + ReplaceAll(path, "?", bare) + "'";
    return text;
}

std::string ScriptReader::BundleLookupText(std::string_view bareName) const {
    if (LeavesFolder(bareName)) return "\n\tnot looked up: the name leaves its folder";
    BundleLocation at = Locate(bareName);
    if (HasSearchBundle(at.bundle)) return "\n\tno asset '" + at.asset + "' in bundle '" + at.bundle + "'";
    return "\n\tno bundle '" + at.bundle + "' among the " + std::to_string(m_bundles.size()) +
           " registered Lua bundles (for the asset '" + at.asset + "')";
}

void ScriptReader::AddSearchPath(std::string path) {
    if (path.find('?') == std::string::npos) path = engine::files::Combine(path, "?.lua");
    if (std::find(m_searchPaths.begin(), m_searchPaths.end(), path) == m_searchPaths.end())
        m_searchPaths.push_back(std::move(path));
}

void ScriptReader::RemoveSearchPath(std::string_view path) {
    std::string pattern(path);
    if (pattern.find('?') == std::string::npos) pattern = engine::files::Combine(pattern, "?.lua");
    std::erase(m_searchPaths, pattern);
}

void ScriptReader::AddSearchBundle(std::string key, std::shared_ptr<ScriptBundle> bundle) {
    m_bundles[std::move(key)] = std::move(bundle);
}

void ScriptReader::RemoveSearchBundle(std::string_view key) {
    auto it = m_bundles.find(key);
    if (it != m_bundles.end()) m_bundles.erase(it);
}

bool ScriptReader::HasSearchBundle(std::string_view key) const {
    return m_bundles.find(key) != m_bundles.end();
}

BundleLocation ScriptReader::Locate(std::string_view name) {
    std::string path(name);
    size_t slash = path.rfind('/');
    BundleLocation at;
    if (slash == std::string::npos || slash == 0) {
        at.bundle = "lua";
    } else {
        std::string folder = path.substr(0, slash);
        std::transform(folder.begin(), folder.end(), folder.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::replace(folder.begin(), folder.end(), '/', '_');
        at.bundle = "lua_" + folder;
    }
    at.asset = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!EndsWith(at.asset, ".lua")) at.asset += ".lua";
    at.asset += ".bytes";
    return at;
}

std::optional<engine::Bytes> ScriptReader::ReadFromBundles(std::string_view name) {
    if (LeavesFolder(name)) return std::nullopt;
    BundleLocation at = Locate(name);
    auto it = m_bundles.find(at.bundle);
    if (it == m_bundles.end() || !it->second) return std::nullopt;
    return it->second->ReadAsset(at.asset);
}

std::optional<engine::Bytes> ScriptReader::ReadFromSearchPaths(std::string_view name) {
    if (LeavesFolder(name) || name.find('\0') != std::string_view::npos) return std::nullopt;
    if (engine::files::IsAbsolute(name)) {
        std::string path(name);
        if (!EndsWith(path, ".lua")) path += ".lua";
        return ReadIfFile(path);
    }
    std::string bare = WithoutLuaExtension(name);
    for (const std::string& pattern : m_searchPaths)
        if (auto bytes = ReadIfFile(ReplaceAll(pattern, "?", bare))) return bytes;
    return std::nullopt;
}

}  // namespace lua
