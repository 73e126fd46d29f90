// The class binder: every member kind, chosen overloads, conversions, errors both ways, identity and engine
// objects that compare equal to nil once destroyed.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "lua/tests/LuaTestHelpers.h"

namespace Game {

// The values start at 1 and not 0, so a script that reads 2 for Large is seeing the enumerator's
// value and not its position in the list.
enum class Kind { Small = 1, Large = 2 };

// The bound class most tests work on. Its members cover the forms the binder has to tell apart:
// overloaded names, get and set pairs, const and mutable fields, containers, callbacks and the
// different ways of returning an object.
class Widget {
public:
    Widget() = default;
    Widget(std::string n, int size) : name(std::move(n)), m_size(size) {}
    virtual ~Widget() = default;

    // The constructors do not count here; the value changes when a script assigns it. Being
    // static, it outlives the fixture that set it.
    static int created;
    static constexpr int kLimit = 99;

    int Size() const { return m_size; }
    // Shares its name with the getter, so the property registration has to pick the right overload
    // for reading and for writing.
    void Size(int s) { m_size = s; }
    Kind GetKind() const { return m_kind; }
    void SetKind(Kind k) { m_kind = k; }

    std::string Describe(int n) const { return "number " + std::to_string(n); }
    std::string Describe(const std::string& s) const { return "text " + s; }
    std::string Describe(const Widget& other) const { return "widget " + other.name; }

    // An out-parameter crosses as a second result.
    std::tuple<bool, int> TryParse(const std::string& text) const {
        try {
            // stoi stops at the first character it cannot use, so the count tells a full parse
            // from a partial one: "42" uses 2 of 2 characters, "4x" uses 1 of 2 and gives false
            // with 4. Text without a leading number, or one too large, throws and ends in the
            // catch.
            size_t used = 0;
            int v = std::stoi(text, &used);
            return {used == text.size(), v};
        } catch (...) {
            return {false, 0};
        }
    }
    int Add(int a, int b) const { return a + b; }
    // Flipping bit 0x20 swaps the case of ASCII letters and turns a zero byte into a space, so
    // "ab\0c" becomes "AB C". The zero in the middle shows whether the length survived the
    // crossing.
    engine::Bytes Encode(std::string_view text) const {
        engine::Bytes b(text.begin(), text.end());
        for (auto& c : b)
            c ^= 0x20;
        return b;
    }
    // Takes a view, which the tests feed both from a Lua string and from a byte array that Encode
    // returned.
    size_t Count(engine::ByteView bytes) const { return bytes.size(); }
    std::vector<int> Evens(int n) const {
        std::vector<int> out;
        for (int i = 0; i < n; ++i)
            out.push_back(2 * i);
        return out;
    }
    int Sum(const std::vector<int>& v) const {
        int s = 0;
        for (int x : v)
            s += x;
        return s;
    }
    std::map<std::string, int> Counts() const { return {{"a", 1}, {"b", 2}}; }
    int Total(const std::map<std::string, int>& m) const {
        int s = 0;
        for (const auto& [k, v] : m)
            s += v;
        return s;
    }
    void Fail() const { throw engine::InvalidOperation("AssetBundleManifest is null"); }
    // Returns a new Widget, even when called on a Gadget, with a quote mark added to the name so a
    // test can tell the copy from the source.
    std::shared_ptr<Widget> Clone() const { return std::make_shared<Widget>(name + "'", m_size); }
    // Hands back the object's own address, which lets a test check that the same object arrives in
    // Lua as the same value.
    Widget* Self() { return this; }

    std::string name = "plain";
    // Being const, it is bound by the same Field call as name but must come out read-only.
    const std::string id = "W1";
    // Four different parameter types, so one call shows that integers, strings, booleans and
    // doubles reach a Lua callback in order.
    std::function<void(int, std::string, bool, double)> onEvent;
    std::function<int(int)> transform;

private:
    int m_size = 0;
    Kind m_kind = Kind::Small;
};
int Widget::created = 0;

// Derives from Widget to test inherited members and the one-way conversion from derived to base.
class Gadget : public Widget {
public:
    using Widget::Widget;
    int Extra() const { return 7; }
};

// A plain result struct that reaches Lua as two separate results through the ResultsOf
// specialization below.
struct IpAndPort {
    std::string ip;
    int port;
};

// A component whose lifetime is governed by the engine through its GameObject, unlike Widget,
// which the host or Lua can own.
struct Blinker : engine::Component {
    int blinks = 0;
    void Blink() { ++blinks; }
};

}  // namespace Game

