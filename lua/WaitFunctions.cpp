/*
 * Drives Lua coroutines from engine routines, so that a script can yield a wait and be resumed
 * once it is over. RegisterWaitFunctions hands an embedded Lua script a table of three C functions
 * that share one WaitService. Adopt and Start go through Begin, which records a Driven and starts
 * a Drive routine on the runner. Drive then alternates between awaiting a Step and calling Resume,
 * which runs the coroutine and reads its yielded values into the next Step. When the routine ends,
 * Releaser removes the record.
 */
#include "lua/WaitFunctions.h"

#include <new>
#include <unordered_map>

#include "engine/AsyncOperation.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "lua/EmbeddedScripts.h"
#include "lua/Lua.h"

namespace lua {

namespace {

// ReadStep matches 1 to 4 against numbers passed from Lua, so these values must agree with the Lua
// side. The others are chosen only in C++: a 0 or a 5 coming from Lua falls to the default, a
// next-frame wait.
enum Kind {
    kResume = 0,
    kSeconds = 1,
    kFixed = 2,
    kEndOfFrame = 3,
    kYield = 4,
    kFrame,
    kOperation,
    kCoroutine
};

// What a coroutine waits for before its next resume.
struct Step {
    int kind = kFrame;
    float seconds = 0;
    std::shared_ptr<engine::AsyncOperation> op;
    const void* other = nullptr;  // a driven coroutine to outlive
};

// A coroutine run by the host.
struct Driven {
    int ref = LUA_NOREF;  // keeps the coroutine alive while it is driven
    const void* id = nullptr;
    engine::RoutineHandle handle;
    bool started = false;
    bool running = false;
    bool stopRequested = false;
};

struct WaitService {
    std::shared_ptr<detail::Core> core;
    engine::Ref<engine::Component> runner;
    // Keyed by the coroutine's address. The registry reference in Driven keeps that address from
    // being reused by a new coroutine while the entry exists.
    std::unordered_map<const void*, std::shared_ptr<Driven>> driven;

