// Fuzz target: "struct" formats and data from outside (binary replies and files the scripts unpack). The
// input is a format, a zero byte, then the data. Unpacking either fails with a Lua error or gives values and
// the position after them, which lies within the data and, for a format of fixed size, is that size past the
// start; when the format has no "c0" (whose length value unpack does not return), packing the values again
// either fails with a Lua error or gives bytes of that size that unpack to the same values. The Lua state is
// closed at exit so that a replay reports no leak.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "lua/Modules.h"

namespace {

constexpr const char* kCheck = R"(
    local struct = require "struct"
    local function same(a, b)
      if a ~= a then return b ~= b end  -- NaN
      return a == b
    end
    return function(fmt, data)
      local got = {pcall(struct.unpack, fmt, data)}
      if not got[1] then return true end
      local n = #got
      local after = got[n]
      if type(after) ~= "number" or after < 1 or after > #data + 1 then return false end
      local sized, size = pcall(struct.size, fmt)
      if sized and after ~= size + 1 then return false end
      if fmt:find("c0", 1, true) then return true end
      local packed, bytes = pcall(struct.pack, fmt, unpack(got, 2, n - 1))
      if not packed then return true end
      if sized and #bytes ~= size then return false end
      local again = {pcall(struct.unpack, fmt, bytes)}
      if not again[1] or #again ~= n then return false end
      for i = 2, n - 1 do
        if not same(got[i], again[i]) then return false end
      end
      return true
    end
)";

struct Harness {
    lua_State* L = nullptr;
    Harness() {
        L = luaL_newstate();
        luaL_openlibs(L);
        lua::OpenModules(L);
        if (luaL_loadstring(L, kCheck) != 0 || lua_pcall(L, 0, 1, 0) != 0) std::abort();
        lua_setglobal(L, "check");
    }
    ~Harness() {
        if (L) lua_close(L);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness harness;
    lua_State* L = harness.L;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t zero = input.find('\0');
    if (zero == std::string_view::npos) return 0;
    lua_getglobal(L, "check");
    lua_pushlstring(L, input.data(), zero);
    lua_pushlstring(L, input.data() + zero + 1, input.size() - zero - 1);
    if (lua_pcall(L, 2, 1, 0) != 0 || !lua_toboolean(L, -1)) std::abort();
    lua_settop(L, 0);
    return 0;
}
