#pragma once
// LuaResLoader: the Lua host's script lookup. Constructing it makes it the process-wide script reader and
// puts it in bundle mode (no search paths). A script is looked up in this order, the first hit winning:
//   1. a downloaded plain file: the name (".lua" appended unless it ends so) under LuaConst::luaResDir(), or
//      the absolute name as it stands;
//   2. the built-in text resource "Lua/" + name (".lua" appended likewise), unloaded once read;
//   3. the Lua bundles registered with AddSearchBundle, by the naming rule of lua::ScriptReader.
// A name is a path: `require` has already turned the dots of a module name into "/"; a name with a ".."
// segment is found nowhere.
//
// The downloaded folder overrides the bundles with unsigned plain files, so a release build may leave step 1
// out: the build option GH_LUA_OVERRIDE_FOLDER (on by default) gives the default of the constructor's flag.
// Main thread only.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Bytes.h"
#include "lua/ScriptReader.h"

#ifndef GH_LUA_OVERRIDE_FOLDER
#define GH_LUA_OVERRIDE_FOLDER 1
#endif

class LuaResLoader : public lua::ScriptReader {
public:
    static constexpr bool kReadDownloadedDefault = GH_LUA_OVERRIDE_FOLDER != 0;

    explicit LuaResLoader(bool readDownloaded = kReadDownloadedDefault);

    // The bytes of the script, or none (the lookup above).
    std::optional<engine::Bytes> ReadFile(std::string_view fileName) override;
    // Step 1 alone (none when the loader was made without it).
    std::optional<engine::Bytes> ReadDownLoadFile(std::string_view fileName);
    // Step 2 alone.
    std::optional<engine::Bytes> ReadResourceFile(std::string_view fileName);
    // Where the script was looked for, in the order of the lookup and nowhere else: an absolute name as it
    // is; otherwise, with a trailing ".lua" removed, "\n\tno file '<luaResDir>/<name>.lua'" (when the
    // downloaded folder is read), "\n\tno built-in resource 'Lua/<name>.lua' in <resources folder>", then the
    // bundle line of lua::ScriptReader (the bundle and asset the naming rule gives, or that no such bundle
    // is registered).
    std::string FindFileError(std::string_view fileName) override;

    bool ReadsDownloaded() const { return m_readDownloaded; }

private:
    bool m_readDownloaded;
};
