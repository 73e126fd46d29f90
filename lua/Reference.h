#pragma once
// References from the host to Lua functions and tables.
//
//   lua::Function f = state.GetFunction("PayManager.SDKBuyResult");   // empty + one log line when missing
//   if (f) {
//       f.BeginPCall();        // begin
//       f.Push(true);          // push the arguments in order
//       if (f.PCall()) {       // call: false on a Lua error, which is logged with its traceback
//           bool ok = f.Check<bool>();   // typed checks of the results, in order
//       }
//       f.EndPCall();          // end: the stack is as it was before BeginPCall
//   }
//   f.Call("Match");                              // the same in one call, no results
//   std::optional<bool> r = f.Invoke<bool>();     // one result (none when the call or the check failed)
//
// A reference is a shared handle: copies refer to the same Lua value, which stays alive while any copy does
// (Release lets go of it for every copy). After the state is disposed every reference is inert: calls do
// nothing, return failure and write one log line per reference. Main thread only; a call from another thread
// is refused with an error line.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"
#include "lua/Value.h"

namespace lua {

namespace detail {

// Errors of one Lua function that the host calls again and again (a per-frame handler that raises every
// time). An error is the same as an earlier one when its message (without the traceback), with every number
// left out, is: the first of each kind is logged in full with its traceback (up to kDistinctKinds kinds), the
// same again is counted and reported as one line a second at most, with the count and the latest message. The
// clock is the player's real time since start (the manual clock in tests), or the process's steady clock
// without a player.
struct RepeatedErrors {
    static constexpr size_t kDistinctKinds = 8;
    std::vector<std::string> kinds;  // of the errors logged in full
    uint64_t count = 0;              // errors counted since the last line
    double lastLine = 0;             // when the last line was written
    std::string latest;              // the latest counted error's message

    // `what` names the function in the lines ("Lua function 'Main'"). The error text may carry a traceback.
    void Failed(std::string_view what, std::string_view errorText);
    // Writes the count line when errors are counted and a second has passed since the last line (or at once,
    // with `force`).
    void Flush(std::string_view what, bool force = false);
};
double ErrorClock();

// The Lua side of a reference. Released when the last handle goes (or at Release).
struct RefData {
    std::shared_ptr<Core> core;
    int ref = LUA_NOREF;
    const void* identity = nullptr;  // the referenced value's address, stable while referenced
    std::string name;                // for log lines: the dotted name it was fetched by, or "function"
    bool warned = false;
    RepeatedErrors errors;  // of calls through this reference
    struct Frame {
        lua_State* L;
        int base;     // stack top before BeginPCall
        int next;     // next result to check
        int top;      // last result
        bool inert;   // no call can happen (disposed state, no function, wrong thread)
        bool called;  // PCall succeeded
    };
    std::vector<Frame> frames;  // open calls, innermost last (calls may nest through re-entrant host calls)
    RefData() = default;
    RefData(const RefData&) = delete;
    RefData& operator=(const RefData&) = delete;
    ~RefData();
    void Unref();
    // The thread to use when the state is alive; null (after one log line) when the reference is inert.
    lua_State* Live(std::string_view what);
};

}  // namespace detail

class Reference {
public:
    Reference() = default;
    explicit Reference(std::shared_ptr<detail::RefData> d) : m_d(std::move(d)) {}

    // Holds a value and its state is alive.
    explicit operator bool() const { return m_d && m_d->ref != LUA_NOREF && m_d->core && m_d->core->L; }
    bool Empty() const { return !m_d || m_d->ref == LUA_NOREF; }
    const std::string& Name() const;
    // Lets go of the Lua value for every copy of this reference.
    void Release();
    // Pushes the referenced value (nil when empty or inert) onto L.
    void PushTo(lua_State* L) const;
    // Same Lua value.
    bool operator==(const Reference& o) const {
        return m_d == o.m_d || (m_d && o.m_d && m_d->identity && m_d->identity == o.m_d->identity);
    }
    const std::shared_ptr<detail::RefData>& Data() const { return m_d; }

protected:
    std::shared_ptr<detail::RefData> m_d;
};

class Function : public Reference {
public:
    using Reference::Reference;

