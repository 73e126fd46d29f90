/*
 * Checks that the C modules can be loaded with require in a Lua state and that each does basic
 * work there. Most tests build a ModuleState, which opens the standard libraries before the
 * modules, then run a chunk whose asserts check the details and whose first result comes back as
 * text for the final comparison. A state is never shared between tests, so modules loaded in one
 * do not show in another.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Errors.h"
#include "lua/Modules.h"
#include "lua/tests/ModuleState.h"

namespace {

using lua::testing::ModuleState;

// The preload entry is checked before require runs, and the last check shows that require stores
// the table it returns.
TEST(Modules, EveryModuleIsPreloadedInOrderAndRequireGivesItsTable) {
    std::vector<std::string> names;
    for (const lua::Module& m : lua::Modules())
        names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"pb", "struct", "lpeg", "socket.core", "mime.core", "cjson",
                                               "cjson.safe"}));
    ModuleState s;
    for (const std::string& name : names) {
        EXPECT_EQ(s.Run("return type(package.preload['" + name + "'])"), "function") << name;
        EXPECT_EQ(s.Run("return type(require '" + name + "')"), "table") << name;
        EXPECT_EQ(s.Run("return require '" + name + "' == package.loaded['" + name + "']"), "true") << name;
    }
}

// A bare state has no package table to register loaders in. The throw must leave the state usable
// enough to close.
TEST(Modules, OpenModulesNeedsThePackageLibrary) {
    lua_State* L = luaL_newstate();
    EXPECT_THROW(lua::OpenModules(L), engine::InvalidOperation);
    lua_close(L);
}

TEST(Modules, CjsonEncodesAndDecodesAndItsSafeVariantReturnsErrors) {
    ModuleState s;
    // The encoded table has a single key because Lua does not define the order in which several
    // would be written.
    EXPECT_EQ(s.Run(R"(
        local cjson = require "cjson"
        local t = cjson.decode('{"a":[1,2,{"b":"x"}],"n":null,"f":false}')
        assert(t.a[1] == 1 and t.a[3].b == "x" and t.n == cjson.null and t.f == false)
        return cjson.encode({list = {1, 2, 3}})
    )"),
              R"({"list":[1,2,3]})");
    EXPECT_NE(s.Error(R"(require("cjson").decode("{bad"))").find("Expected object key string"),
              std::string::npos);
    EXPECT_EQ(s.Run(R"(
        local v, err = require("cjson.safe").decode("{bad")
        return tostring(v) .. " " .. tostring(err ~= nil)
    )"),
              "nil true");
}

TEST(Modules, LpegMatchesAndCaptures) {
    ModuleState s;
    // The closing -1 matches only at the end of the text. Without it "10,,3" would succeed on its
    // prefix "10" instead of giving nil.
    EXPECT_EQ(s.Run(R"(
        local lpeg = require "lpeg"
        local digits = lpeg.C(lpeg.R("09") ^ 1)
        local list = lpeg.Ct(digits * ("," * digits) ^ 0) * -1
        local t = lpeg.match(list, "10,200,3")
        assert(lpeg.match(list, "10,,3") == nil)
        return table.concat(t, "+")
    )"),
              "10+200+3");
}

TEST(Modules, SocketCoreEchoesOverLoopback) {
    ModuleState s;
    // Port 0 lets the system pick a free port, which getsockname reads back. One thread can play
    // both sides because the connection waits in the listen queue until accept. The timeouts turn
    // a hang into a failure, and "*l" drops the line break.
    EXPECT_EQ(s.Run(R"(
        local socket = require "socket.core"
        assert(socket.gettime() > 1e9)
        local server = assert(socket.tcp())
        assert(server:bind("127.0.0.1", 0))
        assert(server:listen(1))
        server:settimeout(5)
        local _, port = server:getsockname()
        local client = assert(socket.tcp())
        client:settimeout(5)
        assert(client:connect("127.0.0.1", port))
        local peer = assert(server:accept())
        peer:settimeout(5)
        assert(client:send("ping\n"))
        local line = assert(peer:receive("*l"))
        assert(peer:send(line .. "-pong\n"))
        local reply = assert(client:receive("*l"))
        client:close(); peer:close(); server:close()
        return reply
    )"),
              "ping-pong");
}

TEST(Modules, MimeCoreBase64) {
    ModuleState s;
    // The extra parentheses keep only the first of the values each call returns.
    EXPECT_EQ(s.Run(R"(
        local mime = require "mime.core"
        assert((mime.unb64("aGVsbG8=")) == "hello")
        return (mime.b64("hello"))
    )"),
              "aGVsbG8=");
}

}  // namespace
