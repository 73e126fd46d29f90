// The state: running chunks and scripts, require through the reader, global functions by dotted name, the
// begin/push/call/end steps, errors both ways, disposal and the main-thread rule.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/Errors.h"
#include "engine/Math.h"
#include "engine/Player.h"
#include "engine/text/Json.h"
#include "lua/tests/LuaTestHelpers.h"

namespace {

using lua_test::LuaFixture;

// Wraps one asset in a bundle of its own, so a test can register it under any bundle name it
// likes. The text goes in as raw bytes, which lets a script start with bytes that are not Lua
// source.
std::shared_ptr<lua::MemoryBundle> BundleWith(std::string asset, std::string_view text) {
    auto b = std::make_shared<lua::MemoryBundle>();
    b->Add(std::move(asset), engine::ToBytes(text));
    return b;
}

class StateTest : public LuaFixture {};

// Run-time and compile errors both arrive as LuaError, and the second argument of DoString is the
// name that shows up in the [string "..."] prefix of the message.
TEST_F(StateTest, ChunksRunUnderTheirNameAndErrorsCarryTheTraceback) {
    Run("x = 1 + 1");
    EXPECT_EQ(Eval<int>("x"), 2);
    try {
        state.DoString("local a = nil\nlocal b = a.field", "boot");
        FAIL() << "no error";
    } catch (const lua::LuaError& e) {
        EXPECT_NE(e.Message().find("[string \"boot\"]:2: attempt to index local 'a' (a nil value)"),
                  std::string::npos)
            << e.Message();
        EXPECT_NE(e.Traceback().find("stack traceback:"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("stack traceback:"), std::string::npos);
    }
    try {
        state.DoString("this is not lua", "broken");
        FAIL() << "no error";
    } catch (const lua::LuaError& e) {
        EXPECT_NE(e.Message().find("[string \"broken\"]:1:"), std::string::npos) << e.Message();
    }
    // Errors leave the stack as it was.
    EXPECT_EQ(lua_gettop(state.L()), 0);
}

TEST_F(StateTest, ScriptsRunByNameComeFromTheReaderAndAMissingOneFailsWithItsText) {
    reader.BundleMode(true);
    // The script starts with a UTF-8 byte order mark, which must be gone before the Lua parser
    // sees the text. The hex escape ends at the 'm' because that is not a hex digit; a script
    // starting with a letter from a to f here would be swallowed into the escape.
    reader.AddSearchBundle("lua", BundleWith("Main.lua.bytes", "\xEF\xBB\xBFmain_ran = true"));
    state.DoFile("Main.lua");
    EXPECT_TRUE(Eval<bool>("main_ran"));
    try {
        // The directory becomes part of the bundle name, so ui/Missing.lua is looked for as
        // Missing.lua.bytes in lua_ui. Only "lua" is registered so far, hence "among the 1" in the
        // text below; registering another bundle earlier would change that count.
        state.DoFile("ui/Missing.lua");
        FAIL() << "no error";
    } catch (const lua::LuaError& e) {
        EXPECT_EQ(e.Message(),
                  "cannot open ui/Missing.lua: No such file or directory\n\tno bundle 'lua_ui' among the 1 "
                  "registered Lua bundles (for the asset 'Missing.lua.bytes')");
    }
    // An error inside a script names it.
    reader.AddSearchBundle("lua_game", BundleWith("bad.lua.bytes", "\nerror('boom')"));
    try {
        state.DoFile("game/bad");
        FAIL() << "no error";
    } catch (const lua::LuaError& e) {
        EXPECT_EQ(e.Message(), "game/bad.lua:2: boom");
    }
}

TEST_F(StateTest, RequireFindsModulesThroughRegisteredBundlesByTheNamingRule) {
    reader.BundleMode(true);
    // The last part of a dotted module name picks the asset and the parts before it pick the
    // bundle: a.b is b.lua.bytes in lua_a, and ui.login.panel is panel.lua.bytes in lua_ui_login.
    reader.AddSearchBundle("lua_a",
                           BundleWith("b.lua.bytes", "return {name = 'a.b', loaded = (loaded or 0) + 1}"));
    reader.AddSearchBundle("lua_ui_login", BundleWith("panel.lua.bytes", "return {kind = 'panel'}"));
    lua::Table ab = state.Require("a.b");
    ASSERT_TRUE(ab);
    EXPECT_EQ(ab.Get<std::string>("name"), "a.b");
    // Lua compares tables by identity, so the last assert holds only if both calls return the very
    // same table. Running the module again would build a new one.
    Run("local p = require('ui.login.panel'); assert(p.kind == 'panel'); assert(require('a.b') == "
        "require('a.b'))");
    EXPECT_EQ(Eval<int>("require('a.b').loaded"), 1);  // loaded once
    // The bundle lua_a exists here but lacks the asset, so the message must name the asset and the
    // bundle rather than report a missing bundle.
    std::string err = Fails("require('a.missing')");
    EXPECT_NE(err.find("module 'a.missing' not found:"), std::string::npos) << err;
    EXPECT_NE(err.find("\n\tno asset 'missing.lua.bytes' in bundle 'lua_a'"), std::string::npos) << err;
    EXPECT_THROW(state.Require("nothing.here"), lua::LuaError);
    // A module that does not compile is an error naming it.
    reader.AddSearchBundle("lua", BundleWith("broken.lua.bytes", "return {"));
    err = Fails("require('broken')");
    EXPECT_NE(err.find("error loading module 'broken' through the script reader"), std::string::npos) << err;
}

TEST_F(StateTest, GlobalFunctionsByDottedNameAndAMissingOneIsOneLogLineAndNoCall) {
    // NotAFunction is a number on purpose: further down it stands for a global that exists but can
    // be neither called nor indexed.
    Run("SceneMgr = {}; function SceneMgr.ChangeScene(name) changed = name end; NotAFunction = 3");
    lua::Function f = state.GetFunction("SceneMgr.ChangeScene");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f.Call("Match"));
    EXPECT_EQ(Eval<std::string>("changed"), "Match");

    log.Clear();
    lua::Function missing = state.GetFunction("SceneMgr.Nope");
    EXPECT_FALSE(missing);
    // Calling the empty function returns false and adds no line of its own, since the log must
    // still hold just the one from the lookup.
    EXPECT_FALSE(missing.Call(1));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Lua function 'SceneMgr.Nope' does not exist"});
    log.Clear();
    // The false argument keeps a failed lookup quiet. The two lookups after it log one line each,
    // which makes the 2 counted below; the second also shows that going through a number ends in
    // an empty function, not in an exception.
    EXPECT_FALSE(state.GetFunction("OnApplicationQuit", false));
    EXPECT_FALSE(state.GetFunction("NotAFunction"));
    EXPECT_FALSE(state.GetFunction("NotAFunction.Deeper"));
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(StateTest, BeginPushCallCheckEnd) {
    // With 2, 3.5 and true this returns 5.5, "true", nil and {n = 2}. The nil in the middle counts
    // as a result, so ResultCount is 4.
    Run("function Many(a, b, c) return a + b, tostring(c), nil, {n = a} end");
    lua::Function f = state.GetFunction("Many");
    ASSERT_TRUE(f.BeginPCall());
    f.Push(2);
    f.Push(3.5);
    f.Push(true);
    ASSERT_TRUE(f.PCall());
    EXPECT_EQ(f.ResultCount(), 4);
    // Check reads the results from first to last and moves on by one with each successful call, so
    // the order of these lines has to match the order of the return values.
    EXPECT_EQ(f.Check<double>(), 5.5);
    EXPECT_EQ(f.Check<std::string>(), "true");
    EXPECT_EQ(f.Check<std::optional<int>>(), std::nullopt);
    lua::Table t = f.Check<lua::Table>();
    EXPECT_EQ(t.Get<int>("n"), 2);
    EXPECT_THROW(f.Check<int>(), engine::FormatError);  // no fifth result
    // EndPCall takes the results off the Lua stack. It is needed even after a Check has thrown, or
    // the stack height tested next would not be 0.
    f.EndPCall();
    EXPECT_EQ(lua_gettop(state.L()), 0);

    ASSERT_TRUE(f.BeginPCall());
    f.Push(1);
    f.Push(1);
    ASSERT_TRUE(f.PCall());
    try {
        // The first result is the number 2. Check wants a real boolean and does not apply Lua's
        // rule that every number counts as true; the error counts results from 1 and names the
        // function.
        f.Check<bool>();
        FAIL() << "no error";
    } catch (const engine::FormatError& e) {
        EXPECT_STREQ(e.what(), "result #1 of 'Many': boolean expected, got number");
    }
    f.EndPCall();
    // Invoke does all the steps in one call and converts the first result, 4 + 5 = 9, while the
    // other three are dropped.
    EXPECT_EQ(f.Invoke<int>(4, 5, 0), 9);
    EXPECT_EQ(lua_gettop(state.L()), 0);
}

TEST_F(StateTest, LuaErrorsInCallsAreEngineErrorLinesWithTheTraceback) {
    Run("function Deeper(x) local t = nil; return t.x end\nfunction Explode(x) return (Deeper(x)) end");
    lua::Function f = state.GetFunction("Explode");
    log.Clear();
    EXPECT_FALSE(f.Call(1));
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, engine::log::Type::Error);
    EXPECT_NE(lines[0].message.find("[string \"test\"]:1: attempt to index local 't'"), std::string::npos);
    EXPECT_NE(lines[0].message.find("in function 'Deeper'"), std::string::npos) << lines[0].message;
    // The host calls Explode directly, so Lua has no name for it and the traceback gives the place
    // of its definition instead.
    EXPECT_NE(lines[0].message.find("[string \"test\"]:2: in function <[string \"test\"]:2>"),
              std::string::npos);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(lines[0].stack.rfind("stack traceback:", 0), 0u);
    EXPECT_EQ(f.Invoke<int>(1), std::nullopt);
    EXPECT_EQ(lua_gettop(state.L()), 0);
}

// A function the host calls again and again while it fails: the first error of each kind in full (numbers in
// the message do not make a new kind), then the count, one line a second at most (on the player's clock), and
// what is still counted at the next call that succeeds.
TEST_F(StateTest, AFunctionThatKeepsFailingIsCountedOneLineASecond) {
    engine::Player player;
    player.Boot();
    Run("fails = true\nfunction Tick(n)\n if n == 3 then local t = nil; return t.x end\n"
        " if fails then error('tick ' .. n) end end");
    lua::Function f = state.GetFunction("Tick");
    log.Clear();
    // Call n happens at (n - 1) * 0.25 s. Tick 1 is logged in full and tick 2 is counted. Tick 3,
    // at 0.5 s, is a new kind, so the pending count is written first and then the new error in
    // full. Ticks 4 to 7 are counted and written at 1.5 s, one second after the last count. Ticks
    // 8 to 10 stay pending, as only 0.75 s have passed by then.
    for (int n = 1; n <= 10; ++n) {  // calls at 0, 0.25, ..., 2.25 s
        EXPECT_FALSE(f.Call(n));
        player.Step(0.25);
    }
    Run("fails = false");
    // The loop left the clock at 2.5 s, so the successful call comes at 3.5 s. That is 2.0 s after
    // the count written at 1.5 s, the figure in the last expected line.
    player.Step(1);
    EXPECT_TRUE(f.Call(11));
    std::vector<std::string> expected = {
        "[string \"test\"]:4: tick 1\nstack traceback:",
        "Lua function 'Tick' failed again: 1 more time in 0.5 s, the latest: [string \"test\"]:4: tick 2",
        "[string \"test\"]:3: attempt to index local 't'",
        "Lua function 'Tick' failed again: 4 more times in 1.0 s, the latest: [string \"test\"]:4: tick 7",
        "Lua function 'Tick' failed again: 3 more times in 2.0 s, the latest: [string \"test\"]:4: tick 10",
    };
    std::vector<std::string> messages = log.Messages(engine::log::Type::Error);
    // The sizes must agree before the loop, which indexes both lists with the same counter. Only
    // the start of each message is compared, because tracebacks follow some of them.
    ASSERT_EQ(messages.size(), expected.size());
    for (size_t i = 0; i < messages.size(); ++i)
        EXPECT_EQ(messages[i].substr(0, expected[i].size()), expected[i]) << messages[i];
}

TEST_F(StateTest, TablesAreReadAtEachCall) {
    Run("GameConstant = {GATE = 'gate-1', N = 3}");
    lua::Table t = state.GetTable("GameConstant");
    ASSERT_TRUE(t);
    EXPECT_EQ(t.Get<std::string>("GATE"), "gate-1");
    EXPECT_EQ(t.Get<std::string>("N"), std::nullopt);  // not text
    EXPECT_EQ(t.Get<bool>("missing"), std::nullopt);
    Run("GameConstant.HUGE = 1e300; GameConstant[1] = 'first'");
    // A number that does not fit the wanted type throws, whereas a missing field or one of another
    // type, as above, gives an empty optional.
    EXPECT_THROW(t.Get<int>("HUGE"), engine::FormatError);
    EXPECT_EQ(t.Get<std::string>(1), "first");
    EXPECT_EQ(lua_gettop(state.L()), 0);
    Run("GameConstant.GATE = 'gate-2'");
    EXPECT_EQ(t.Get<std::string>("GATE"), "gate-2");
    t.Set("fromHost", 12);
    EXPECT_EQ(Eval<int>("GameConstant.fromHost"), 12);
    EXPECT_FALSE(state.GetTable("Nothing"));
    // A field read through a failing metamethod is logged and gives none.
    Run("Trap = setmetatable({}, {__index = function() error('trap') end})");
    // Cleared so that the count below covers the failing __index alone.
    log.Clear();
    EXPECT_EQ(state.GetTable("Trap").Get<int>("x"), std::nullopt);
    EXPECT_EQ(log.Count(engine::log::Type::Error), 1u);
}

TEST_F(StateTest, CallsNestThroughTheHost) {
    lua::Function inner;
    lua::GlobalFunction(state, "Host.Twice",
                        [&inner](int x) { return inner.Invoke<int>(x).value_or(-1) * 2; });
    Run("function Inner(x) if x > 0 then return Host.Twice(x - 1) + 1 end return 0 end");
    inner = state.GetFunction("Inner");
    // Starting from Inner(0) = 0 the values are 1, 3 and 7, with host and Lua frames alternating
    // on the way down.
    EXPECT_EQ(inner.Invoke<int>(3), 7);  // Inner(n) = 2 * Inner(n - 1) + 1
    // A host function called from inside a coroutine calls Lua on the coroutine's stack.
    Run("co = coroutine.create(function() y = Host.Twice(2); coroutine.yield(); z = Host.Twice(1) end)");
    // The first resume runs up to the yield and sets y to 2 * Inner(2) = 6; the second sets z to 2
    // * Inner(1) = 2. This yield is allowed because Host.Twice has already returned when it
    // happens.
    Run("assert(coroutine.resume(co)); assert(coroutine.resume(co))");
    EXPECT_EQ(Eval<int>("y"), 6);
    EXPECT_EQ(Eval<int>("z"), 2);
    EXPECT_EQ(lua_gettop(state.L()), 0);
    // A yield inside a call the host makes cannot cross the host's frames: that call fails (logged), the
    // coroutine goes on.
    Run("function Yielder() coroutine.yield() end");
    lua::Function yielder = state.GetFunction("Yielder");
    lua::GlobalFunction(state, "Host.CallYielder", [&yielder]() { return yielder.Call(); });
    log.Clear();
    Run("co2 = coroutine.create(function() r = Host.CallYielder(); after = true end); "
        "assert(coroutine.resume(co2))");
    // The failed call reaches the script as an ordinary false, not as a Lua error, so the line
    // after it still runs.
    EXPECT_FALSE(Eval<bool>("r"));
    EXPECT_TRUE(Eval<bool>("after"));
    EXPECT_TRUE(log.Contains("attempt to yield across"));
}

TEST_F(StateTest, DisposeMakesEveryReferenceInert) {
    Run("function F() called = true end; T = {a = 1}");
    lua::Function f = state.GetFunction("F");
    lua::Function copy = f;
    lua::Table t = state.GetTable("T");
    log.Clear();
    state.Dispose();
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"LuaState destroy"});
    EXPECT_TRUE(state.Disposed());
    log.Clear();
    EXPECT_FALSE(f);
    EXPECT_FALSE(f.Call());
    EXPECT_FALSE(copy.Call());  // the same reference: logged once
    // The step-by-step calls have to be harmless on a dead reference too: begin and call return
    // false, while push and end do nothing.
    EXPECT_FALSE(f.BeginPCall());
    f.Push(1);
    EXPECT_FALSE(f.PCall());
    f.EndPCall();
    EXPECT_EQ(t.Get<int>("a"), std::nullopt);
    EXPECT_EQ(log.Messages().size(), 2u);  // one for the function, one for the table
    EXPECT_FALSE(state.GetFunction("F"));
    // Running code on a disposed state throws, unlike using an old reference to it.
    EXPECT_THROW(state.DoString("x = 1"), engine::InvalidOperation);
    state.Dispose();  // again: nothing
    f.Release();
}

