/*
 * Runs a Lua module's case table through a small Lua runner and hands the outcome to gtest.
 * RunLuaCases only reports, leaving the Lua stack as it found it, while ExpectLuaCasesPass turns
 * the report into test failures. AddLuaTestFolders has to come first, so that require finds the
 * modules.
 */
#include "testkit/lua/LuaCases.h"

#include <gtest/gtest.h>

#include "lua/Lua.h"
#include "lua/ScriptReader.h"

namespace testkit {

namespace {

// The names are sorted because pairs has no fixed order. BeforeCase runs outside xpcall, so an
// error in it ends the whole run instead of failing one case.
constexpr const char* kRunner = R"(
local module = ...
local cases = require(module)
local names = {}
for name in pairs(cases) do names[#names + 1] = name end
table.sort(names)
local failures = {}
for _, name in ipairs(names) do
    if Test and Test.BeforeCase then Test.BeforeCase() end
    local ok, err = xpcall(cases[name], debug.traceback)
    if not ok then failures[#failures + 1] = name .. ": " .. tostring(err) end
end
return #names, table.concat(failures, "\n\n")
)";

}  // namespace

LuaCases RunLuaCases(lua::State& state, const std::string& module) {
    LuaCases result;
    lua_State* L = state.L();
    const int top = lua_gettop(L);
    if (luaL_loadbuffer(L, kRunner, std::char_traits<char>::length(kRunner), "=lua cases") != 0) {
        result.failures = lua_tostring(L, -1);
        lua_settop(L, top);
        return result;
    }
    lua_pushlstring(L, module.data(), module.size());
    if (lua_pcall(L, 1, 2, 0) != 0) {
        const char* err = lua_tostring(L, -1);
        // An error value that is neither string nor number, such as a table, converts to null.
        result.failures = err ? err : "(error without a message)";
        lua_settop(L, top);
        return result;
    }
    result.loaded = true;
    result.count = static_cast<int>(lua_tointeger(L, -2));
    size_t n = 0;
    const char* text = lua_tolstring(L, -1, &n);
    // Copied before the stack is reset, as Lua may free the text once it is popped.
    result.failures.assign(text ? text : "", text ? n : 0);
    lua_settop(L, top);
    return result;
}

void ExpectLuaCasesPass(lua::State& state, const std::string& module) {
    LuaCases run = RunLuaCases(state, module);
    ASSERT_TRUE(run.loaded) << module << ": " << run.failures;
    EXPECT_GT(run.count, 0) << module;
    EXPECT_EQ(run.failures, "") << module;
}

void AddLuaTestFolders(lua::ScriptReader& reader, const std::string& scriptFolder) {
    reader.AddSearchPath(GH_TESTKIT_LUA_DIR);
    reader.AddSearchPath(scriptFolder);
}

}  // namespace testkit
