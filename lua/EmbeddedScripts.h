#pragma once
// The binding layer's own Lua scripts (lua/scripts/*.lua), compiled into the library at build time.
#include <optional>
#include <string_view>

namespace lua::detail {

// The text of the embedded script of that file name ("Bootstrap.lua"), or none.
std::optional<std::string_view> EmbeddedScript(std::string_view name);

}  // namespace lua::detail