TEST_F(StateTest, CallsFromAnotherThreadAreRefused) {
    Run("function F() called = true end");
    lua::Function f = state.GetFunction("F");
    // Starts as true so that the check can only pass if the call returned false. The join makes
    // the write from the thread visible before ok is read.
    bool ok = true;
    std::thread([&] { ok = f.Call(); }).join();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.Contains("Lua used from a thread other than the main thread"));
    // The function body must not have run at all, so its global is still nil.
    EXPECT_EQ(Eval<bool>("called == nil"), true);
}

TEST_F(StateTest, PrintGoesToTheEngineLogAndGlobalsCanBeSet) {
    log.Clear();
    Run("print('hello', 1, nil, true)");
    EXPECT_EQ(log.Messages(engine::log::Type::Plain), std::vector<std::string>{"hello\t1\tnil\ttrue"});
    state.SetGlobal("DebugServerIp", std::string("localhost"));
    // The tables Deep and Deep.Er do not exist yet and are created on the way to the value.
    state.SetGlobal("Deep.Er.Value", 5);
    EXPECT_EQ(Eval<std::string>("DebugServerIp"), "localhost");
    EXPECT_EQ(Eval<int>("Deep.Er.Value"), 5);
    // No file or C library is searched behind the reader's back.
    EXPECT_EQ(Eval<std::string>("package.path .. package.cpath"), "");
}

