/*
 * Hosts the program's Lua state from start to shutdown. Init builds the reader, the state, the
 * libraries and the bindings, then runs the scripts, with virtual steps that a subclass can
 * replace. After that, engine events reach Lua through function handles fetched once during the
 * start. Destroy undoes this in an order that matters: events stop first, handles are released
 * while the state still exists, and the reader goes last because the state was built on it.
 */
#include "boot/luahost/LuaClient.h"

#include <initializer_list>

#include "boot/luahost/LuaConst.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "lua/Binders.h"
#include "lua/Looper.h"
#include "lua/Modules.h"
#include "lua/WaitFunctions.h"

namespace {

lua_CFunction EntryPoint(std::string_view name) {
    for (const lua::Module& m : lua::Modules())
        if (name == m.name) return m.open;
    // Throwing here, before anything is pushed, makes a module left out of the build stop the
    // start with its name in the message.
    throw engine::NotFound("the C module \"" + std::string(name) + "\" is not linked into the host");
}

// Calls a module's entry point with its name, as `require` would, leaving its value on the stack.
void CallEntryPoint(lua::State& state, std::string_view name) {
    lua_State* L = state.L();
    lua_pushcfunction(L, EntryPoint(name));
    lua_pushlstring(L, name.data(), name.size());
    // One argument and one result: the name and the function are consumed, and exactly one value
    // is left, nil when the module returns nothing.
    state.ProtectedCall(L, 1, 1);
}

// Calls a function with no arguments; a Lua error is a lua::LuaError carrying the message and the traceback.
void CallOrThrow(lua::State& state, const lua::Function& fn) {
    lua_State* L = state.L();
    // Taken before the function is pushed, so both exits below bring the stack back to the height
    // the caller had.
    int top = lua_gettop(L);
    fn.PushTo(L);
    try {
        state.ProtectedCall(L, 0, 0);
    } catch (...) {
        lua_settop(L, top);
        throw;
    }
    lua_settop(L, top);
}

}  // namespace

LuaClient::LuaClient() = default;

// After Destroy the token is 0 and luaState is null, so this does work only for a host that goes
// away without Destroy. It does not call OnApplicationQuit.
LuaClient::~LuaClient() {
    Unsubscribe();
    if (luaState) luaState->Dispose();
    luaState.reset();
    m_loader.reset();
}

bool LuaClient::Init() {
    // Any status but NotStarted is refused, so a failed or destroyed host cannot be started again.
    if (m_status != StartState::NotStarted)
        throw engine::InvalidOperation("the Lua host has already been started");
    m_status = StartState::Starting;
    try {
        InitLoader();
        lua::ScriptReader* reader = lua::ScriptReader::Current();
        if (!reader) throw engine::InvalidOperation("the Lua host has no script reader");
        luaState = std::make_unique<lua::State>(*reader);
        OpenLibs();
        luaState->ClearStack();
        Bind();
        LoadLuaFiles();
        // Comes last, so scene loads during the start, including those Main causes, are not
        // forwarded through this subscription.
        Subscribe();
    } catch (const lua::LuaError& e) {
        Fail(e.Message(), e.Traceback());
        return false;
    } catch (const std::exception& e) {
        Fail(e.what(), {});
        return false;
    }
    m_status = StartState::Started;
    return true;
}

void LuaClient::Fail(const std::string& message, const std::string& traceback) {
    m_status = StartState::Failed;
    m_startError = message;
    engine::log::Exception("Lua host start failed: " + message, traceback);
}

lua::State* LuaClient::GetMainState() {
    LuaClient* host = Instance();
    return host ? host->luaState.get() : nullptr;
}

lua::Looper* LuaClient::GetLooper() const {
    return loop.get();
}

// ---------------------------------------------------------------------------------------------- the steps

void LuaClient::InitLoader() {
    // Init asks for the current reader right after this step, so an override must leave one in
    // place.
    if (!lua::ScriptReader::Current()) m_loader = std::make_unique<lua::ScriptReader>();
}

void LuaClient::OpenLibs() {
    lua_State* L = luaState->L();
    for (const char* name : {"pb", "struct", "lpeg"}) {
        CallEntryPoint(*luaState, name);
        // Kept as loaded, so that a later `require` gives the same module instead of opening it again.
        if (!lua_isnil(L, -1)) {
            lua_getglobal(L, "package");
            lua_getfield(L, -1, "loaded");
            // The stack is now module, package, loaded, so -3 is the module. Its copy is consumed
            // by the setfield, the pop of 2 removes the two tables, and the last pop removes the
            // module.
            lua_pushvalue(L, -3);
            lua_setfield(L, -2, name);
            lua_pop(L, 2);
        }
        lua_pop(L, 1);
    }
    if (LuaConst::openLuaSocket) OpenLuaSocket();
    // LuaConst::openLuaDebugger is off: the remote debugger is not built into the host.
    if (LuaConst::openCJson) OpenCJson();
}

void LuaClient::OpenLuaSocket() {
    LuaConst::openLuaSocket = true;
    lua_State* L = luaState->L();
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    for (const char* name : {"socket.core", "mime.core"}) {
        // Only the entry point is stored, not called: the socket code is opened by the first
        // require of its name.
        lua_pushcfunction(L, EntryPoint(name));
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 2);
}

