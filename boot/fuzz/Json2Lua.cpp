// Fuzz target: the JSON-to-Lua writer over JSON text from outside (level files, the json2lua tool's input).
// Text that parses converts in both forms, and each chunk loads in LuaJIT (in a state without libraries) and
// returns a value that is what the JSON reads as. The only chunks LuaJIT may refuse are those beyond its
// documented limits (docs/formats.md, "Lua text form of JSON": too many syntax levels or constants).
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "boot/json2lua/Json2Lua.h"
#include "engine/text/Json.h"
#include "testkit/lua/SameAsJson.h"

namespace {

bool BeyondLuaJitLimits(std::string_view error) {
    return error.find("chunk has too many syntax levels") != std::string_view::npos ||
           error.find("more than 65536 constants") != std::string_view::npos;
}

void CheckLoads(const std::string& chunk, const engine::Json& doc) {
    lua_State* L = luaL_newstate();
    if (!L) std::abort();
    bool ok = luaL_loadbuffer(L, chunk.data(), chunk.size(), "=doc") == 0;
    if (!ok) {
        const char* error = lua_tostring(L, -1);
        if (!error || !BeyondLuaJitLimits(error)) std::abort();
    } else {
        if (lua_pcall(L, 0, 1, 0) != 0) std::abort();
        if (!testkit::SameAsJson(L, -1, doc)) std::abort();
    }
    lua_close(L);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<engine::Json> doc = engine::json::TryParse(text);
    if (!doc) return 0;
    for (bool pretty : {false, true}) {
        const std::string chunk = VAvivozozo::Json2Lua().Convert(text, pretty);
        if (VAvivozozo::Json2Lua().ConvertValue(*doc, pretty) != chunk) std::abort();
        CheckLoads(chunk, *doc);
    }
    return 0;
}