TEST_F(StateTest, ValueRecordsAndJsonCross) {
    Run("function Echo(v) return v end");
    lua::Function echo = state.GetFunction("Echo");
    EXPECT_EQ(echo.Invoke<engine::Vec3>(engine::Vec3{1, 2.5f, -3}), (engine::Vec3{1, 2.5f, -3}));
    EXPECT_EQ(echo.Invoke<engine::Color>(engine::Color{0.5f, 0.25f, 1, 0}),
              (engine::Color{0.5f, 0.25f, 1, 0}));
    EXPECT_EQ(Eval<engine::Quat>("{x = 0, y = 1}"),
              (engine::Quat{0, 1, 0, 1}));  // absent fields keep defaults
    EXPECT_EQ(Eval<engine::Rect>("{x = 1, y = 2, width = 3, height = 4}"), (engine::Rect{1, 2, 3, 4}));
    engine::Json j =
        engine::json::Parse(R"({"id":7,"name":"n","list":[1,2,{"x":null}],"ok":true,"big":1.5})");
    EXPECT_EQ(echo.Invoke<engine::Json>(j),
              engine::json::Parse(R"({"big":1.5,"id":7,"list":[1,2,{}],"name":"n","ok":true})"));
    // A table with the keys 1 and 2 becomes an array, while an empty one becomes an object. The
    // keys come out sorted, which makes the text comparable.
    EXPECT_EQ(engine::json::Dump(Eval<engine::Json>("{b = {}, a = {1, 'two'}}")),
              R"({"a":[1,"two"],"b":{}})");
    // Builds a chain of 600 nested tables, deep enough to go over the limit of the JSON
    // conversion.
    Run("deep = {}; local t = deep; for i = 1, 600 do t.x = {}; t = t.x end");
    EXPECT_EQ(echo.Invoke<engine::Json>(lua::Nil{}), engine::Json());
    log.Clear();
    Run("function Deep() return deep end");
    EXPECT_EQ(state.GetFunction("Deep").Invoke<engine::Json>(), std::nullopt);  // too deep: logged
    EXPECT_TRUE(log.Contains("nested too deeply"));
}

