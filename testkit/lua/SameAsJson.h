#pragma once
// Whether a Lua value is what a JSON document reads as, for the tests and fuzz targets of the Lua text form
// of JSON (docs/formats.md, "Lua text form of JSON"): an object or array as a table holding exactly its
// non-null members (string keys) or elements (keys 1..n), a null as nil, numbers as the same double (sign of
// zero included), strings byte for byte. The failure names the first place that differs.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "engine/text/Json.h"

namespace testkit {

// The value at `index` of the stack against `j`; `path` prefixes the place in the message.
testing::AssertionResult SameAsJson(lua_State* L, int index, const engine::Json& j,
                                    const std::string& path = "");

}  // namespace testkit
