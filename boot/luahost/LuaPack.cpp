/*
 * Turns Lua scripts into encrypted bundle files. ReadFolder loads the scripts, AddBootstrap may
 * append one more, Build checks, sorts and groups them in memory, and Write encrypts the result
 * and stores it. The steps share no state and pass plain values along. AddBootstrap has to run
 * before Build, since Build is what assigns scripts to bundles.
 */
#include "boot/luahost/LuaPack.h"

#include <algorithm>
#include <map>

#include "engine/Errors.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/io/Files.h"
#include "engine/text/Text.h"
#include "framework/package/AesFast.h"
#include "lua/EmbeddedScripts.h"
#include "lua/ScriptReader.h"

namespace luapack {

namespace {

constexpr std::string_view kBootstrap = "Bootstrap.lua";

void CheckPath(const std::string& path) {
    auto refuse = [&](const char* why) {
        throw engine::ArgumentError("the script path \"" + path + "\" " + why);
    };
    if (path.empty()) refuse("is empty");
    if (path.front() == '/') refuse("is absolute");
    if (path.find('\\') != std::string::npos) refuse("holds a backslash");
    if (path.find('\0') != std::string::npos) refuse("holds a NUL character");
    // The length test refuses a bare ".lua", which has four characters and no name before the
    // suffix.
    if (path.size() < 5 || path.substr(path.size() - 4) != ".lua") refuse("does not end in \".lua\"");
    size_t start = 0;
    // For "ui/login/panel.lua" (18 characters) the segments start at 0, 3 and 9. The last one ends
    // at 18, so start becomes 19 and the loop stops.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string_view segment(path.data() + start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            refuse("has an empty, \".\" or \"..\" segment");
        start = end + 1;
    }
}

}  // namespace

std::vector<Script> ReadFolder(const std::string& folder) {
    std::vector<Script> out;
    // Without its trailing slash the root has a known length: "scripts/" becomes "scripts" (7),
    // and dropping 8 characters from "scripts/ui/a.lua" leaves "ui/a.lua".
    const std::string root =
        folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    for (const std::string& file : engine::files::ListFiles(root, "*.lua", true))
        out.push_back({file.substr(root.size() + 1), engine::files::ReadAllBytes(file)});
    return out;
}

bool AddBootstrap(std::vector<Script>& scripts) {
    // The comparison is exact, so "bootstrap.lua" does not count as the scripts' own copy.
    for (const Script& s : scripts)
        if (s.path == kBootstrap) return false;
    std::optional<std::string_view> text = lua::detail::EmbeddedScript(kBootstrap);
    if (!text) throw engine::NotFound("the binding layer's Bootstrap.lua is not built into the packer");
    scripts.push_back({std::string(kBootstrap), engine::ToBytes(*text)});
    return true;
}

Pack Build(std::vector<Script> scripts) {
    // Sorting first makes the packing order depend on the paths alone, not on the order in which
    // the caller collected them.
    std::sort(scripts.begin(), scripts.end(),
              [](const Script& a, const Script& b) { return a.path < b.path; });
    struct Group {
        engine::bundles::BundleWriter writer;
        std::vector<std::string> assets;
    };
    std::map<std::string, Group> groups;
    std::map<std::string, std::string> placed;  // bundle + "/" + lower-case asset -> the script put there
    for (Script& s : scripts) {
        CheckPath(s.path);
        lua::BundleLocation at = lua::ScriptReader::Locate(s.path);
        const std::string key = at.bundle + "/" + engine::text::AsciiLower(at.asset);
        if (auto it = placed.find(key); it != placed.end())
            throw engine::ArgumentError("the scripts \"" + it->second + "\" and \"" + s.path +
                                        "\" both become the asset \"" + at.asset + "\" of the bundle \"" +
                                        at.bundle + "\"");
        placed.emplace(key, s.path);
        // The first script of a bundle creates its group; for later ones try_emplace leaves the
        // map alone and returns the existing group.
        auto [it, fresh] = groups.try_emplace(at.bundle, Group{engine::bundles::BundleWriter(at.bundle), {}});
        it->second.writer.Add(at.asset, engine::AssetKind::TextAsset, std::move(s.text), at.asset);
        it->second.assets.push_back(at.asset);
    }
    Pack pack;
    // The map iterates in name order, so bundles and list lines agree: "lua" and "lua_ui" give
    // "lua\nlua_ui\n". No scripts at all give no bundles and an empty list text.
    for (auto& [name, group] : groups) {
        pack.bundles.push_back({name, std::move(group.assets), group.writer.ToBytes()});
        pack.listText += name + "\n";
    }
    engine::bundles::BundleWriter list("luaconfig");
    list.Add("LuaConfig", engine::AssetKind::TextAsset, engine::ToBytes(pack.listText), "LuaConfig.txt");
    pack.list = list.ToBytes();
    return pack;
}

std::vector<std::string> Write(const Pack& pack, const std::string& outFolder, std::string_view key) {
    // Everything is encrypted before the folder is created, so an exception from the encryption
    // leaves the disk untouched.
    std::vector<std::pair<std::string, engine::Bytes>> files;
    for (const Bundle& b : pack.bundles)
        files.emplace_back(b.name, AesFast::Encrypt(b.plain, key, true));
    files.emplace_back("luaconfig", AesFast::Encrypt(pack.list, key, true));
    engine::files::CreateFolder(outFolder);
    std::vector<std::string> written;
    for (const auto& [name, bytes] : files) {
        std::string path = engine::files::Combine(outFolder, name);
        engine::files::WriteAllBytes(path, bytes);
        written.push_back(std::move(path));
    }
    return written;
}

}  // namespace luapack