TEST_F(StateTest, TheBootstrapScriptComesFromTheReaderWhenItHasOne) {
    state.Start();
    EXPECT_TRUE(Eval<bool>("type(UpdateBeat) == 'table' and type(UpdateBeat.Add) == 'function'"));
    EXPECT_THROW(state.Start(), engine::InvalidOperation);

    // Declared before the state that reads through it, so that it is destroyed after that state.
    lua::ScriptReader own;
    own.BundleMode(true);
    // The script receives the host table as its vararg. UpdateBeat staying nil below proves that
    // this script replaced the default one and did not run in addition to it.
    own.AddSearchBundle("lua",
                        BundleWith("Bootstrap.lua.bytes", "local host = ...; packed = type(host.log)"));
    lua::State other(own);
    other.Start();
    other.DoString("assert(packed == 'function' and UpdateBeat == nil)");
}

}  // namespace

namespace {

TEST_F(StateTest, EveryCModuleIsThereForScripts) {
    // The raw string leaves the backslashes to Lua. 258 is 0x0102, so its low byte 2 comes first,
    // and lpeg returns 3, the position just after the two matched characters.
    Run(R"(
        local cjson = require "cjson"
        assert(cjson.encode({1, 2}) == "[1,2]")
        assert(require("cjson.safe").decode("{") == nil)
        assert(require("lpeg").match(require("lpeg").P("ab"), "abc") == 3)
        assert(require("struct").pack("<I2", 258) == "\2\1")
        assert(type(require("pb").encode) == "function")
        assert(type(require("socket.core").gettime()) == "number")
        assert(require("mime.core").b64("hi") == "aGk=")
    )");
}

}  // namespace

namespace {

TEST_F(StateTest, TheHeapSizeIsTheMostTheVmHasHeldWhileTheUsedSizeFollowsTheCollector) {
    size_t used = state.UsedSize(), heap = state.HeapSize();
    EXPECT_GT(used, 0u);
    EXPECT_GE(heap, used);
    // The table keeps all 100000 strings reachable, so the collector cannot free them before the
    // size is read.
    Run("Big = {} for i = 1, 100000 do Big[i] = tostring(i) end");
    size_t grown = state.UsedSize();
    EXPECT_GT(grown, used + 1000000);
    EXPECT_GE(state.HeapSize(), grown);
    Run("Big = nil collectgarbage() collectgarbage()");
    EXPECT_LT(state.UsedSize(), grown / 2);
    EXPECT_GE(state.HeapSize(), grown);  // the high-water mark stays
    state.Dispose();
    // Both sizes can still be asked for after disposal and are then 0; the high-water mark does
    // not outlive the state.
    EXPECT_EQ(state.UsedSize(), 0u);
    EXPECT_EQ(state.HeapSize(), 0u);
}

}  // namespace
