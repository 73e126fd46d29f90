/*
 * Keeps Lua functions and tables alive for the host through registry references, and lets the host
 * call and read them. Handles share a RefData, whose Live checks the thread and that the state
 * still exists before a call or a read. A call goes through BeginPCall, the pushes, PCall, the
 * results and EndPCall; each open call has its own frame, so calls can nest. Failed calls go to
 * RepeatedErrors, which thins out the log. PushHostFunction serves the other direction and wraps a
 * host callable for Lua.
 */
#include "lua/Reference.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>

#include "engine/Player.h"
#include "lua/Lua.h"

namespace lua {

namespace {

const std::string kEmptyName;
constexpr const char* kHostFunctionMeta = "lua.HostFunction";

}  // namespace

namespace detail {

double ErrorClock() {
    if (engine::Player* player = engine::Player::Current()) return player->GetTime().realtimeSinceStartup;
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs of digits are folded, so messages that differ only in numbers are one kind: "item 12 at
// 3.5" becomes "item # at #.#". The first of a kind is logged in full, with its traceback, and
// repeats are counted. Once kDistinctKinds kinds are known, new ones are only counted too.
void RepeatedErrors::Failed(std::string_view what, std::string_view errorText) {
    const std::string_view message = errorText.substr(0, errorText.find("\nstack traceback:"));
    std::string kind;
    for (size_t i = 0; i < message.size(); ++i) {
        if (message[i] >= '0' && message[i] <= '9') {
            kind += '#';
            while (i + 1 < message.size() && message[i + 1] >= '0' && message[i + 1] <= '9')
                ++i;
        } else {
            kind += message[i];
        }
    }
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end() && kinds.size() < kDistinctKinds) {
        kinds.push_back(std::move(kind));
        Flush(what, true);  // what was counted of the earlier kinds is said first
        lastLine = ErrorClock();
        State::LogLuaError(errorText);
        return;
    }
    ++count;
    latest.assign(message);
    Flush(what);
}

// Unless forced, it waits until a second has passed since the last line and keeps the count until
// then. With 5 failures after 1.4 s it writes "failed again: 5 more times in 1.4 s".
void RepeatedErrors::Flush(std::string_view what, bool force) {
    if (count == 0) return;
    const double now = ErrorClock();
    if (now - lastLine < 1 && !force) return;
    char span[48];
    std::snprintf(span, sizeof span, " in %.1f s", now - lastLine);
    engine::log::Error(std::string(what) + " failed again: " + std::to_string(count) +
                       (count == 1 ? " more time" : " more times") + span + ", the latest: " + latest);
    count = 0;
    lastLine = now;
}

RefData::~RefData() {
    Unref();
}

void RefData::Unref() {
    if (ref == LUA_NOREF || ref == LUA_REFNIL) {
        ref = LUA_NOREF;
        return;
    }
    int r = ref;
    // Cleared before the release, so a second call does nothing; a registry slot freed twice could
    // already belong to another value.
    ref = LUA_NOREF;
    if (!core) return;
    if (!engine::log::OnMainThread()) {
        // The VM is main-thread only: the release waits for the next frame there.
        std::shared_ptr<Core> c = core;
        // The task holds copies because this RefData may be gone by then, and tests L again
        // because the state may have been closed in between.
        engine::PostToMainThread([c, r] {
            if (c->L) luaL_unref(c->state->CurrentThread(), LUA_REGISTRYINDEX, r);
        });
        return;
    }
    if (core->L) luaL_unref(core->state->CurrentThread(), LUA_REGISTRYINDEX, r);
}

lua_State* RefData::Live(std::string_view what) {
    if (!State::CheckThread(what)) return nullptr;
    if (ref == LUA_NOREF) return nullptr;
    if (!core || !core->L) {
        if (!warned) {
            warned = true;
            engine::log::Error(std::string(what) + " '" + name +
                               "' skipped: the Lua state has been disposed");
        }
        return nullptr;
    }
    return core->state->CurrentThread();
}

void PushHostFunction(lua_State* L, HostFunction fn) {
    void* mem = lua_newuserdata(L, sizeof(HostFunction));
    // The callable is built in memory owned by Lua, which frees it without running a destructor,
    // so __gc runs it. The metatable is filled once per state: luaL_newmetatable returns 0 when it
    // already exists.
    new (mem) HostFunction(std::move(fn));
    if (luaL_newmetatable(L, kHostFunctionMeta)) {
        lua_pushcfunction(L, [](lua_State* L) -> int {
            State* s = State::From(L);
            HostFunction* h = ToHostFunction(L, 1);
            int n;
            {
                lua_State* saved = s->SwapCurrent(L);
                try {
                    n = h->call(L, h);
                } catch (const ArgError& e) {
                    n = PushArgError(L, "host function", e);
                } catch (const std::exception& e) {
                    n = PushHostError(L, e.what());
                } catch (...) {
                    n = PushHostError(L, "unknown host exception");
                }
                s->SwapCurrent(saved);
            }
            // lua_error does not return, so it is raised only after the catch blocks have ended
            // and the previous current thread is back in place.
            if (n < 0) return lua_error(L);
            return n;
        });
        lua_setfield(L, -2, "__call");
        lua_pushcfunction(L, [](lua_State* L) -> int {
            if (HostFunction* h = ToHostFunction(L, 1)) h->~HostFunction();
            return 0;
        });
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
}

HostFunction* ToHostFunction(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;
    luaL_getmetatable(L, kHostFunctionMeta);
    bool ours = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return ours ? static_cast<HostFunction*>(lua_touserdata(L, idx)) : nullptr;
}

Function Delegate(lua_State* L, int idx) {
    return Function(State::From(L)->MakeRef(L, idx, "Lua callback", true));
}

}  // namespace detail

// ---- Reference

const std::string& Reference::Name() const {
    return m_d ? m_d->name : kEmptyName;
}

void Reference::Release() {
    if (m_d && State::CheckThread("Release")) m_d->Unref();
}

void Reference::PushTo(lua_State* L) const {
    if (!*this) {
        lua_pushnil(L);
        return;
    }
    // A registry number has meaning only in its own state; in another it would fetch an unrelated
    // value.
    if (State::From(L) != m_d->core->state)
        throw engine::ArgumentError("'" + m_d->name + "' is a reference into another Lua state");
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_d->ref);
}

// ---- Function

bool Function::BeginPCall() {
    if (!m_d) return false;
    lua_State* L = m_d->Live("call of Lua function");
    // The frame starts inert and is pushed even when the call cannot run, so EndPCall must follow
    // whatever BeginPCall returned, as Looper::Raise does.
    detail::RefData::Frame f{L, 0, 0, 0, true, false};
    if (L) {
        f.base = lua_gettop(L);
        f.inert = false;
        m_d->core->state->PushTraceback(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_d->ref);
    }
    m_d->frames.push_back(f);
    return !f.inert;
}

detail::RefData::Frame& Function::OpenFrame(const char* step) {
    if (!m_d || m_d->frames.empty())
        throw engine::InvalidOperation(std::string(step) + " of '" + Name() + "' without BeginPCall");
    return m_d->frames.back();
}

bool Function::PCall() {
    if (!m_d) return false;
    std::shared_ptr<detail::RefData> keep = m_d;  // the call may destroy whatever holds this reference
    OpenFrame("PCall");
    size_t at_index = keep->frames.size() - 1;
    detail::RefData::Frame f = keep->frames[at_index];
    if (f.inert) return false;
    lua_State* L = f.L;
    // With base 5 the traceback handler is at 6, the function at 7 and the arguments from 8, so a
    // top of 9 means 9 - 5 - 2 = 2 arguments. On success the results take their place from 7 on.
    int nargs = lua_gettop(L) - f.base - 2;
    int status = lua_pcall(L, nargs, LUA_MULTRET, f.base + 1);
    // Looked up again by index, because nested calls through the same reference push frames and
    // can move the storage.
    detail::RefData::Frame& after = keep->frames[at_index];
    if (status != 0) {
        keep->errors.Failed("Lua function '" + keep->name + "'", detail::PopErrorText(L));
        after.called = false;
        return false;
    }
    if (keep->errors.count) keep->errors.Flush("Lua function '" + keep->name + "'");
    after.called = true;
    after.next = f.base + 2;
    after.top = lua_gettop(L);
    return true;
}

int Function::ResultCount() {
    if (!m_d || m_d->frames.empty()) return 0;
    const detail::RefData::Frame& f = m_d->frames.back();
    return f.called ? f.top - f.base - 1 : 0;
}

lua_State* Function::NextResult() {
    detail::RefData::Frame& f = OpenFrame("Check");
    if (!f.called) throw engine::InvalidOperation("no result of '" + Name() + "': the call did not succeed");
    return f.L;
}

void Function::EndPCall() {
    if (!m_d || m_d->frames.empty()) return;
    detail::RefData::Frame f = m_d->frames.back();
    m_d->frames.pop_back();
    // Drops the handler and all results, read or not. A state closed during the call has no stack
    // left to restore.
    if (!f.inert && m_d->core && m_d->core->L) lua_settop(f.L, f.base);
}

// ---- Table

lua_State* Table::Begin(std::string_view what) const {
    return m_d ? m_d->Live(what) : nullptr;
}

// The lookup runs in a protected call, so a Lua error in it is logged and does not reach the
// caller. On success one value stays on the stack for the caller to pop; on nullptr the stack is
// as before.
lua_State* Table::PushField(std::string_view key) const {
    lua_State* L = Begin("read of Lua table");
    if (!L) return nullptr;
    int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_d->core->state->GetFieldRef());
    PushTo(L);
    lua_pushlstring(L, key.data(), key.size());
    if (lua_pcall(L, 2, 1, 0) != 0) {
        std::string text = detail::PopErrorText(L);
        lua_settop(L, top);
        engine::log::Error("reading '" + std::string(key) + "' of Lua table '" + Name() + "': " + text);
        return nullptr;
    }
    return L;
}

