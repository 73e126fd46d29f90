#pragma once
// Lua test scripts. A test module returns a table of named case functions; RunLuaCases runs every case in
// name order, each under xpcall with a traceback, calling the global Test.BeforeCase before each one when the
// test defines it. The shared assertions live in testkit/lua/Check.lua (`local Check = require("Check")`);
// AddLuaTestFolders puts that folder and the test's own script folder on the reader's search path.
#include <string>

namespace lua {
class ScriptReader;
class State;
}  // namespace lua

namespace testkit {

struct LuaCases {
    bool loaded = false;  // false when the module did not load; the engine log says why
    int count = 0;        // cases run
    std::string
        failures;  // "<case>: <error with traceback>", one paragraph per failing case; "" when all pass
};

LuaCases RunLuaCases(lua::State& state, const std::string& module);

// Runs the module's cases as a test step: the module must load and hold cases, and every case must pass (the
// failures, with their tracebacks, are the test's message).
void ExpectLuaCasesPass(lua::State& state, const std::string& module);

// Adds the folder of Check.lua and `scriptFolder` (a folder of test modules) to the reader's search path.
void AddLuaTestFolders(lua::ScriptReader& reader, const std::string& scriptFolder);

}  // namespace testkit
