// Insertion-ordered maps and variant values crossing between the host and Lua: the order survives both
// ways, and a mixed list reads every element as the first kind that takes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "lua/OrderedMap.h"
#include "lua/Registry.h"
#include "lua/tests/LuaTestHelpers.h"

namespace {

using Mixed = std::variant<int32_t, int64_t, std::string, std::vector<int32_t>>;
using Pairs = OrderedMap<std::string, std::string>;

// What a host function sees of a mixed value: its kind and value as text.
std::string Describe(const Mixed& m) {
    // One overload for each alternative, matching its type exactly, so a 32-bit value is not
    // reported as 64-bit. The prefix shows which alternative was chosen, which the number alone
    // would not.
    struct {
        std::string operator()(int32_t v) const { return "i32:" + std::to_string(v); }
        std::string operator()(int64_t v) const { return "i64:" + std::to_string(v); }
        std::string operator()(const std::string& v) const { return "s:" + v; }
        std::string operator()(const std::vector<int32_t>& v) const {
            std::string out = "l:";
            for (int32_t x : v)
                out += std::to_string(x) + ",";
            return out;
        }
    } visit;
    return std::visit(visit, m);
}

// Binds small host functions that only produce or only consume a value, so a test can check each
// direction by itself or chain two for a round trip.
class OrderedAndMixed : public lua_test::LuaFixture {
protected:
    void SetUp() override {
        lua::GlobalFunction(state, "Host.Query", [] {
            // Keys whose sorted order differs from their insertion order.
            Pairs p;
            // Sorted, these would come out as aid, gate, nick.
            p.Set("gate", "g1");
            p.Set("nick", "Ann");
            p.Set("aid", "7");
            return p;
        });
        // Takes both a map object that came from the host and a Lua list of pairs. Each pair ends
        // in "&", the last one too.
        lua::GlobalFunction(state, "Host.Join", [](const Pairs& p) {
            std::string out;
            for (const auto& [k, v] : p)
                out += k + "=" + v + "&";
            return out;
        });
        lua::GlobalFunction(state, "Host.Values", [] {
            // Each element names its type, as the type picks the alternative. 5000000000 lies
            // above the 32-bit limit of 2147483647.
            return std::vector<Mixed>{int32_t{1}, int64_t{5000000000}, std::string("Srv"),
                                      std::vector<int32_t>{3, 0}};
        });
        lua::GlobalFunction(state, "Host.Kinds", [](const std::vector<Mixed>& list) {
            std::string out;
            for (const Mixed& m : list)
                out += Describe(m) + " ";
            return out;
        });
        // The empty alternative comes first, so index 0 means that Lua passed nil.
        lua::GlobalFunction(state, "Host.Maybe", [](std::variant<std::monostate, int32_t> v) {
            return v.index() == 0 ? std::string("none") : std::to_string(std::get<int32_t>(v));
        });
    }
};

// The map object and the lists it gives count from 0, while ToTable makes an ordinary Lua table
// that counts from 1. Starting from gate, nick, aid, the edits leave nick, aid, lang, and both
// joins must show that order.
TEST_F(OrderedAndMixed, OrderedMapsKeepInsertionOrderBothWays) {
    Run(R"(
        local q = Host.Query()
        assert(q.Count == 3 and #q == 3 and q.nick == "Ann" and q.zzz == nil)
        local keys = q:Keys()
        assert(keys[0] == "gate" and keys[1] == "nick" and keys[2] == "aid")
        assert(q:Values()[2] == "7")
        q.nick = "Bo"          -- replaced in its place
        q.lang = "en"          -- appended
        assert(q:Remove("gate") and not q:ContainsKey("gate"))
        local found, v = q:TryGetValue("aid")
        assert(found and v == "7")
        joined = Host.Join(q)
        local t = q:ToTable()
        assert(#t == 3 and t[1][1] == "nick" and t[3][2] == "en")
        roundTrip = Host.Join(t)
        fromPairs = Host.Join({{"z", "1"}, {"a", "2"}, {"z", "3"}})
    )");
    EXPECT_EQ(Eval<std::string>("joined"), "nick=Bo&aid=7&lang=en&");
    EXPECT_EQ(Eval<std::string>("roundTrip"), "nick=Bo&aid=7&lang=en&");
    // A key given twice keeps its first place and takes its last value.
    EXPECT_EQ(Eval<std::string>("fromPairs"), "z=3&a=2&");
}

TEST_F(OrderedAndMixed, APlainTableOrABadPairIsRefusedWithItsPlace) {
    struct Case {
        const char* chunk;
        const char* message;
    };
    // A named key is refused even beside valid pairs, since a Lua table keeps no order for such
    // keys. The pair numbers in the messages count from 1, as in Lua.
    const Case cases[] = {
        {"Host.Join({gate = 'g1'})", "a list of {key, value} pairs expected"},
        {"Host.Join({{'a', '1'}, x = 1})", "a list of {key, value} pairs expected"},
        {"Host.Join({{'a', '1'}, 'b'})", "pair 2: {key, value} expected, got string"},
        {"Host.Join({{'a', {}}})", "pair 1: string expected, got table"},
    };
    for (const Case& c : cases)
        EXPECT_NE(Fails(c.chunk).find(c.message), std::string::npos) << c.chunk;
}

TEST_F(OrderedAndMixed, MixedListsCarryEachElementsKind) {
    // The first list goes back as the host object it came as, the second is converted from a plain
    // table. -2^31 is the lowest value that still fits 32 bits, and 2^40 needs 64. An empty table
    // is read as an empty list, which leaves "l:" with nothing after it.
    Run(R"(
        local v = Host.Values()
        assert(v.Count == 4 and v[0] == 1 and v[1] == 5000000000 and v[2] == "Srv")
        assert(v[3].Count == 2 and v[3][1] == 0)
        back = Host.Kinds(v)
        fromTable = Host.Kinds({7, 2^40, -2^31, "x", {4, 5}, {}})
    )");
    EXPECT_EQ(Eval<std::string>("back"), "i32:1 i64:5000000000 s:Srv l:3,0, ");
    // A number inside the 32-bit range is 32-bit; beyond it, 64-bit.
    EXPECT_EQ(Eval<std::string>("fromTable"), "i32:7 i64:1099511627776 i32:-2147483648 s:x l:4,5, l: ");
    // With nil the result is "none" and not 0, so an absent number stays distinct from a zero.
    EXPECT_EQ(Eval<std::string>("Host.Maybe(nil) .. Host.Maybe(3)"), "none3");
}

TEST_F(OrderedAndMixed, AValueNoAlternativeTakesNamesWhatWasWanted) {
    struct Case {
        const char* chunk;
        const char* message;
    };
    // In the last case the number counts within the inner list, where 'x' is second. The outer
    // list has just one element.
    const Case cases[] = {
        {"Host.Kinds({true})", "element 1: number or string or table or host object expected, got boolean"},
        // Every numeric alternative refused it: the last refusal is the message.
        {"Host.Kinds({2^70})", "out of range for int64"},
        {"Host.Kinds({{1, 'x'}})", "element 2: number expected, got string"},
    };
    for (const Case& c : cases)
        EXPECT_NE(Fails(c.chunk).find(c.message), std::string::npos) << c.chunk;
}

TEST_F(OrderedAndMixed, TheRegistryNamesBothKinds) {
    // Gives the first form of a bound global. A missing name fails the test and gives an empty
    // form, so the comparison that follows fails as well instead of reading out of range.
    auto form = [&](const std::string& name) -> lua::BoundForm {
        for (const lua::BoundGlobal& g : lua::Describe(state).globals)
            if (g.member.name == name && !g.member.forms.empty()) return g.member.forms[0];
        ADD_FAILURE() << name << " is not bound";
        return {};
    };
    EXPECT_EQ(form("Host.Query").results, std::vector<std::string>{"OrderedMap<string, string>"});
    // The two integer alternatives read as one Lua kind.
    EXPECT_EQ(form("Host.Values").results,
              std::vector<std::string>{"List<Variant<integer, string, List<integer>>>"});
    // The empty alternative is not listed as a kind of its own: it turns the integer into an
    // optional one, marked by "?".
    EXPECT_EQ(form("Host.Maybe").args, std::vector<std::string>{"integer?"});
}

}  // namespace