    // ---- begin, push, call, end
    // Pushes the message handler and the function. False when no call can happen (empty, disposed state,
    // wrong thread); Push and PCall then do nothing, and EndPCall must still be called.
    bool BeginPCall();
    template <class T>
    void Push(const T& value) {
        if (!m_d) return;  // an empty reference: BeginPCall already said no call happens
        detail::RefData::Frame& f = OpenFrame("Push");
        if (!f.inert) lua::Push(f.L, value);
    }
    // Calls with the pushed arguments; keeps every result for the checks. False on a Lua error (logged as an
    // engine error line with the Lua traceback; a function that keeps failing is then counted, one line a
    // second at most: detail::RepeatedErrors) or when the call is inert.
    bool PCall();
    // Results of the last PCall.
    int ResultCount();
    // The next result as T; throws engine::FormatError when it is not of that kind (and InvalidOperation when
    // the call did not succeed). Check<std::optional<T>> takes nil as none.
    template <class T>
    T Check() {
        lua_State* L = NextResult();
        int idx = m_d->frames.back().next++;
        try {
            return Value<T>::Get(L, idx);
        } catch (const ArgError& e) {
            throw engine::FormatError("result #" + std::to_string(idx - m_d->frames.back().base - 1) +
                                      " of '" + Name() + "': " + e.what());
        }
    }
    // Drops the results and the pushed values.
    void EndPCall();

    // ---- one call
    template <class... A>
    bool Call(const A&... args) {
        if (!BeginPCall()) {
            EndPCall();
            return false;
        }
        bool ok = PushAll(args...) && PCall();
        EndPCall();
        return ok;
    }
    // One result as R; none when the call failed or the result is not of that kind (both logged).
    template <class R, class... A>
    std::optional<R> Invoke(const A&... args) {
        std::optional<R> out;
        if (BeginPCall() && PushAll(args...) && PCall()) {
            try {
                out = Check<R>();
            } catch (const engine::Error& e) {
                engine::log::Error(e.what());
            }
        }
        EndPCall();
        return out;
    }

private:
    template <class... A>
    bool PushAll(const A&... args) {
        try {
            (Push(args), ...);
            return true;
        } catch (const engine::Error& e) {
            engine::log::Error("call of Lua function '" + Name() + "' not made: " + e.what());
            return false;
        }
    }
    detail::RefData::Frame& OpenFrame(const char* step);
    lua_State* NextResult();
};

class Table : public Reference {
public:
    using Reference::Reference;

