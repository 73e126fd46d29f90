// The binder's registry: what a binding records of each class, member and global, with the types Lua knows;
// and a class bound by two lists in either order, or twice, is one complete class that Lua sees the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/GameObject.h"
#include "lua/Binders.h"
#include "lua/tests/LuaTestHelpers.h"

namespace Reg {

class Store {
public:
    virtual ~Store() = default;
    // Returns a reference, so the registry records Reg.Store without the question mark that marks
    // a value that may be nil.
    static Store& Instance() {
        static Store s;
        return s;
    }
    void Init() { ++inits; }
    int inits = 0;
};

class Shelf : public Store {
public:
    // Adds to the count and returns the new total, so a result also tells how often earlier calls
    // took effect.
    int Put(const std::string& item, int count) {
        items[item] += count;
        return items[item];
    }
    std::optional<std::string> Find(const std::string& item) const {
        return items.count(item) ? std::optional<std::string>(item) : std::nullopt;
    }
    // The tuple reaches Lua as two separate results, not as one table.
    std::tuple<bool, int> Count(const std::string& item) const {
        auto it = items.find(item);
        return {it != items.end(), it == items.end() ? 0 : it->second};
    }
    std::map<std::string, int> items;
    std::function<void(std::string, bool)> onChange;
    engine::GameObject* owner = nullptr;
};

// On is 3 and not 1, so a registry that recorded positions instead of values would be caught.
enum class Mode { Off = 0, On = 3 };

}  // namespace Reg

