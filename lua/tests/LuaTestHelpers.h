#pragma once
// A Lua state for tests with its own script reader and a capture of the engine log, plus a way to evaluate
// a Lua expression as a C++ value.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "lua/Lua.h"

namespace lua_test {

class LuaFixture : public ::testing::Test {
protected:
    // Runs a chunk; a Lua error fails the test with its text.
    void Run(std::string_view chunk) {
        try {
            state.DoString(chunk, "test");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // The Lua error text of a chunk that must fail.
    std::string Fails(std::string_view chunk) {
        try {
            state.DoString(chunk, "test");
        } catch (const lua::LuaError& e) {
            return e.Message();
        }
        ADD_FAILURE() << "the chunk did not fail: " << chunk;
        return {};
    }
    template <class T>
    T Eval(std::string_view expression) {
        Run("function __eval() return " + std::string(expression) + " end");
        lua::Function f = state.GetFunction("__eval");
        std::optional<T> r = f.Invoke<T>();
        if (!r) ADD_FAILURE() << "no " << typeid(T).name() << " from " << expression;
        return r ? *r : T{};
    }

    engine::log::Capture log;
    lua::ScriptReader reader;
    lua::State state{reader};
};

}  // namespace lua_test