lua_State* Table::PushIndex(int index) const {
    lua_State* L = Begin("read of Lua table");
    if (!L) return nullptr;
    int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_d->core->state->GetFieldRef());
    PushTo(L);
    lua_pushinteger(L, index);
    if (lua_pcall(L, 2, 1, 0) != 0) {
        std::string text = detail::PopErrorText(L);
        lua_settop(L, top);
        engine::log::Error("reading [" + std::to_string(index) + "] of Lua table '" + Name() + "': " + text);
        return nullptr;
    }
    return L;
}

// Only a real function counts: a table with __call is treated as missing, and so is a failed read.
// Key "B" of a table named "A" gives a reference named "A.B".
Function Table::GetFunction(std::string_view key, bool logMissing) const {
    Function out;
    if (lua_State* L = PushField(key)) {
        if (lua_type(L, -1) == LUA_TFUNCTION)
            out = Function(m_d->core->state->MakeRef(L, -1, Name() + "." + std::string(key), false));
        lua_pop(L, 1);
    }
    if (!out && logMissing)
        engine::log::Error("Lua function '" + Name() + "." + std::string(key) + "' does not exist");
    return out;
}

Table Table::GetTable(std::string_view key) const {
    Table out;
    if (lua_State* L = PushField(key)) {
        if (lua_istable(L, -1))
            out = Table(m_d->core->state->MakeRef(L, -1, Name() + "." + std::string(key), false));
        lua_pop(L, 1);
    }
    return out;
}

size_t Table::Length() const {
    lua_State* L = Begin("length of Lua table");
    if (!L) return 0;
    PushTo(L);
    // This is the raw length: a __len metamethod is not called.
    size_t n = lua_objlen(L, -1);
    lua_pop(L, 1);
    return n;
}

// ---- conversions

Function Value<Function>::Get(lua_State* L, int idx) {
    // Nil or a missing argument gives an empty Function instead of an error, so the callback is
    // optional.
    if (lua_isnoneornil(L, idx)) return {};
    if (lua_type(L, idx) != LUA_TFUNCTION) detail::Expected(L, idx, "function");
    return Function(State::From(L)->MakeRef(L, idx, "Lua function", true));
}

Table Value<Table>::Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    if (lua_type(L, idx) != LUA_TTABLE) detail::Expected(L, idx, "table");
    return Table(State::From(L)->MakeRef(L, idx, "Lua table", false));
}

}  // namespace lua