namespace {

using lua::MemberKind;

// The pointer goes into the bindings passed in, so callers keep the result of Describe in a local
// for as long as they use it. Null means no such class.
const lua::BoundClass* ClassNamed(const lua::Bindings& b, const std::string& name) {
    for (const lua::BoundClass& c : b.classes)
        if (c.name == name) return &c;
    return nullptr;
}
// Matches the kind as well as the name, so a member recorded as the wrong kind counts as missing.
const lua::BoundMember* MemberNamed(const lua::BoundClass& c, const std::string& name, MemberKind kind) {
    for (const lua::BoundMember& m : c.members)
        if (m.name == name && m.kind == kind) return &m;
    return nullptr;
}

// ---- two binding lists of one class, as two subsystems write them

// The base's members without its constructor (the list a subsystem writes when it needs the base first).
void BindBaseOnly(lua::State& s) {
    lua::Class<Reg::Store>(s, "Reg.Store")
        .StaticProperty("Instance", []() -> Reg::Store& { return Reg::Store::Instance(); })
        .Method("Init", [](Reg::Store& self) { self.Init(); });
    lua::Class<Reg::Shelf, Reg::Store>(s, "Reg.Shelf").Function("Put", &Reg::Shelf::Put);
}
// The whole base, its constructor included, and the class's other members.
void BindWhole(lua::State& s) {
    // The factory of the base makes a Shelf, so Lua can create one through Reg.Store.New and use
    // it with the functions of either class.
    lua::Class<Reg::Store>(s, "Reg.Store")
        .Factory([] { return std::make_shared<Reg::Shelf>(); })
        .StaticProperty("Instance", []() -> Reg::Store& { return Reg::Store::Instance(); })
        .Method("Init", [](Reg::Store& self) { self.Init(); });
    lua::Class<Reg::Shelf, Reg::Store>(s, "Reg.Shelf")
        .Function("Put", &Reg::Shelf::Put)
        .Function("Count", &Reg::Shelf::Count);
}

// What Lua sees of the class: every member reached, and what calls give.
std::string WhatLuaSees(lua::State& s) {
    // For a complete class this gives "true 2 2 true true 3": New exists, two pens are put in,
    // Count returns two values, Instance exists, and a call with two surplus arguments still
    // succeeds and raises the total from 2 to 3.
    s.DoString(R"(
        local out = {}
        local function add(x) out[#out + 1] = tostring(x) end
        add(Reg.Store.New ~= nil)
        local shelf = Reg.Store.New()
        add(Reg.Shelf.Put(shelf, "pen", 2))
        add(select("#", Reg.Shelf.Count(shelf, "pen")))
        add(Reg.Store.Instance ~= nil)
        local ok, n = pcall(Reg.Shelf.Put, shelf, "pen", 1, 1, 1)
        add(ok)
        add(n)
        Seen = table.concat(out, " ")
    )",
               "sees");
    lua_getglobal(s.L(), "Seen");
    // Copied before the pop, because Lua's pointer is only good while the string is still
    // reachable, here from the stack.
    std::string seen = lua_tostring(s.L(), -1);
    lua_pop(s.L(), 1);
    return seen;
}

// Members as comparable text, order aside.
std::vector<std::string> Shape(const lua::Bindings& b) {
    std::vector<std::string> out;
    for (const lua::BoundClass& c : b.classes)
        for (const lua::BoundMember& m : c.members) {
            std::string line =
                c.name + "." + m.name + " " + std::to_string(static_cast<int>(m.kind)) + " " + m.type;
            for (const lua::BoundForm& f : m.forms) {
                line += " (";
                for (const std::string& a : f.args)
                    line += a + ",";
                line += ")";
            }
            out.push_back(line);
        }
    // Sorted because the two states bind in different orders and only the content is to be
    // compared.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(BinderCompletion, ALaterBindingOfAClassCompletesItWhateverTheOrder) {
    lua::ScriptReader reader;
    // Both states run the same two lists in opposite order, and neither order may lose the
    // constructor or a member.
    lua::State first(reader), second(reader);
    BindBaseOnly(first);
    BindWhole(first);
    BindWhole(second);
    BindBaseOnly(second);
    EXPECT_EQ(WhatLuaSees(first), "true 2 2 true true 3");
    EXPECT_EQ(WhatLuaSees(second), WhatLuaSees(first));
    EXPECT_EQ(Shape(lua::Describe(second)), Shape(lua::Describe(first)));
    const lua::Bindings bound = lua::Describe(first);
    const lua::BoundClass* store = ClassNamed(bound, "Reg.Store");
    ASSERT_NE(store, nullptr);
    EXPECT_NE(MemberNamed(*store, "New", MemberKind::Constructor), nullptr);
}

TEST(BinderCompletion, BindingAClassAgainAddsNoSecondForm) {
    lua::ScriptReader reader;
    lua::State state(reader);
    for (int i = 0; i < 3; ++i)
        BindWhole(state);
    // An overload set of one form per parameter list: a second "Put" with the same list would be a second
    // form that no call reaches.
    lua::Class<Reg::Shelf, Reg::Store>(state, "Reg.Shelf")
        .Method("Put", [](Reg::Shelf& s, const std::string& item) { return s.Put(item, 1); });
    lua::Bindings b = lua::Describe(state);
    const lua::BoundClass* shelf = ClassNamed(b, "Reg.Shelf");
    ASSERT_NE(shelf, nullptr);
    const lua::BoundMember* put = MemberNamed(*shelf, "Put", MemberKind::Method);
    ASSERT_NE(put, nullptr);
    // The two forms are (string, integer) from the repeated binding, kept once, and (string) from
    // the one added last.
    EXPECT_EQ(put->forms.size(), 2u);
    EXPECT_EQ(MemberNamed(*ClassNamed(b, "Reg.Store"), "New", MemberKind::Constructor)->forms.size(), 1u);
    EXPECT_EQ(std::count_if(b.classes.begin(), b.classes.end(),
                            [](const lua::BoundClass& c) { return c.name == "Reg.Shelf"; }),
              1);
    // The number of arguments picks the form: the first call adds 4, the second adds 1 to make 5.
    state.DoString("local s = Reg.Store.New(); assert(s:Put('a', 4) == 4 and s:Put('a') == 5)");
}

// ---- what the registry records

// One member as text: each form "(args, [optional]) -> results", then the type with r/w, then the value.
std::string Render(const lua::BoundMember& m) {
    std::string out;
    for (const lua::BoundForm& f : m.forms) {
        if (f.raw) {
            out += "(...)";
            continue;
        }
        out += "(";
        // The last optional arguments go in brackets. With three arguments and one optional, only
        // i = 2 passes, as 2 + 1 >= 3. Adding on the left avoids a subtraction that could wrap
        // round in unsigned arithmetic.
        for (size_t i = 0; i < f.args.size(); ++i)
            out += (i ? ", " : "") + (i + f.optional >= f.args.size() ? "[" + f.args[i] + "]" : f.args[i]);
        out += ")";
        // The arrow is written before the first result only, so a function without results shows
        // just its arguments.
        for (size_t i = 0; i < f.results.size(); ++i)
            out += (i ? ", " : " -> ") + f.results[i];
    }
    if (!m.key.empty()) out += "[" + m.key + "] ";
    if (!m.type.empty()) out += m.type + (m.readable ? " r" : "") + (m.writable ? "w" : "");
    if (!m.value.empty()) out += " = " + m.value;
    return out;
}

TEST(BinderRegistry, RecordsKindsArgumentsAndResultsAsLuaNamesThem) {
    lua::ScriptReader reader;
    lua::State state(reader);
    BindWhole(state);
    lua::Class<Reg::Shelf, Reg::Store>(state, "Reg.Shelf")
        .Function("Find", &Reg::Shelf::Find)
        .Method(
            "Move", [](Reg::Shelf&, engine::Vec3, std::vector<std::string>, bool) {}, lua::Defaults{false})
        .Field("items", &Reg::Shelf::items)
        .Field("onChange", &Reg::Shelf::onChange)
        .Property("owner", [](Reg::Shelf& s) { return s.owner; })
        .Constant("Limit", 12)
        .Constant("Label", std::string("shelf \"A\""))
        .Enum<Reg::Mode>("Mode", {{"Off", Reg::Mode::Off}, {"On", Reg::Mode::On}})
        .Raw("Raw", [](lua_State*) { return 0; });
    // A class named by a member before it is bound is named once it is.
    lua::Class<engine::Object>(state, "Reg.Object");
    lua::Class<engine::GameObject, engine::Object>(state, "Reg.GameObject");
    lua::GlobalFunction(
        state, "Reg.Util.Twice", [](double x, int times) { return x * times; }, lua::Defaults{2});
    lua::Enum<Reg::Mode>(state, "Reg.MODE", {{"On", Reg::Mode::On}});

    // Taken after the last binding, so that owner, whose class was bound later than the property,
    // is already described by its Lua name.
    lua::Bindings b = lua::Describe(state);
    const lua::BoundClass* shelf = ClassNamed(b, "Reg.Shelf");
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(shelf->base, "Reg.Store");
    EXPECT_TRUE(shelf->published);
    struct Case {
        const char* name;
        MemberKind kind;
        const char* rendered;
    };
    // A plain field is rw, while owner has just a getter and is r. Limit and Label also record
    // their values, the string one with its quotes escaped.
    for (const Case& c : std::vector<Case>{
             {"Put", MemberKind::Method, "(string, integer) -> integer"},
             {"Count", MemberKind::Method, "(string) -> boolean, integer"},
             {"Find", MemberKind::Method, "(string) -> string?"},
             {"Move", MemberKind::Method, "(Vector3, List<string>, [boolean])"},
             {"items", MemberKind::Property, "Map<string, integer> rw"},
             {"onChange", MemberKind::Property, "function(string, boolean) rw"},
             {"owner", MemberKind::Property, "Reg.GameObject? r"},
             {"Limit", MemberKind::Constant, "integer r = 12"},
             {"Label", MemberKind::Constant, "string r = \"shelf \\\"A\\\"\""},
             {"Mode", MemberKind::Enumeration, " = Off = 0, On = 3"},
             {"Raw", MemberKind::Function, "(...)"},
         }) {
        SCOPED_TRACE(c.name);
        const lua::BoundMember* m = MemberNamed(*shelf, c.name, c.kind);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Render(*m), c.rendered);
    }
    const lua::BoundClass* store = ClassNamed(b, "Reg.Store");
    ASSERT_NE(store, nullptr);
    // The recorded result is what the factory really returns, a Shelf, not the class it is bound
    // on. The question mark is there because a shared_ptr can be null.
    EXPECT_EQ(Render(*MemberNamed(*store, "New", MemberKind::Constructor)), "() -> Reg.Shelf?");
    EXPECT_EQ(Render(*MemberNamed(*store, "Instance", MemberKind::StaticProperty)), "Reg.Store r");
    EXPECT_EQ(Render(*MemberNamed(*store, "Init", MemberKind::Method)), "()");

