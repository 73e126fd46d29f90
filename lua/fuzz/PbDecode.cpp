// libFuzzer target for "pb" decoding: the first byte picks a test message type, the rest is decoded as that
// message. Decoding may fail (a Lua error) but never crash; a table it gives must encode, and that encoding
// must decode and encode again to the same bytes. The runtime's own warnings about bad input are dropped
// (they would flood the fuzzer's output), and the Lua state is closed at exit so that a replay reports no
// leak.
#include <google/protobuf/stubs/logging.h>
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "lua/Modules.h"

namespace {

constexpr const char* kCheck = R"(
    local pb = require "pb"
    local types = {"gh.test2.All", "gh.test2.Required", "gh.test2.Node", "gh.test3.Bag", "gh.test3.Item"}
    local descriptors = ...
    assert(pb.load(descriptors))
    return function(pick, bytes)
      local t = types[pick % #types + 1]
      local ok, value = pcall(pb.decode, t, bytes)
      if not ok then return true end
      local once = pb.encode(t, value)
      return pb.encode(t, pb.decode(t, once)) == once
    end
)";

// Drops the runtime's messages; a fatal one still stops the run (the runtime aborts after its handler).
void DropProtobufLog(google::protobuf::LogLevel, const char*, int, const std::string&) {}

// The state with "check" set; closed when the program ends.
struct Harness {
    lua_State* L = nullptr;
    Harness();
    ~Harness() {
        if (L) lua_close(L);
    }
};

Harness::Harness() {
    google::protobuf::SetLogHandler(&DropProtobufLog);
    std::ifstream in(GH_PB_TEST_DESCRIPTORS, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string set = bytes.str();
    L = luaL_newstate();
    luaL_openlibs(L);
    lua::OpenModules(L);
    if (luaL_loadstring(L, kCheck) != 0) std::abort();
    lua_pushlstring(L, set.data(), set.size());
    if (lua_pcall(L, 1, 1, 0) != 0) std::abort();
    lua_setglobal(L, "check");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness harness;
    lua_State* L = harness.L;
    if (size == 0) return 0;
    lua_getglobal(L, "check");
    lua_pushnumber(L, data[0]);
    lua_pushlstring(L, reinterpret_cast<const char*>(data + 1), size - 1);
    // A Lua error here (not inside the pcall above) is a table decode gave that encode refused.
    if (lua_pcall(L, 2, 1, 0) != 0 || !lua_toboolean(L, -1)) std::abort();
    lua_settop(L, 0);
    return 0;
}