    bool IsDriven(const void* id) const { return driven.count(id) != 0; }
    std::optional<Step> Resume(Driven& d);
    Step ReadStep(lua_State* L, int first, int count);
};

// The per-state service lives in a userdata anchored in the registry; routines share it.
struct ServiceBox {
    std::shared_ptr<WaitService> service;
};

std::string TextAt(lua_State* L, int idx) {
    size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);
    return s ? std::string(s, n) : std::string("(error object is a ") + luaL_typename(L, idx) + " value)";
}

// Reads the kind at first and its argument just after it, out of count values. A yield of (1, 2.5)
// gives a 2.5 second wait; for adopt(co, 1, 2.5) Begin passes first 2 and count 2, with the same
// result.
Step WaitService::ReadStep(lua_State* L, int first, int count) {
    Step step;
    if (count < 1 || lua_type(L, first) != LUA_TNUMBER) return step;  // a plain yield: the next frame
    int kind = static_cast<int>(lua_tointeger(L, first));
    int arg = first + 1;
    switch (kind) {
        case kSeconds:
            step.kind = kSeconds;
            step.seconds = static_cast<float>(lua_tonumber(L, arg));
            break;
        case kFixed:
            step.kind = kFixed;
            break;
        case kEndOfFrame:
            step.kind = kEndOfFrame;
            break;
        case kYield:
            if (count >= 2 && lua_type(L, arg) == LUA_TTHREAD) {
                const void* other = lua_topointer(L, arg);
                // A coroutine that is not driven has no entry whose removal could end the wait, so
                // the step stays a next-frame wait.
                if (IsDriven(other)) {
                    step.kind = kCoroutine;
                    step.other = other;
                }
            } else if (count >= 2 && Value<engine::AsyncOperation*>::Is(L, arg) && !lua_isnil(L, arg)) {
                engine::AsyncOperation* op = Value<engine::AsyncOperation*>::Get(L, arg);
                if (op && !op->IsDone()) {
                    // Shared ownership keeps the operation alive for the whole wait. If it is
                    // already done, or has no shared owner, the step stays at one frame.
                    step.op = op->weak_from_this().lock();
                    if (step.op) step.kind = kOperation;
                }
            }
            break;
        default:
            break;
    }
    return step;
}

std::optional<Step> WaitService::Resume(Driven& d) {
    if (!core->L) return std::nullopt;
    State* s = core->state;
    lua_State* L = s->CurrentThread();
    lua_rawgeti(L, LUA_REGISTRYINDEX, d.ref);
    lua_State* co = lua_tothread(L, -1);
    lua_pop(L, 1);
    if (!co) return std::nullopt;
    int status = lua_status(co);
    // Status 0 covers both a fresh coroutine and a finished one, which may still hold return
    // values on its stack; started tells them apart.
    bool resumable = status == LUA_YIELD || (status == 0 && !d.started && lua_gettop(co) > 0);
    if (!resumable) return std::nullopt;  // ended, or being run by someone else
    // Clears leftover values so that, with zero arguments to lua_resume, the script's yield
    // returns nothing.
    if (status == LUA_YIELD) lua_settop(co, 0);
    d.started = true;
    d.running = true;
    lua_State* saved = s->SwapCurrent(co);
    int result = lua_resume(co, 0);
    // Reached after a Lua error too, since lua_resume reports it as a result.
    s->SwapCurrent(saved);
    d.running = false;
    if (result == LUA_YIELD) {
        Step step = ReadStep(co, 1, lua_gettop(co));
        lua_settop(co, 0);
        return step;
    }
    if (result != 0) {
        std::string message = TextAt(co, -1);
        // A failed coroutine's stack is not unwound, so the traceback taken from co still shows
        // where the error arose.
        luaL_traceback(L, co, message.c_str(), 0);
        State::LogLuaError(TextAt(L, -1));
        lua_pop(L, 1);
    }
    return std::nullopt;
}

// Lets go of the coroutine when its routine ends, however it ends (done, stopped, runner destroyed).
struct Releaser {
    std::shared_ptr<WaitService> service;
    std::shared_ptr<Driven> d;
    ~Releaser() {
        auto it = service->driven.find(d->id);
        // An entry that a different Driven holds for the same coroutine is left alone.
        if (it != service->driven.end() && it->second == d) service->driven.erase(it);
        if (service->core->L && d->ref != LUA_NOREF)
            luaL_unref(service->core->state->CurrentThread(), LUA_REGISTRYINDEX, d->ref);
        d->ref = LUA_NOREF;
    }
};

// The shared pointers are taken by value because the routine's frame outlives the call to Drive.
engine::Routine Drive(std::shared_ptr<WaitService> service, std::shared_ptr<Driven> d, Step step) {
    Releaser releaser{service, d};
    for (;;) {
        switch (step.kind) {
            case kResume:
                break;
            case kSeconds:
                co_await engine::Seconds{step.seconds};
                break;
            case kFixed:
                co_await engine::NextFixedStep{};
                break;
            case kEndOfFrame:
                co_await engine::EndOfFrame{};
                break;
            case kOperation:
                co_await step.op;
                break;
            case kCoroutine: {
                const void* other = step.other;
                WaitService* raw = service.get();
                // Becomes true when the other coroutine's Releaser erases its entry. The frame's
                // service keeps raw valid, and other is only looked up as a key, never
                // dereferenced.
                co_await engine::Until{[raw, other] { return !raw->IsDriven(other); }};
                break;
            }
            default:
                co_await engine::NextFrame{};
                break;
        }
        step.op.reset();
        if (d->stopRequested || !service->core->L) co_return;
        std::optional<Step> next = service->Resume(*d);
        // A coroutine that asked for its own stop while running ends here, and the step it yielded
        // afterwards is dropped.
        if (!next || d->stopRequested) co_return;
        step = std::move(*next);
    }
}

std::shared_ptr<WaitService> SharedServiceOf(lua_State* L) {
    auto* box = static_cast<ServiceBox*>(lua_touserdata(L, lua_upvalueindex(2)));
    return box->service;
}

// Starts driving the coroutine at 1 with a first step; a failure is pushed as a message and gives -1.
int Begin(lua_State* L, bool resumeNow) {
    try {
        std::shared_ptr<WaitService> service = SharedServiceOf(L);
        if (lua_type(L, 1) != LUA_TTHREAD) throw engine::ArgumentError("a coroutine is needed");
        engine::Component* runner = service->runner.get();
        if (!runner) throw engine::InvalidOperation("the coroutine runner has been destroyed");
        if (!runner->Owner().ActiveInHierarchy())
            throw engine::InvalidOperation("the coroutine runner is inactive");
        auto d = std::make_shared<Driven>();
        d->id = lua_topointer(L, 1);
        // A second routine for the same coroutine would resume it twice over, so a repeated call
        // does nothing.
        if (service->IsDriven(d->id)) return 0;
        Step step;
        if (resumeNow) {
            step.kind = kResume;
        } else {
            step = service->ReadStep(L, 2, lua_gettop(L) - 1);
            // Marks the coroutine as past its first run, so Resume takes status 0 as not
            // resumable.
            d->started = true;
        }
        lua_pushvalue(L, 1);
        d->ref = luaL_ref(L, LUA_REGISTRYINDEX);
        // Recorded before the routine starts, so that Releaser finds the entry however soon the
        // routine ends.
        service->driven[d->id] = d;
        engine::RoutineHandle handle = runner->StartRoutine(Drive(service, d, std::move(step)));
        d->handle = handle;
        return 0;
    } catch (const std::exception& e) {
        luaL_where(L, 1);
        lua_pushstring(L, e.what());
        lua_concat(L, 2);
        return -1;
    }
}

// The error is raised here and not in Begin because lua_error may jump past C++ destructors; by
// now Begin's locals and the caught exception are gone.
int Adopt(lua_State* L) {
    int n = Begin(L, false);
    if (n < 0) return lua_error(L);
    return n;
}

int Start(lua_State* L) {
    int n = Begin(L, true);
    if (n < 0) return lua_error(L);
    return n;
}

int StopBody(lua_State* L) {
    try {
        std::shared_ptr<WaitService> service = SharedServiceOf(L);
        auto it = service->driven.find(lua_topointer(L, 1));
        if (it == service->driven.end()) return 0;
        // This copy keeps the Driven alive when stopping the routine erases the map entry.
        std::shared_ptr<Driven> d = it->second;
        d->stopRequested = true;
        // While the coroutine runs, Drive is still on the call stack, so only the flag is set and
        // Drive ends itself after Resume returns.
        if (!d->running)
            if (engine::Component* runner = service->runner.get()) runner->StopRoutine(d->handle);
        return 0;
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
        return -1;
    }
}

int Stop(lua_State* L) {
    int n = StopBody(L);
    if (n < 0) return lua_error(L);
    return n;
}

// Only destroys the object, as Lua frees the memory itself. Drive frames still holding the service
// keep it alive.
int ServiceGc(lua_State* L) {
    static_cast<ServiceBox*>(lua_touserdata(L, 1))->~ServiceBox();
    return 0;
}

}  // namespace