// Has to stand before the fixture that binds Endpoint, since a specialization must be declared
// before the first use that would instantiate the general template.
template <>
struct lua::ResultsOf<Game::IpAndPort> {
    // std::tie holds references into v, so the tuple is valid while v lives.
    static auto Tie(const Game::IpAndPort& v) { return std::tie(v.ip, v.port); }
};

namespace {

using lua_test::LuaFixture;

// Boots a player and binds the three classes before each test, so every test starts with a fresh
// binding and can reopen a class to add members.
class Binder : public LuaFixture {
protected:
    void SetUp() override {
        player.Boot();
        // Defaults fill the parameters from the right: Defaults{5} supplies size when a script
        // passes just a name, and Defaults{10} supplies b in Add. Repeating Constructor or
        // Function under one name adds an overload, and Select names the C++ overload meant by its
        // signature.
        lua::Class<Game::Widget>(state, "Game.Widget")
            .Constructor<>()
            .Constructor<std::string, int>(lua::Defaults{5})
            .Static("Count", [] { return Game::Widget::created; })
            .StaticField("created", &Game::Widget::created)
            .Constant("Limit", Game::Widget::kLimit)
            .Enum<Game::Kind>("Kind", {{"Small", Game::Kind::Small}, {"Large", Game::Kind::Large}})
            .Property("Size", &Game::Widget::Size, &Game::Widget::Size)
            .Property("Kind", &Game::Widget::GetKind, &Game::Widget::SetKind)
            .Field("name", &Game::Widget::name)
            .Field("id", &Game::Widget::id)
            .Field("onEvent", &Game::Widget::onEvent)
            .Field("transform", &Game::Widget::transform)
            .Function("Describe", lua::Select<std::string(int) const>(&Game::Widget::Describe))
            .Function("Describe", lua::Select<std::string(const std::string&) const>(&Game::Widget::Describe))
            .Function("Describe",
                      lua::Select<std::string(const Game::Widget&) const>(&Game::Widget::Describe))
            .Function("TryParse", &Game::Widget::TryParse)
            .Function("Add", &Game::Widget::Add, lua::Defaults{10})
            .Function("Encode", &Game::Widget::Encode)
            .Function("Count", &Game::Widget::Count)
            .Function("Evens", &Game::Widget::Evens)
            .Function("Sum", &Game::Widget::Sum)
            .Function("Counts", &Game::Widget::Counts)
            .Function("Total", &Game::Widget::Total)
            .Function("Fail", &Game::Widget::Fail)
            .Function("Clone", &Game::Widget::Clone)
            .Function("Self", &Game::Widget::Self)
            .Method("Endpoint",
                    [](Game::Widget& w) {
                        return Game::IpAndPort{"10.0.0." + w.name, w.Size()};
                    })
            .Method("Call", [](Game::Widget& w, int x) { return w.transform ? w.transform(x) : -1; });
        // Names Widget as its base, so it must follow Widget's registration; binding it first
        // throws, as the last test of the file checks.
        lua::Class<Game::Gadget, Game::Widget>(state, "Game.Gadget")
            .Constructor<std::string, int>()
            .Function("Extra", &Game::Gadget::Extra);
        // A Factory stands in for a constructor here because a component comes into being by being
        // added to a GameObject, which is created along with it.
        lua::Class<Game::Blinker>(state, "Game.Blinker")
            .Factory([](std::string name) {
                return engine::GameObject::Create(name)->AddComponent<Game::Blinker>();
            })
            .Function("Blink", &Game::Blinker::Blink)
            .Field("blinks", &Game::Blinker::blinks);
    }

