#pragma once
// The script reader: where the binding layer gets the bytes of a script it runs by name (State::DoFile, the
// bootstrap script) or that `require` loads. One reader is the process-wide current one; a host replaces it
// by constructing its own (a derived reader overrides ReadFile and FindFileError).
//
// Two modes:
// - file mode (the default): the name is looked up through the search paths, patterns such as "/game/?.lua"
//   in which "?" stands for the name without ".lua"; an absolute name is read as it stands;
// - bundle mode: the name is looked up in the bundles registered by key, by the naming rule below, and no
//   file is read.
//
// Naming rule of the bundles: a script name (a path; `require` first turns every "." of a module name into
// "/") is found in the bundle keyed "lua" when it has no "/" other than as its first character, otherwise in
// the bundle keyed "lua_" + the part before the last "/" in lower case with every "/" replaced by "_"; the
// asset is the part after the last "/", with ".lua" appended unless it ends so, then ".bytes". So "Main.lua"
// is the asset "Main.lua.bytes" of bundle "lua", "ui/login/panel" is "panel.lua.bytes" of "lua_ui_login", and
// "UI/Main" is "Main.lua.bytes" of "lua_ui". A name with a ".." segment is never found.
//
// Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Bytes.h"

namespace lua {

// A registered bundle: the bytes of its assets by asset name.
class ScriptBundle {
public:
    virtual ~ScriptBundle() = default;
    // The asset's bytes, or none when the bundle has no such asset.
    virtual std::optional<engine::Bytes> ReadAsset(std::string_view assetName) = 0;
};

// A bundle held in memory (tests, tools, and bundles already decrypted and opened by the host).
class MemoryBundle final : public ScriptBundle {
public:
    void Add(std::string assetName, engine::Bytes bytes) {
        m_assets[std::move(assetName)] = std::move(bytes);
    }
    std::optional<engine::Bytes> ReadAsset(std::string_view assetName) override;

private:
    std::map<std::string, engine::Bytes, std::less<>> m_assets;
};

// Where the naming rule puts a script: the bundle key and the asset name.
struct BundleLocation {
    std::string bundle;
    std::string asset;
    bool operator==(const BundleLocation&) const = default;
};

class ScriptReader {
public:
    // The new reader becomes the current one.
    ScriptReader();
    // A reader that is current stops being current (there is then none until another is made).
    virtual ~ScriptReader();
    ScriptReader(const ScriptReader&) = delete;
    ScriptReader& operator=(const ScriptReader&) = delete;

    // The process-wide reader, or null when there is none.
    static ScriptReader* Current();
    void MakeCurrent();

    // The bytes of the script, or none when it is found nowhere. The default looks through the search paths
    // (file mode) or the registered bundles (bundle mode).
    virtual std::optional<engine::Bytes> ReadFile(std::string_view name);
    // The text that says where the script was looked for, and only there; the layer puts it under "cannot
    // open <name>: No such file or directory" for a script run by name, and it is the message of a failed
    // `require`. An absolute name is returned as it is; otherwise a trailing ".lua" is removed and the text
    // is, in file mode, "\n\tno file '<path>'" for each search path, every "?" replaced by the name; in
    // bundle mode the line of BundleLookupText.
    virtual std::string FindFileError(std::string_view name);

    bool BundleMode() const { return m_bundleMode; }
    void BundleMode(bool on) { m_bundleMode = on; }

    // Search paths: a pattern with "?" for the name, or a folder (taken as "<folder>/?.lua"). Added at the
    // end; adding one that is present does nothing.
    void AddSearchPath(std::string path);
    void RemoveSearchPath(std::string_view path);
    const std::vector<std::string>& SearchPaths() const { return m_searchPaths; }

    // Registers a bundle under its key; a later registration of the same key replaces the earlier one. A null
    // bundle is an empty entry (nothing is found in it).
    void AddSearchBundle(std::string key, std::shared_ptr<ScriptBundle> bundle);
    void RemoveSearchBundle(std::string_view key);
    bool HasSearchBundle(std::string_view key) const;

    // The naming rule (see above).
    static BundleLocation Locate(std::string_view name);

protected:
    // The bundle lookup of a name (without ".lua") as a failure line: "\n\tno asset '<asset>' in bundle
    // '<bundle>'" when that bundle is registered, else "\n\tno bundle '<bundle>' among the <n> registered
    // Lua bundles (for the asset '<asset>')"; for a name with a ".." segment "\n\tnot looked up: the name
    // leaves its folder".
    std::string BundleLookupText(std::string_view bareName) const;
    // The script from the registered bundles by the naming rule, or none.
    std::optional<engine::Bytes> ReadFromBundles(std::string_view name);
    // The script from the search paths (or the absolute file), or none.
    std::optional<engine::Bytes> ReadFromSearchPaths(std::string_view name);

private:
    std::vector<std::string> m_searchPaths;
    std::map<std::string, std::shared_ptr<ScriptBundle>, std::less<>> m_bundles;
    bool m_bundleMode = false;
};

// True when the name has a ".." segment ("a/../b", "..", "../x"); such names are never found.
bool LeavesFolder(std::string_view name);

}  // namespace lua
