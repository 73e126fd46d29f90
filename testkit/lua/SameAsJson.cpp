/*
 * Compares a Lua value with a JSON document by walking the JSON recursively, and stops at the
 * first difference with its path and both sides. Tables are read raw, without metamethods, and the
 * Lua stack is back at its old height on return, whether the values match or not.
 */
#include "testkit/lua/SameAsJson.h"

#include <cmath>
#include <string_view>

namespace testkit {
namespace {

using engine::Json;

// The root's path is empty; below it paths grow like ".items[0]".
std::string Where(const std::string& path) {
    return path.empty() ? "(document)" : path;
}

}  // namespace

testing::AssertionResult SameAsJson(lua_State* L, int index, const Json& j, const std::string& path) {
    // Made absolute because the pushes below would shift a relative index: with 5 values on the
    // stack, -1 becomes 5.
    if (index < 0) index = lua_gettop(L) + 1 + index;
    int type = lua_type(L, index);
    auto fail = [&](const std::string& what) {
        return testing::AssertionFailure() << Where(path) << ": " << what << " (Lua " << lua_typename(L, type)
                                           << ", JSON " << j.dump() << ")";
    };
    switch (j.type()) {
        case Json::value_t::null:
            if (type != LUA_TNIL) return fail("expected nil");
            return testing::AssertionSuccess();
        case Json::value_t::boolean:
            if (type != LUA_TBOOLEAN || (lua_toboolean(L, index) != 0) != j.get<bool>())
                return fail("boolean");
            return testing::AssertionSuccess();
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: {
            if (type != LUA_TNUMBER) return fail("expected a number");
            double want = j.get<double>(), got = lua_tonumber(L, index);
            // Compared as doubles. The sign check tells 0 from -0, which == treats as equal.
            if (!(got == want && std::signbit(got) == std::signbit(want)))
                return fail("number " + std::to_string(got));
            return testing::AssertionSuccess();
        }
        case Json::value_t::string: {
            size_t len = 0;
            // Only a real string is read, since lua_tolstring would turn a number into a string in
            // place. The length keeps embedded zero bytes in the comparison.
            const char* s = type == LUA_TSTRING ? lua_tolstring(L, index, &len) : nullptr;
            if (!s || std::string_view(s, len) != j.get_ref<const std::string&>()) return fail("string");
            return testing::AssertionSuccess();
        }
        case Json::value_t::object:
        case Json::value_t::array: {
            if (type != LUA_TTABLE) return fail("expected a table");
            size_t present = 0;
            if (j.is_object()) {
                for (auto it = j.begin(); it != j.end(); ++it) {
                    lua_pushlstring(L, it.key().data(), it.key().size());
                    lua_rawget(L, index);
                    auto r = SameAsJson(L, -1, it.value(), path + "." + it.key());
                    // Popped before the result is looked at, so that a mismatch leaves nothing on
                    // the stack.
                    lua_pop(L, 1);
                    if (!r) return r;
                    // A Lua table cannot hold nil, so a null member must be absent and is not
                    // counted as a key.
                    present += !it.value().is_null();
                }
            } else {
                for (size_t i = 0; i < j.size(); ++i) {
                    // Lua arrays start at 1, so JSON element 0 is key 1.
                    lua_rawgeti(L, index, static_cast<int>(i + 1));
                    auto r = SameAsJson(L, -1, j[i], path + "[" + std::to_string(i) + "]");
                    lua_pop(L, 1);
                    if (!r) return r;
                    present += !j[i].is_null();
                }
            }
            // The loops above find missing or differing members; this count finds extra ones. For
            // {"a": 1, "b": null} present is 1, so {a=1} matches and {a=1, c=2}, with 2 keys,
            // fails. An empty table matches both {} and [].
            size_t count = 0;
            lua_pushnil(L);
            while (lua_next(L, index) != 0) {
                ++count;
                // Pops the value but leaves the key, which lua_next needs to go on.
                lua_pop(L, 1);
            }
            if (count != present) return fail("table has " + std::to_string(count) + " keys");
            return testing::AssertionSuccess();
        }
        default:
            return fail("unexpected JSON kind");
    }
}

}  // namespace testkit