    // A field as T; none when the table is inert, the field is nil or not of that kind (a value of the kind
    // that does not convert, such as a number out of range, is an engine::FormatError). Metamethods run
    // (protected: an error in one is logged and gives none).
    template <class T>
    std::optional<T> Get(std::string_view key) const {
        return Take<T>(PushField(key), key);
    }
    template <class T>
    std::optional<T> Get(int index) const {
        return Take<T>(PushIndex(index), std::to_string(index));
    }
    // Sets a field (raw: no metamethod runs).
    template <class T>
    void Set(std::string_view key, const T& value) {
        lua_State* L = Begin("Set");
        if (!L) return;
        int top = lua_gettop(L);
        PushTo(L);
        lua_pushlstring(L, key.data(), key.size());
        try {
            lua::Push(L, value);
        } catch (...) {
            lua_settop(L, top);
            throw;
        }
        lua_rawset(L, -3);
        lua_settop(L, top);
    }
    // A function field; empty (with one log line unless logMissing is false) when missing.
    Function GetFunction(std::string_view key, bool logMissing = true) const;
    Table GetTable(std::string_view key) const;
    // The raw length (#t).
    size_t Length() const;

private:
    template <class T>
    std::optional<T> Take(lua_State* L, std::string_view key) const {
        if (!L) return std::nullopt;
        std::optional<T> out;
        try {
            if (!lua_isnil(L, -1) && Value<T>::Is(L, -1)) out = Value<T>::Get(L, -1);
        } catch (const ArgError& e) {
            lua_pop(L, 1);
            throw engine::FormatError("field '" + std::string(key) + "' of '" + Name() + "': " + e.what());
        }
        lua_pop(L, 1);
        return out;
    }
    lua_State* Begin(std::string_view what) const;
    lua_State* PushField(std::string_view key) const;
    lua_State* PushIndex(int index) const;
};

template <>
struct Value<Function> {
    static constexpr bool kNilable = true;
    static void Push(lua_State* L, const Function& f) { f.PushTo(L); }
    static bool Is(lua_State* L, int idx) {
        return lua_isnoneornil(L, idx) || lua_type(L, idx) == LUA_TFUNCTION;
    }
    static Function Get(lua_State* L, int idx);
};

template <>
struct Value<Table> {
    static constexpr bool kNilable = true;
    static void Push(lua_State* L, const Table& t) { t.PushTo(L); }
    static bool Is(lua_State* L, int idx) {
        return lua_isnoneornil(L, idx) || lua_type(L, idx) == LUA_TTABLE;
    }
    static Table Get(lua_State* L, int idx);
};

namespace detail {

// A host function pushed to Lua: a callable object holding the std::function.
struct HostFunction {
    int (*call)(lua_State* L, HostFunction* self);  // arguments from index 2
    size_t type;                                    // TypeId of the std::function type
    std::shared_ptr<void> fn;
};
void PushHostFunction(lua_State* L, HostFunction fn);
HostFunction* ToHostFunction(lua_State* L, int idx);
// Delegates: the shared reference of a Lua function (one per function while the host holds it).
Function Delegate(lua_State* L, int idx);

template <class R, class... A>
struct Results;

}  // namespace detail

// A Lua function stored by the host as a std::function: calling it calls the Lua function (errors logged, a
// default R returned); nil is an empty std::function. A host function handed to Lua and back is the original.
template <class R, class... A>
struct Value<std::function<R(A...)>> {
    using Fn = std::function<R(A...)>;
    static constexpr bool kNilable = true;
    static void Push(lua_State* L, const Fn& fn) {
        if (!fn) {
            lua_pushnil(L);
            return;
        }
        detail::HostFunction h;
        h.call = &CallHost;
        h.type = detail::TypeId<Fn>();
        h.fn = std::make_shared<Fn>(fn);
        detail::PushHostFunction(L, std::move(h));
    }
    static bool Is(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx) || lua_type(L, idx) == LUA_TFUNCTION) return true;
        detail::HostFunction* h = detail::ToHostFunction(L, idx);
        return h && h->type == detail::TypeId<Fn>();
    }
    static Fn Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return {};
        if (lua_type(L, idx) == LUA_TFUNCTION) {
            Function f = detail::Delegate(L, idx);
            return [f](A... args) mutable -> R {
                if constexpr (std::is_void_v<R>) {
                    f.Call(args...);
                } else {
                    std::optional<R> r = f.template Invoke<R>(args...);
                    return r ? std::move(*r) : R{};
                }
            };
        }
        detail::HostFunction* h = detail::ToHostFunction(L, idx);
        if (h && h->type == detail::TypeId<Fn>()) return *static_cast<Fn*>(h->fn.get());
        detail::Expected(L, idx, "function");
    }

private:
    static int CallHost(lua_State* L, detail::HostFunction* self);
};

template <class T>
void State::SetGlobal(std::string_view dotted, const T& value) {
    if (!CheckThread("SetGlobal") || Disposed()) return;
    lua_State* L = m_current;
    int top = lua_gettop(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    for (;;) {
        size_t dot = dotted.find('.', start);
        std::string_view part =
            dotted.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        lua_pushlstring(L, part.data(), part.size());
        if (dot == std::string_view::npos) {
            try {
                lua::Push(L, value);
            } catch (...) {
                lua_settop(L, top);
                throw;
            }
            lua_rawset(L, -3);
            break;
        }
        lua_pushvalue(L, -1);
        lua_rawget(L, -3);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -2);
            lua_pushvalue(L, -2);
            lua_rawset(L, -5);
        }
        lua_remove(L, -2);
        lua_remove(L, -2);
        start = dot + 1;
    }
    lua_settop(L, top);
}

}  // namespace lua
