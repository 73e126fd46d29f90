#pragma once
// The binder's registry: what the class binder and the global bindings put into a state, kept with the state.
// Every class records its base, the binding entry that first opened it, and each member with its kind and
// the argument and result types the binder knows from the C++ signature; every global function and
// enumeration likewise. Two things read it:
// - the binder itself: a class bound again is completed, never doubled (a form whose parameter list the
//   member already has is the same form and is not added again), so the order of binding lists does not
//   change what Lua sees;
// - lua::Describe, which gives the whole record with every type named as Lua knows it (tools/luaref writes
//   docs/lua.md from it).
//
// Type names (docs/lua.md, "Reading the tables"): "boolean", "integer", "number", "string", "nil", "bytes",
// "json", "table", "function", "function(A, B) -> R", the value records "Vector2", "Vector3", "Vector4",
// "Quaternion", "Color", "Rect", "LocalTime", "List<T>", "Map<K, V>", a bound class by its dotted name, and a
// trailing "?" where nil is a value (T*, std::optional<T>, ...). A C++ type the state does not know is named
// as C++ writes it.
#include <cstddef>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace lua {

class State;

// How Lua reaches a member.
enum class MemberKind {
    Constructor,     // Class.New(...), Class(...)
    Function,        // Class.Name(...)
    StaticProperty,  // Class.Name, Class.Name = v
    Constant,        // Class.Name: a value fixed when bound
    Enumeration,     // Class.Name.Key: a table of numbers
    Method,          // obj:Name(...), also Class.Name(obj, ...)
    Property,        // obj.Name, obj.Name = v
    Indexer,         // obj[key], obj[key] = v
    Length,          // #obj
};

// ---- what lua::Describe gives
struct BoundForm {
    std::vector<std::string> args;  // the parameters (without the object for instance members)
    size_t optional = 0;            // trailing parameters that may be omitted or nil (they take a default)
    std::vector<std::string> results;
    bool raw = false;  // a function doing its own conversions: its arguments and results are not known
};

struct BoundMember {
    std::string name;
    MemberKind kind = MemberKind::Function;
    std::vector<BoundForm> forms;  // functions, methods, constructors: one per overload, in order
    std::string type;              // properties, constants, indexers: the value's type; lengths: the length's
    std::string key;               // indexers: the key's type
    bool readable = false;         // properties and indexers
    bool writable = false;
    std::string value;  // constants: the value as JSON writes it; enumerations: "A = 0, B = 1" in order
};

struct BoundClass {
    std::string name;                  // dotted name; a display name when not published
    std::string base;                  // the base class's name, or ""
    bool published = false;            // placed at its dotted global name (else reached only as a value)
    std::string entry;                 // the binding entry that first opened it ("" outside lua::RunBinders)
    std::vector<BoundMember> members;  // in the order first bound
};

// A global function or enumeration at a dotted name (lua::GlobalFunction, lua::Enum).
struct BoundGlobal {
    std::string entry;
    BoundMember member;  // name: the dotted name; kind: Function or Enumeration
};

struct Bindings {
    std::vector<BoundClass> classes;  // in the order bound
    std::vector<BoundGlobal> globals;
};

// Everything bound into the state so far, with every type named against the state's classes.
Bindings Describe(const State& state);

namespace detail {

struct ClassInfo;

// A type's Lua name, resolved when the registry is read (a class named by a member may be bound later).
using TypeNameFn = std::string (*)(const State&);

struct FormRecord {
    std::vector<TypeNameFn> args;
    size_t optional = 0;
    std::vector<TypeNameFn> results;
    bool raw = false;
    std::type_index params = typeid(void);  // the parameter list's identity: equal lists are one form
};

struct MemberRecord {
    std::string name;
    MemberKind kind = MemberKind::Function;
    std::vector<FormRecord> forms;
    TypeNameFn get = nullptr;  // properties, indexers, lengths, constants: the type read (null: write-only)
    TypeNameFn set = nullptr;  // properties, indexers: the type written (null: read-only)
    TypeNameFn key = nullptr;  // indexers
    std::string value;
};

struct GlobalRecord {
    std::string entry;
    MemberRecord member;
};

// The member of that kind and name (made, after the others, when missing).
MemberRecord& MemberOf(std::vector<MemberRecord>& members, MemberKind kind, std::string_view name);
// Adds the form unless the member has one with the same parameter list; false when it had one.
bool AddForm(MemberRecord& member, FormRecord form);
// Records a property, static property, indexer or length accessor bound into the class's Lua table `which`
// ("getters", "setters", "sgetters", "ssetters", "spec") under `name` ("indexget", "indexset", "len" for
// "spec"), from the accessor function's form.
void RecordAccessor(ClassInfo& cls, std::string_view which, std::string_view name, const FormRecord& form);

}  // namespace detail
}  // namespace lua