    engine::Player player;
};

// Covers both spellings of construction, New() and calling the class itself, along with statics,
// constants and the nested enumeration.
TEST_F(Binder, ConstructorsStaticsConstantsAndEnumerations) {
    Run(R"(
        local a = Game.Widget.New()
        local b = Game.Widget("big", 3)
        local c = Game.Widget("default size")
        assert(a.name == "plain" and b.name == "big" and b.Size == 3 and c.Size == 5)
        Game.Widget.created = 4
        assert(Game.Widget.created == 4 and Game.Widget.Count() == 4)
        assert(Game.Widget.Limit == 99)
        assert(Game.Widget.Kind.Small == 1 and Game.Widget.Kind.Large == 2)
    )");
    // The script's assignment changed the C++ variable itself and not a copy kept in Lua.
    EXPECT_EQ(Game::Widget::created, 4);
}

TEST_F(Binder, PropertiesFieldsAndReadOnlyFields) {
    // w is a global on purpose: a local would be gone when this chunk ends, and the checks below
    // run in chunks of their own.
    Run(R"(
        w = Game.Widget("w", 1)
        w.Size = 42
        w.name = "renamed"
        w.Kind = Game.Widget.Kind.Large
    )");
    EXPECT_EQ(Eval<int>("w.Size"), 42);
    EXPECT_EQ(Eval<std::string>("w.name"), "renamed");
    // An enumeration value comes back as its number, here Large.
    EXPECT_EQ(Eval<int>("w.Kind"), 2);
    EXPECT_EQ(Eval<std::string>("w.id"), "W1");
    EXPECT_NE(Fails("w.id = 'x'").find("property 'id' of Game.Widget is read-only"), std::string::npos);
    // An unknown name is an error both when written and when read, where a plain Lua table would
    // create the field or give nil.
    EXPECT_NE(Fails("w.nothing = 1").find("field or property 'nothing' does not exist on Game.Widget"),
              std::string::npos);
    EXPECT_NE(Fails("local x = w.nothing").find("does not exist on Game.Widget"), std::string::npos);
}

TEST_F(Binder, OverloadsAreChosenByArgumentKind) {
    Run("w = Game.Widget('w', 1); other = Game.Widget('other', 2)");
    EXPECT_EQ(Eval<std::string>("w:Describe(3)"), "number 3");
    EXPECT_EQ(Eval<std::string>("w:Describe('x')"), "text x");
    EXPECT_EQ(Eval<std::string>("w:Describe(other)"), "widget other");
    // A boolean fits neither the int, the string nor the Widget overload. The message lists the
    // argument kinds with the object itself first.
    std::string err = Fails("w:Describe(true)");
    EXPECT_NE(err.find("Game.Widget.Describe: no overload takes (Game.Widget, boolean)"), std::string::npos)
        << err;
    // Constructors are overloads too.
    EXPECT_NE(Fails("Game.Widget({})").find("no overload takes (table)"), std::string::npos);
}

TEST_F(Binder, OutParametersAreExtraResultsAndDefaultsMayBeOmitted) {
    // The two values of TryParse and of Endpoint arrive as ordinary multiple results. A nil passed
    // for b counts as omitted, so sum3 uses the default like sum1: 1 + 10 = 11.
    Run(R"(
        local w = Game.Widget()
        ok1, v1 = w:TryParse("42")
        ok2, v2 = w:TryParse("4x")
        ip, port = Game.Widget("7", 8080):Endpoint()
        sum1 = w:Add(1)
        sum2 = w:Add(1, 2)
        sum3 = w:Add(1, nil)
    )");
    EXPECT_TRUE(Eval<bool>("ok1"));
    EXPECT_EQ(Eval<int>("v1"), 42);
    EXPECT_FALSE(Eval<bool>("ok2"));
    EXPECT_EQ(Eval<std::string>("ip"), "10.0.0.7");
    EXPECT_EQ(Eval<int>("port"), 8080);
    EXPECT_EQ(Eval<int>("sum1"), 11);
    EXPECT_EQ(Eval<int>("sum2"), 3);
    EXPECT_EQ(Eval<int>("sum3"), 11);
    // The object before the colon is argument 1, so the missing a is argument 2. It has no
    // default; Defaults{10} covers just b.
    EXPECT_NE(Fails("Game.Widget():Add()")
                  .find("bad argument #2 to 'Game.Widget.Add' (number expected, got no value)"),
              std::string::npos);
    EXPECT_EQ(Eval<int>("Game.Widget():Add(1, 2, 3)"),
              3);  // extra arguments are ignored, as by Lua's own functions
}

TEST_F(Binder, ByteArraysListsAndMaps) {
    // Bound lists count from 0, Lua tables from 1. Evens(4) gives 0, 2, 4, 6; adding 100 and
    // setting e[0] to 1 makes the sum 1 + 2 + 4 + 6 + 100 = 113, and ToTable moves e[0] to t[1]. A
    // missing map key reads as nil, unlike a missing member of a class.
    Run(R"(
        local w = Game.Widget()
        local b = w:Encode("ab\0c")
        assert(type(b) == "cdata" and b.Length == 4 and #b == 4 and b[0] == 0x41 and b[2] == 0x20)
        encoded = b:ToString()
        counted = w:Count("x\0y\255")
        recount = w:Count(b)
        local e = w:Evens(4)
        assert(e.Count == 4 and #e == 4 and e[0] == 0 and e[3] == 6)
        e:Add(100)
        e[0] = 1
        sum = w:Sum(e)
        sumTable = w:Sum({1, 2, 3})
        local t = e:ToTable()
        assert(#t == 5 and t[1] == 1 and t[5] == 100)
        local m = w:Counts()
        assert(m.Count == 2 and m.a == 1 and m["b"] == 2 and m.zzz == nil)
        local found, v = m:TryGetValue("b")
        assert(found and v == 2)
        m.c = 3
        assert(m:ContainsKey("c"))
        total = w:Total(m)
        totalTable = w:Total({x = 5, y = 6})
    )");
    // The literal is split because a hex escape takes in as many hex digits as follow, and C is
    // one of them.
    EXPECT_EQ(Eval<std::string>("encoded"), std::string("AB\x20"
                                                        "C",
                                                        4));
    // The zero byte and the byte 255 each count as one, so the string was not cut at the zero.
    EXPECT_EQ(Eval<int>("counted"), 4);
    EXPECT_EQ(Eval<int>("recount"), 4);
    EXPECT_EQ(Eval<int>("sum"), 1 + 2 + 4 + 6 + 100);
    EXPECT_EQ(Eval<int>("sumTable"), 6);
    // The total includes c, which the script added to the returned map: 1 + 2 + 3.
    EXPECT_EQ(Eval<int>("total"), 6);
    EXPECT_EQ(Eval<int>("totalTable"), 11);
    EXPECT_NE(
        Fails("local e = Game.Widget():Evens(2); local x = e[2]").find("index 2 is out of range (count 2)"),
        std::string::npos);
    // Element numbers in the message follow the Lua table and start at 1. A nil in front is
    // reported as element 1 and is not skipped.
    EXPECT_NE(Fails("Game.Widget():Sum({1, 'x'})").find("element 2: number expected, got string"),
              std::string::npos);
    EXPECT_NE(Fails("Game.Widget():Sum({nil, 2})").find("element 1: number expected, got nil"),
              std::string::npos);
}

TEST_F(Binder, NumbersAreCheckedWhenTheyBecomeIntegers) {
    Run("w = Game.Widget()");
    EXPECT_EQ(Eval<int>("w:Add(2.9, -1.9)"), 1);  // truncated toward zero
    // Values that have no int32 form. 2^31 is one above the largest, -2^31 - 1 is one below the
    // smallest, and the last case shows that assigning a property goes through the same check as
    // an argument.
    struct Case {
        const char* chunk;
        const char* message;
    } cases[] = {
        {"w:Add(0/0)", "number has no integer representation (nan)"},
        {"w:Add(1/0)", "number has no integer representation (inf)"},
        {"w:Add(2^31)", "number 2147483648 is out of range for int32"},
        {"w:Add(-2^31 - 1)", "is out of range for int32"},
        {"w:Add('x')", "number expected, got string"},
        {"w.Size = 1e300", "out of range for int32"},
    };
    for (const Case& c : cases) {
        std::string err = Fails(c.chunk);
        EXPECT_NE(err.find(c.message), std::string::npos) << c.chunk << " -> " << err;
    }
    // The smallest int32 is still accepted. The explicit 0 keeps the default of 10 from being
    // added to it.
    EXPECT_EQ(Eval<int>("w:Add(-2^31, 0)"), INT32_MIN);
}

TEST_F(Binder, HostExceptionsBecomeLuaErrorsThatPcallCatches) {
    // The same failure reached in three ways: called by pcall directly, called without its object,
    // and called from inside a Lua function.
    Run(R"(
        local w = Game.Widget()
        ok, err = pcall(w.Fail, w)
        ok2, err2 = pcall(w.Fail)
        ok3, err3 = pcall(function() w:Fail() end)
    )");
    EXPECT_FALSE(Eval<bool>("ok"));
    // Called straight from pcall, the host function has no Lua line above it, so the message
    // carries no position.
    EXPECT_EQ(Eval<std::string>("err"), "AssetBundleManifest is null");
    EXPECT_FALSE(Eval<bool>("ok2"));
    EXPECT_EQ(Eval<std::string>("err2"),
              "bad argument #1 to 'Game.Widget.Fail' (Game.Widget expected, got no value)");
    EXPECT_EQ(Eval<std::string>("err3"), "[string \"test\"]:5: AssetBundleManifest is null");
}

TEST_F(Binder, BaseClassMembersAndObjectIdentity) {
    // Identity is tested with rawequal and as a table key, since neither can be satisfied by an
    // equality metamethod. The clone is a different object and so compares unequal.
    Run(R"(
        g = Game.Gadget("g", 2)
        assert(g:Extra() == 7 and g.Size == 2 and g:Describe(1) == "number 1")
        assert(g:Self() == g and rawequal(g:Self(), g))
        local w = Game.Widget("w", 1)
        assert(w:Describe(g) == "widget g")      -- a Gadget is a Widget
        assert(not pcall(Game.Gadget.Extra, w))  -- a Widget is not a Gadget
        local t = {[g] = "found"}
        assert(t[g:Self()] == "found")           -- same object, same key
        clone = g:Clone()
        assert(clone ~= g and clone.name == "g'")
    )");
    EXPECT_FALSE(Eval<bool>("g:IsNull()"));
}

TEST_F(Binder, ObjectsCrossToTheHostAndBack) {
    // Lives on the C++ stack and is passed by address, so Lua refers to an object it does not own.
    Game::Widget host("host", 9);
    lua::Function take;
    Run("function Take(w) kept = w; return w.Size end");
    take = state.GetFunction("Take");
    EXPECT_EQ(take.Invoke<int>(&host), 9);
    // The host object pushed again is the same Lua value.
    Run("function Same(w) return rawequal(w, kept) end");
    // The script kept the first value in a global; rawequal shows that pushing the same address
    // again did not make a second wrapper.
    EXPECT_EQ(state.GetFunction("Same").Invoke<bool>(&host), true);
    // Lua-made objects are shared with the host that takes them.
    Run("made = Game.Widget('made', 3)");
    std::shared_ptr<Game::Widget> made = Eval<std::shared_ptr<Game::Widget>>("made");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "made");
    // Clears the last Lua reference and collects, which leaves the shared pointer in this test as
    // the holder that keeps the object alive.
    Run("made = nil; collectgarbage(); collectgarbage()");
    // Needed before the count below: a use count of 1 means that the share held for Lua is gone as
    // well.
    state.ReleaseCollected();
    EXPECT_EQ(made->name, "made");  // still held by the host
    EXPECT_EQ(made.use_count(), 1);
}

TEST_F(Binder, CallbacksStoredByTheHostAreCalledWithTheirArguments) {
    Run(R"(
        w = Game.Widget()
        w.onEvent = function(i, s, b, d) got = {i, s, b, d} end
        w.transform = function(x) return x * 3 end
    )");
    // A borrowed pointer; the global w keeps the object alive while the test uses it.
    auto* w = Eval<Game::Widget*>("w");
    ASSERT_TRUE(w && w->onEvent);
    w->onEvent(7, "seven", true, 0.25);
    EXPECT_EQ(Eval<int>("got[1]"), 7);
    EXPECT_EQ(Eval<std::string>("got[2]"), "seven");
    EXPECT_TRUE(Eval<bool>("got[3]"));
    EXPECT_EQ(Eval<double>("got[4]"), 0.25);
    EXPECT_EQ(w->transform(5), 15);
    // Goes from Lua into C++ and back into the Lua callback, 2 * 3 = 6. Call would give -1 if no
    // callback were stored.
    EXPECT_EQ(Eval<int>("w:Call(2)"), 6);
    // A Lua error inside a callback is logged with its traceback; the host gets the default result.
    Run("w.transform = function(x) error('bad transform') end");
    // Empties the log first, so the single line expected below can be the callback's error alone.
    log.Clear();
    // 0 is the default int. It differs from the 15 of the earlier callback and from the -1 that
    // Call gives for an empty one.
    EXPECT_EQ(w->transform(5), 0);
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, engine::log::Type::Error);
    EXPECT_NE(lines[0].message.find("bad transform"), std::string::npos);
    EXPECT_NE(lines[0].stack.find("stack traceback:"), std::string::npos);
    // A host function handed to Lua and back is the original.
    Run("w2 = Game.Widget(); w2.transform = function(x) return -x end; w.transform = w2.transform");
    // The function was read out of w2 into Lua and stored in w, replacing the one that raised the
    // error: -4 comes from the new one.
    EXPECT_EQ(w->transform(4), -4);
}

TEST_F(Binder, DelegatesShareOneReferencePerLuaFunctionAndDeadEntriesAreDropped) {
    // One Lua function assigned to two objects must share a single delegate entry. f is local, so
    // no global keeps it alive once the chunk ends.
    Run(R"(
        local f = function() end
        a = Game.Widget(); b = Game.Widget()
        a.onEvent = f
        b.onEvent = f
    )");
    EXPECT_EQ(state.DelegateCount(), 1u);
    Run("a.onEvent = nil; b.onEvent = nil");
    // Both fields are cleared beforehand, so nothing on the host side uses the entry and the sweep
    // can drop it.
    state.CollectDeadDelegates();
    EXPECT_EQ(state.DelegateCount(), 0u);
}

TEST_F(Binder, DestroyedEngineObjectsCompareEqualToNil) {
    engine::GameObject* go = engine::GameObject::Create("Lamp");
    auto* blinker = go->AddComponent<Game::Blinker>();
    // Keep stores the component in a global, which is how Lua comes to hold a reference that
    // outlasts the object.
    Run("function Keep(b) held = b; b:Blink() end");
    state.GetFunction("Keep").Call(blinker);
    EXPECT_EQ(blinker->blinks, 1);
    EXPECT_FALSE(Eval<bool>("held == nil"));
    // The text joins the GameObject's name with the bound class name.
    EXPECT_EQ(Eval<std::string>("tostring(held)"), "Lamp (Game.Blinker)");
    engine::Destroy(go);
    EXPECT_FALSE(Eval<bool>("held == nil"));  // destroyed at the end of the frame
    // Destroy merely schedules the removal; finishing this frame is what carries it out, so the
    // comparisons with nil change from here on.
    player.Step(1.0 / 64);
    EXPECT_TRUE(Eval<bool>("held == nil"));
    // Both operand orders and the negated form are tested, since a script may write the comparison
    // any of these ways.
    EXPECT_TRUE(Eval<bool>("nil == held"));
    EXPECT_FALSE(Eval<bool>("held ~= nil"));
    EXPECT_TRUE(Eval<bool>("held:IsNull()"));
    EXPECT_EQ(Eval<std::string>("tostring(held)"), "null");
    // The Lua value itself still exists, so calls and field reads must end in a clear error and
    // not touch the dead object.
    EXPECT_NE(Fails("held:Blink()").find("the Game.Blinker has been destroyed"), std::string::npos);
    EXPECT_NE(Fails("local n = held.blinks").find("has been destroyed"), std::string::npos);
    // An engine object made from Lua belongs to the engine; Lua sees it die the same way.
    Run("made = Game.Blinker('Made'); made:Blink()");
    // The Factory named the GameObject after its argument, so the host can find it by that name.
    engine::GameObject* made = engine::scene::Find("Made");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetComponent<Game::Blinker>()->blinks, 1);
    // Takes effect at once, so no Step is needed before the check.
    engine::DestroyImmediate(made);
    EXPECT_TRUE(Eval<bool>("made == nil"));
}

TEST_F(Binder, WrongKindsAndUnboundTypesAreClearErrors) {
    // A local type that is not registered with the state, so returning a pointer to it has to
    // fail.
    struct Unbound {};
    Unbound u;
    lua::GlobalFunction(state, "Util.MakeUnbound", [&u]() { return &u; });
    // A Lua number is a double, which holds integers exactly up to 2^53. 2^54 is refused, while
    // 2^53 itself, returned by Util.Exact, is accepted.
    lua::GlobalFunction(state, "Util.Big", []() { return int64_t{1} << 54; });
    lua::GlobalFunction(state, "Util.Exact", []() { return (int64_t{1} << 53); });
    EXPECT_NE(Fails("Util.MakeUnbound()").find("is not bound in this Lua state"), std::string::npos);
    EXPECT_NE(Fails("Util.Big()").find("beyond 2^53"), std::string::npos);
    EXPECT_EQ(Eval<double>("Util.Exact()"), 9007199254740992.0);
    // nil matches none of the three overloads; it is not taken for a null Widget.
    EXPECT_NE(Fails("Game.Widget():Describe(nil)").find("no overload takes (Game.Widget, nil)"),
              std::string::npos);
    // New is a plain function, so assigning a field on it fails with Lua's own error.
    EXPECT_NE(Fails("Game.Widget.New.x = 1").find("attempt to index"), std::string::npos);
}

// Functions known by their type alone (captureless lambdas, the Function<&F> form) take their state from the
// bound record: called from a coroutine they call Lua back on that coroutine, and from the main thread again
// on the main thread, at any depth.
lua::Function* g_mark = nullptr;
// Takes no state argument, so the call back into Lua has to find the calling coroutine by itself.
// If the Lua call gives no value the result is -2. g_mark must point to a live function before
// this runs.
int MarkTwice(int depth) {
    return g_mark->Invoke<int>(depth).value_or(-1) * 2;
}

TEST_F(Binder, FunctionsKnownByTypeCallLuaBackOnTheCallingCoroutine) {
    // Reopens the class the fixture bound, under the same name, and adds two statics: one from a
    // lambda and one from a function given as a template argument.
    lua::Class<Game::Blinker>(state, "Game.Blinker")
        .Static("Mark", [](int depth) { return g_mark->Invoke<int>(depth).value_or(-1); })
        .Static<&MarkTwice>("MarkTwice");
    // Mark records which coroutine each call ran on, then calls back through MarkTwice until depth
    // reaches 0, so host and Lua frames alternate.
    Run(R"(
        seen = {}
        function Mark(depth)
            seen[#seen + 1] = coroutine.running() or "main"
            if depth > 0 then return Game.Blinker.MarkTwice(depth - 1) + 1 end
            return 1
        end
    )");
    lua::Function mark = state.GetFunction("Mark");
    // Points at a local of this test, so it is cleared again once the scripts have run.
    g_mark = &mark;
    // The yield splits the coroutine's work in two, with a call on the main thread between the
    // halves. A state remembered from the previous call would therefore put an entry of seen on
    // the wrong thread.
    Run(R"(
        co = coroutine.create(function()
            a = Game.Blinker.Mark(2)
            coroutine.yield()
            b = Game.Blinker.MarkTwice(0)
        end)
        assert(coroutine.resume(co))
        main1 = Game.Blinker.Mark(0)
        assert(coroutine.resume(co))
        main2 = Game.Blinker.MarkTwice(1)
    )");
    g_mark = nullptr;
    EXPECT_EQ(Eval<int>("a"), 7);  // Mark(2) = 2 * (2 * 1 + 1) + 1
    EXPECT_EQ(Eval<int>("b"), 2);
    EXPECT_EQ(Eval<int>("main1"), 1);
    // MarkTwice(1) doubles Mark(1), which is 2 * 1 + 1 = 3.
    EXPECT_EQ(Eval<int>("main2"), 6);
    // Three calls on the coroutine, one on the main thread, one more on the coroutine, two on the main
    // thread.
    Run("local main = seen[4]; expect = {co, co, co, main, co, main, main}; assert(main ~= co)");
    // The lengths are compared first, so the loop over seven entries covers the whole record.
    EXPECT_TRUE(Eval<bool>("#seen == #expect"));
    for (int i = 1; i <= 7; ++i)
        EXPECT_TRUE(Eval<bool>("seen[" + std::to_string(i) + "] == expect[" + std::to_string(i) + "]")) << i;
    // The nested calls on both threads must leave the main stack as empty as they found it.
    EXPECT_EQ(lua_gettop(state.L()), 0);
}

// Numbers read by bound functions: a 0, a negative zero and numeric strings are numbers; anything else is the
// argument error, for real and integer parameters, single or overloaded.
TEST_F(Binder, NumberArgumentsAcceptZeroAndNumericStringsOnly) {
    // Pick has an integer and a boolean overload with results far apart: 0 must give 1000 through
    // the first and false must give 0 through the second, so a zero is not mistaken for false.
    lua::Class<Game::Blinker>(state, "Game.Blinker")
        .Static("Half", [](double x) { return x / 2; })
        .Static("Trunc", [](int x) { return x; })
        .Static("Pick", [](int x) { return x + 1000; })
        .Static("Pick", [](bool b) { return b ? 1 : 0; });
    // Hexadecimal text counts as numeric, so '0x10' is 16 and halves to 8. Trunc(-0.5) drops the
    // fraction toward zero.
    struct Case {
        const char* call;
        double result;
    } good[] = {
        {"Game.Blinker.Half(0)", 0},      {"Game.Blinker.Half(-0.0)", 0}, {"Game.Blinker.Half('4')", 2},
        {"Game.Blinker.Half('0x10')", 8}, {"Game.Blinker.Trunc(0)", 0},   {"Game.Blinker.Trunc('0')", 0},
        {"Game.Blinker.Trunc(-0.5)", 0},  {"Game.Blinker.Trunc('7')", 7}, {"Game.Blinker.Pick(0)", 1000},
        {"Game.Blinker.Pick(false)", 0},
    };
    for (const Case& c : good)
        EXPECT_EQ(Eval<double>(c.call), c.result) << c.call;
    // '0x' and the empty string look close to numbers but do not convert. Pick('0') fails although
    // Trunc('0') works: among overloads a string is not matched to a number parameter.
    struct Bad {
        const char* call;
        const char* message;
    } bad[] = {
        {"Game.Blinker.Half(false)", "bad argument #1 to 'Game.Blinker.Half' (number expected, got boolean)"},
        {"Game.Blinker.Half('0x')", "bad argument #1 to 'Game.Blinker.Half' (number expected, got string)"},
        {"Game.Blinker.Half()", "bad argument #1 to 'Game.Blinker.Half' (number expected, got no value)"},
        {"Game.Blinker.Trunc({})", "bad argument #1 to 'Game.Blinker.Trunc' (number expected, got table)"},
        {"Game.Blinker.Trunc('')", "bad argument #1 to 'Game.Blinker.Trunc' (number expected, got string)"},
        {"Game.Blinker.Trunc(nil)", "bad argument #1 to 'Game.Blinker.Trunc' (number expected, got nil)"},
        {"Game.Blinker.Pick('0')", "Game.Blinker.Pick: no overload takes (string)"},
    };
    for (const Bad& b : bad) {
        std::string err = Fails(b.call);
        EXPECT_NE(err.find(b.message), std::string::npos) << b.call << " -> " << err;
    }
}

// Builds its own state instead of using the fixture, because it needs one in which Widget is not
// bound yet.
TEST(BinderRegistration, ABaseClassMustBeBoundFirstAndATypeKeepsItsName) {
    lua::ScriptReader reader;
    lua::State state(reader);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_THROW((lua::Class<Game::Gadget, Game::Widget>(state, "Game.Gadget")), engine::InvalidOperation);
    lua::Class<Game::Widget>(state, "Game.Widget");
    // Binding the same type again under its own name reopens it for more members; under a
    // different name, as below, it throws.
    EXPECT_NO_THROW(lua::Class<Game::Widget>(state, "Game.Widget").Function("Add", &Game::Widget::Add));
    EXPECT_THROW(lua::Class<Game::Widget>(state, "Other.Widget"), engine::InvalidOperation);
    // Puts a number where the path "Taken.Gadget" needs a table.
    state.DoString("Taken = 1");
    EXPECT_THROW(lua::Class<Game::Gadget>(state, "Taken.Gadget"), engine::InvalidOperation);
    // A class the layer binds for itself can be given a public name and more members.
    lua::Class<engine::AsyncOperation>(state, "Engine.AsyncOperation")
        .Method("Describe", [](engine::AsyncOperation& op) { return op.IsDone() ? "done" : "pending"; });
    // There is no separator between the last two parts, so false and pending join in the expected
    // text. isDone comes from the layer's own binding and Describe from the line above, which
    // shows that both sets of members live on one class.
    state.DoString(
        "function Describe(op) return tostring(Engine.AsyncOperation) .. ' ' .. tostring(op.isDone) .. "
        "op:Describe() end");
    // A derived type that is not bound itself. It is passed as a pointer to its base, and the
    // script sees it under the base's public name.
    struct Op : engine::AsyncOperation {};
    EXPECT_EQ(state.GetFunction("Describe")
                  .Invoke<std::string>(std::shared_ptr<engine::AsyncOperation>(std::make_shared<Op>())),
              "Engine.AsyncOperation falsepending");
}

}  // namespace
