/*
 * Turns C++ classes and functions into Lua tables and closures. Opening a class finds or creates
 * its record in the State and, if asked, puts its class table under a dotted global name.
 * Functions then go into the record's "cls" or "methods" table, and a second one of the same name
 * turns the entry into an overload set that picks a match at call time. The State keeps the
 * callables that the closures point to. Errors leave here as exceptions, and the last two
 * functions turn them into Lua messages.
 */
#include "lua/Binder.h"

#include "lua/Lua.h"

namespace lua::detail {

namespace {

// The parts of a dotted name; dots inside angle brackets ("Singleton<VAvivozozo.ResourceMgr>") do not split.
std::vector<std::string_view> SplitDotted(std::string_view name) {
    std::vector<std::string_view> parts;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == '.' && depth == 0) {
            parts.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last part is added even when empty, so the result has at least one entry and the caller
    // can use back(). "A." ends in an empty part, which Publish rejects.
    parts.push_back(name.substr(start));
    return parts;
}

// Puts the class table (on top of the stack, popped) at the dotted global name, making the namespace tables.
void Publish(lua_State* L, std::string_view dotted) {
    std::vector<std::string_view> parts = SplitDotted(dotted);
    for (std::string_view p : parts)
        if (p.empty()) throw engine::ArgumentError("'" + std::string(dotted) + "' is not a valid class name");
    // Kept as an absolute index, since the walk below shifts positions relative to the top.
    // Cutting the stack to cls - 1 later drops the class table and everything above it.
    int cls = lua_gettop(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    // Walks all parts but the last, keeping just the current table on top: for "A.B.C" it goes
    // through A and B and leaves C to be set. Raw access keeps metamethods out of it.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        lua_pushlstring(L, parts[i].data(), parts[i].size());
        lua_rawget(L, -2);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, parts[i].data(), parts[i].size());
            lua_pushvalue(L, -2);
            // The stack is parent, new table, key, new table, so the parent is at -4. The store
            // takes the key and one copy, and the other copy becomes the next table to walk.
            lua_rawset(L, -4);
        } else if (!lua_istable(L, -1)) {
            lua_settop(L, cls - 1);
            throw engine::InvalidOperation("cannot publish '" + std::string(dotted) + "': '" +
                                           std::string(parts[i]) +
                                           "' is taken by a value that is not a table");
        }
        lua_remove(L, -2);
    }
    std::string_view leaf = parts.back();
    lua_pushlstring(L, leaf.data(), leaf.size());
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        // A namespace table made earlier for a nested name: its entries move into the class table.
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            // lua_next needs its key left on the stack. The key is copied and moved below the
            // value, rawset consumes that pair, and the original key remains for the next round.
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, cls);
        }
    }
    lua_pop(L, 1);
    lua_pushlstring(L, leaf.data(), leaf.size());
    lua_pushvalue(L, cls);
    lua_rawset(L, -3);
    lua_settop(L, cls - 1);
}

}  // namespace

void RequireUsable(State& state) {
    if (!State::CheckThread("binding a class"))
        throw engine::InvalidOperation("classes are bound on the main thread");
    if (state.Disposed()) throw engine::InvalidOperation("the Lua state has been disposed");
}

// Safe to repeat for the same type and name: the existing class comes back. A type first bound
// without a public name can be given one later, while a different name for any other bound type is
// an error.
ClassInfo& OpenClass(State& state, size_t typeId, std::type_index type, std::string_view name,
                     lua::Publish publish, size_t baseTypeId, bool hasBase) {
    RequireUsable(state);
    if (ClassInfo* c = state.FindClass(typeId)) {
        if (!c->published && publish == lua::Publish::Global) {
            // A class the layer bound for its own use (asynchronous operations, containers) gets its public
            // name.
            lua_State* L = state.CurrentThread();
            PushClassTable(L, *c, "cls");
            Publish(L, name);
            c->name = std::string(name);
            c->published = true;
            // The name is kept in two places, in ClassInfo and in the Lua-side record, and both
            // must change together.
            lua_rawgeti(L, LUA_REGISTRYINDEX, c->record);
            lua_pushlstring(L, name.data(), name.size());
            lua_setfield(L, -2, "name");
            lua_pop(L, 1);
            return *c;
        }
        if (c->name != name)
            throw engine::InvalidOperation("the C++ type of '" + std::string(name) +
                                           "' is already bound as '" + c->name + "'");
        return *c;
    }
    ClassInfo* base = nullptr;
    if (hasBase) {
        // The base is looked up before AddClass, so a missing base throws without leaving a
        // half-made class behind.
        base = state.FindClass(baseTypeId);
        if (!base)
            throw engine::InvalidOperation("the base class of '" + std::string(name) +
                                           "' must be bound first");
    }
    ClassInfo& c = state.AddClass(typeId, type, std::string(name), base);
    if (publish == lua::Publish::Global) {
        lua_State* L = state.CurrentThread();
        PushClassTable(L, c, "cls");
        Publish(L, name);
        c.published = true;
    }
    return c;
}