void RegisterWaitFunctions(State& state, engine::Component& runner) {
    if (!State::CheckThread("RegisterWaitFunctions"))
        throw engine::InvalidOperation("wait helpers are registered on the main thread");
    if (state.Disposed()) throw engine::InvalidOperation("the Lua state has been disposed");
    auto service = std::make_shared<WaitService>();
    service->core = state.GetCore();
    service->runner = &runner;

    lua_State* L = state.CurrentThread();
    int top = lua_gettop(L);
    std::optional<std::string_view> script = detail::EmbeddedScript("Wait.lua");
    if (!script || luaL_loadbuffer(L, script->data(), script->size(), "=[wait helpers]") != 0) {
        lua_settop(L, top);
        throw engine::Error("the binding layer's wait helpers do not load");
    }
    // The service box: anchored by the C functions' upvalues, released with the VM.
    void* mem = lua_newuserdata(L, sizeof(ServiceBox));
    // The box must be constructed before the metatable is set, or a collection could run ServiceGc
    // on raw memory.
    new (mem) ServiceBox{service};
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &ServiceGc);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    int box = lua_gettop(L);

    lua_createtable(L, 0, 3);
    const std::pair<const char*, lua_CFunction> fns[] = {
        {"adopt", &Adopt}, {"start", &Start}, {"stop", &Stop}};
    for (const auto& [name, fn] : fns) {
        lua_pushlightuserdata(L, service.get());
        lua_pushvalue(L, box);
        lua_pushcclosure(L, fn, 2);
        lua_setfield(L, -2, name);
    }
    // From an empty stack the order is chunk, box, table; removing the box leaves the chunk and
    // its one argument. The closures' upvalues keep the box alive.
    lua_remove(L, box);
    try {
        state.ProtectedCall(L, 1, 0);
    } catch (...) {
        lua_settop(L, top);
        throw;
    }
    lua_settop(L, top);
}

}  // namespace lua
