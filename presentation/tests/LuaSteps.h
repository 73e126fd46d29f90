#pragma once
// Runs one step function of a test script: the step must succeed, and on failure the error lines it logged
// are shown. Returns the captured log lines for the caller's own checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "lua/Lua.h"

namespace luasteps {

inline std::vector<std::string> RunStep(lua::State& state, const std::string& name) {
    lua::Function step = state.GetFunction(name);
    EXPECT_TRUE(step) << name;
    engine::log::Capture log;
    EXPECT_TRUE(step.Call()) << name << ": "
                             << testing::PrintToString(log.Messages(engine::log::Type::Error));
    return log.Messages();
}

}  // namespace luasteps