// Leaves exactly one value on the stack. The registry holds a record table per class, and which
// selects a table in it, "cls" or "methods" here.
void PushClassTable(lua_State* L, const ClassInfo& cls, const char* which) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.record);
    lua_pushstring(L, which);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

void SetClassMember(State& state, const ClassInfo& cls, const char* which, std::string_view name,
                    lua_CFunction fn, Callable* record) {
    lua_State* L = state.CurrentThread();
    PushClassTable(L, cls, which);
    lua_pushlstring(L, name.data(), name.size());
    if (record) {
        // The closure carries the bare pointer as its upvalue and does not own it, so the record
        // must outlive the closure. AddFunction sees to that by giving it to the State first.
        lua_pushlightuserdata(L, record);
        lua_pushcclosure(L, fn, 1);
    } else {
        lua_pushcfunction(L, fn);
    }
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Expects the value on top of the stack and removes it. Once the table and the name are pushed
// above it, the value is at -3.
void SetClassValue(State& state, const ClassInfo& cls, std::string_view name) {
    lua_State* L = state.CurrentThread();
    PushClassTable(L, cls, "cls");
    lua_pushlstring(L, name.data(), name.size());
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

void AddFunction(State& state, ClassInfo& cls, std::string_view name, bool instance,
                 std::unique_ptr<Callable> record, lua_CFunction single) {
    Callable* c = state.Keep(std::move(record));
    // The prefix keeps an instance and a static function of the same name apart, so they do not
    // become overloads of each other.
    std::string key = (instance ? "i:" : "s:") + std::string(name);
    Callable* target = c;
    lua_CFunction thunk = single;
    auto it = cls.functions.find(key);
    if (it == cls.functions.end()) {
        cls.functions.emplace(key, c);
    } else {
        auto* set = dynamic_cast<OverloadSet*>(it->second);
        if (!set) {
            auto fresh = std::make_unique<OverloadSet>();
            fresh->state = &state;
            fresh->name = c->name;
            // The function bound first becomes the set's first entry. The set then replaces it in
            // the map, so a third function finds the set and is simply appended.
            fresh->overloads.push_back(it->second);
            set = static_cast<OverloadSet*>(state.Keep(std::move(fresh)));
            it->second = set;
        }
        set->overloads.push_back(c);
        target = set;
        thunk = &Thunk<OverloadSet>;
    }
    // Instance functions are reached from the class table too (Class.Method(obj, ...)), through its index
    // function, so a static function of the same name keeps the class table's entry.
    SetClassMember(state, cls, instance ? "methods" : "cls", name, thunk, target);
}

// Tries the overloads in the order they were bound and runs the first match. An earlier one that
// takes more kinds of argument therefore hides a narrower one bound after it.
int OverloadSet::Invoke(lua_State* L) {
    for (Callable* c : overloads)
        if (c->Matches(L)) return c->Invoke(L);
    std::string kinds;
    for (int i = 1, top = lua_gettop(L); i <= top; ++i) {
        if (i > 1) kinds += ", ";
        kinds += KindName(L, i);
    }
    // Index 0 means that no single argument is to blame, so PushArgError writes the function's
    // name and the text without an argument number.
    throw ArgError(0, "no overload takes (" + kinds + ")");
}

bool OverloadSet::Matches(lua_State* L) {
    for (Callable* c : overloads)
        if (c->Matches(L)) return true;
    return false;
}

// Leaves one string on the stack, the caller's position joined with the message. With index 2 and
// function f it reads "bad argument #2 to 'f' (...)". The -1 cannot be a count of results, so the
// caller can tell the failure from a normal return.
int PushArgError(lua_State* L, const std::string& function, const ArgError& e) {
    luaL_where(L, 1);
    std::string msg = e.Index() > 0 ? "bad argument #" + std::to_string(e.Index()) + " to '" + function +
                                          "' (" + e.what() + ")"
                                    : function + ": " + e.what();
    lua_pushlstring(L, msg.data(), msg.size());
    lua_concat(L, 2);
    return -1;
}

int PushHostError(lua_State* L, const char* what) {
    luaL_where(L, 1);
    lua_pushstring(L, what);
    lua_concat(L, 2);
    return -1;
}

}  // namespace lua::detail