    // Globals are recorded in the order they were bound, which the indexes below rely on.
    ASSERT_EQ(b.globals.size(), 2u);
    EXPECT_EQ(b.globals[0].member.name, "Reg.Util.Twice");
    EXPECT_EQ(Render(b.globals[0].member), "(number, [integer]) -> number");
    EXPECT_EQ(b.globals[1].member.kind, MemberKind::Enumeration);
    EXPECT_EQ(Render(b.globals[1].member), " = On = 3");
}

TEST(BinderRegistry, ClassesRecordTheBindingEntryThatOpenedThem) {
    // Binders are registered outside any state, and RunBinders runs them on the one it is given.
    lua::AddBinder("registry test: whole", &BindWhole);
    lua::AddBinder("registry test: util", [](lua::State& s) {
        lua::GlobalFunction(s, "Reg.Util.Noop", [] {});
        lua::Class<Reg::Shelf, Reg::Store>(s, "Reg.Shelf").Function("Find", &Reg::Shelf::Find);
    });
    lua::ScriptReader reader;
    lua::State state(reader);
    lua::RunBinders(state);
    // Removed once the state is bound, so that states made by later tests do not run them too.
    lua::RemoveBinder("registry test: whole");
    lua::RemoveBinder("registry test: util");
    lua::Bindings b = lua::Describe(state);
    EXPECT_EQ(ClassNamed(b, "Reg.Store")->entry, "registry test: whole");
    // The second binder also binds Reg.Shelf, but the class keeps the name of the entry that
    // opened it first.
    EXPECT_EQ(ClassNamed(b, "Reg.Shelf")->entry, "registry test: whole");
    // Searched by name and not by index, since other registered binders may add globals of their
    // own.
    auto noop = std::find_if(b.globals.begin(), b.globals.end(),
                             [](const lua::BoundGlobal& g) { return g.member.name == "Reg.Util.Noop"; });
    ASSERT_NE(noop, b.globals.end());
    EXPECT_EQ(noop->entry, "registry test: util");
    // Outside a run no entry is active, so the name must be empty again.
    EXPECT_EQ(state.BindingEntry(), "");
}

}  // namespace