void LuaClient::OpenCJson() {
    lua_State* L = luaState->L();
    // This registry table is the one scripts see as package.loaded.
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    int top = lua_gettop(L);
    try {
        CallEntryPoint(*luaState, "cjson");
        lua_setfield(L, -2, "cjson");
        CallEntryPoint(*luaState, "cjson.safe");
        lua_setfield(L, -2, "cjson.safe");
    } catch (...) {
        // top counts the table pushed above, so top - 1 is the height on entry: with an empty
        // stack before, top is 1 and the stack is cut back to 0.
        lua_settop(L, top - 1);
        throw;
    }
    lua_pop(L, 1);
}

void LuaClient::Bind() {
    lua::RunBinders(*luaState);
    // The binding layer turns Lua functions into host callbacks itself; it has no delegate factory to set up.
    lua::RegisterWaitFunctions(*luaState, *this);
}

// An override must end in OnLoadFinished, as LuaManager's does after adding its bundles; without
// it the state is not started and Main does not run.
void LuaClient::LoadLuaFiles() {
    OnLoadFinished();
}

void LuaClient::OnLoadFinished() {
    luaState->Start();
    StartLooper();
    StartMain();
}

void LuaClient::StartLooper() {
    lua::Looper* looper = Owner().AddComponent<lua::Looper>();
    looper->Attach(*luaState);
    loop = looper;
}

void LuaClient::StartMain() {
    luaState->DoFile("Main.lua");
    // Fetched after Main.lua has run but before Main is called, so the script must define these
    // handlers at file level; ones defined inside Main are missed. A missing one leaves an empty
    // handle, which the event methods test.
    levelLoaded = luaState->GetFunction("OnLevelWasLoaded", false);
    appFocus = luaState->GetFunction("OnApplicationFocus", false);
    appPause = luaState->GetFunction("OnApplicationPause", false);
    CallMain();
}

void LuaClient::CallMain() {
    lua::Function main = luaState->GetFunction("Main");
    if (!main) throw engine::NotFound("the Lua function Main does not exist");
    CallOrThrow(*luaState, main);
    main.Release();
}

// ------------------------------------------------------------------------------------------------ events

void LuaClient::Subscribe() {
    // The callback holds a Ref instead of a plain pointer, so a scene load after the component is
    // gone finds no host and does nothing.
    engine::Ref<LuaClient> self(this);
    m_sceneLoadedToken =
        engine::scene::Manager().sceneLoaded.Add([self](const engine::Scene& scene, engine::LoadMode) {
            if (LuaClient* host = self.get()) host->OnSceneLoaded(scene);
        });
}

void LuaClient::Unsubscribe() {
    // A token of 0 means not subscribed, which lets Destroy and the destructor both call this.
    if (!m_sceneLoadedToken) return;
    if (engine::Player* player = engine::Player::Current())
        player->Scenes().sceneLoaded.Remove(m_sceneLoadedToken);
    m_sceneLoadedToken = 0;
}

void LuaClient::OnSceneLoaded(const engine::Scene& scene) {
    OnLevelLoaded(scene.BuildIndex());
}

void LuaClient::OnLevelLoaded(int level) {
    if (levelLoaded) levelLoaded.Call(level);
    // Runs on every level load while there is a state, even when the script has no handler.
    if (luaState) luaState->CollectDeadDelegates();
}

void LuaClient::OnFocus(bool focused) {
    if (appFocus) appFocus.Call(focused);
}

void LuaClient::OnPause(bool paused) {
    if (appPause) appPause.Call(paused);
}

// ------------------------------------------------------------------------------------------------ the end

void LuaClient::AttachProfiler() {
    if (profiler || !luaState) return;
    try {
        lua::Table module = luaState->Require(kProfilerModule);
        if (lua::Function start = module.GetFunction("start")) start.Call(module);
        // Set last, so an exception from the lines above leaves the profiler unattached and a
        // later call can try again. A module without "start" still counts as attached.
        profiler = module;
    } catch (const engine::Error& e) {
        engine::log::Error(std::string("the Lua profiler is not attached: ") + e.what());
    }
}

void LuaClient::DetachProfiler() {
    if (!profiler) return;
    if (lua::Function stop = profiler.GetFunction("stop")) stop.Call(profiler);
    profiler.Release();
}

void LuaClient::Destroy() {
    // Covers both a repeated call and a host that was not started, whose status then stays
    // NotStarted.
    if (!luaState) return;
    Unsubscribe();
    if (lua::Function quit = luaState->GetFunction("OnApplicationQuit", false)) {
        quit.Call();
        quit.Release();
    }
    DetachProfiler();
    // From here GetMainState gives null, so nothing can fetch the state through it while it is
    // taken down. The quit handler and the profiler's stop ran before this, with the state still
    // in place.
    std::unique_ptr<lua::State> state = std::move(luaState);
    levelLoaded.Release();
    appFocus.Release();
    appPause.Release();
    if (lua::Looper* looper = loop.get()) {
        // The looper lets go of the state before it is disposed, so no later beat can reach a dead
        // state.
        looper->Detach();
        engine::Destroy(looper);
    }
    loop = nullptr;
    state->Dispose();
    state.reset();
    m_loader.reset();
    // Failed is kept, so the reason for a broken start can still be read after shutdown.
    if (m_status != StartState::Failed) m_status = StartState::Destroyed;
}

void LuaClient::OnDestroyed() {
    Destroy();
    MonoSingleton::OnDestroyed();
}

void LuaClient::OnQuit() {
    Destroy();
    MonoSingleton::OnQuit();
}
