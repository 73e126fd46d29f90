#pragma once
// LuaClient: the Lua host component, owner of the program's one Lua state (VAvivozozo::LuaManager is the
// variant used). Init starts it once; from then on it forwards the application's events to Lua, and its main
// state is the door through which every other part of the host calls Lua:
//
//   if (lua::State* L = LuaClient::GetMainState())
//       if (lua::Function f = L->GetFunction("SceneMgr.ChangeScene")) { f.Call("Match"); f.Release(); }
//
// Init, each step only after the one before succeeded:
//   1. InitLoader: the script reader (LuaClient keeps the current one, making a plain one when there is none;
//      LuaManager makes a LuaResLoader);
//   2. a new state: the standard libraries and the binding layer's own;
//   3. OpenLibs: "pb", "struct", "lpeg" opened in this order, the socket cores "socket.core" and "mime.core"
//      preloaded, "cjson" and "cjson.safe" opened into package.loaded;
//   4. the stack emptied;
//   5. Bind: every binding entry of lua/Binders.h, then the wait helpers with this component as their runner;
//   6. LoadLuaFiles (LuaManager first reads the Lua bundles), which runs
//   7. OnLoadFinished: the binding layer's bootstrap, the looper added to this object, then
//   8. StartMain: "Main.lua" run, "OnLevelWasLoaded", "OnApplicationFocus" and "OnApplicationPause" fetched
//      once, then CallMain: `Main` called with no arguments;
//   9. scene loads forwarded from then on.
// An error anywhere on this road stops the start: the error is written to the engine log as an exception line
// "Lua host start failed: <message>" (with the Lua traceback when there is one), Init returns false, Status()
// is Failed and StartError() holds the message, so the program can give up with a failure status. What the
// road had built stays as it was (a state that ran part of "Main.lua" stays the main state).
//
// Events after the start: every scene load to "OnLevelWasLoaded" (build index), focus and pause to
// "OnApplicationFocus" and "OnApplicationPause" (flag), each only when the script defined it; the looper
// raises "UpdateBeat", "LateUpdateBeat" and "FixedUpdateBeat". Destroy (at quit and when the component is
// destroyed; the second finds no state) calls "OnApplicationQuit" when defined, stops the looper, disposes
// the state (logging "LuaState destroy") and the script reader it made.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "framework/MonoSingleton.h"
#include "lua/Lua.h"

namespace engine {
class Scene;
enum class LoadMode;
}  // namespace engine
namespace lua {
class Looper;
}

class LuaClient : public VAvivozozo::MonoSingleton<LuaClient> {
public:
    enum class StartState { NotStarted, Starting, Started, Failed, Destroyed };

    LuaClient();
    ~LuaClient() override;

    // Starts the host (the steps above). Once per run: a second call is an engine::InvalidOperation. False
    // when the start failed.
    bool Init();

    // The state of the host singleton: none when there is no host (the singleton look-up then reports
    // "MonoSingleton not found."), before Init and after Destroy.
    static lua::State* GetMainState();
    lua::Looper* GetLooper() const;

    // The Lua profiler: the module "profiler" required and its "start" called with the module table; Detach
    // calls its "stop" the same way and lets it go. Nothing in the host attaches it.
    void AttachProfiler();
    void DetachProfiler();

    StartState Status() const { return m_status; }
    // The message of the error that stopped the start; empty unless Status() is Failed.
    const std::string& StartError() const { return m_startError; }

    // Flags of the component that nothing reads.
    bool openLuaSocket = false;
    bool beZbStart = false;

    static constexpr const char* kProfilerModule = "profiler";

protected:
    void OnDestroyed() override;
    void OnQuit() override;
    void OnFocus(bool focused) override;
    void OnPause(bool paused) override;

    virtual void InitLoader();
    virtual void LoadLuaFiles();
    virtual void OpenLibs();
    virtual void CallMain();
    virtual void StartMain();
    virtual void Bind();
    virtual void OnLoadFinished();
    virtual void Destroy();

    void OpenLuaSocket();
    void OpenCJson();
    void StartLooper();
    void OnLevelLoaded(int level);

    // The reader InitLoader made (none when it kept an existing one); disposed after the state.
    std::unique_ptr<lua::ScriptReader> m_loader;
    std::unique_ptr<lua::State> luaState;
    engine::Ref<lua::Looper> loop;
    lua::Function levelLoaded;
    lua::Function appFocus;
    lua::Function appPause;
    lua::Table profiler;

private:
    void OnSceneLoaded(const engine::Scene& scene);
    void Subscribe();
    void Unsubscribe();
    void Fail(const std::string& message, const std::string& traceback);

    uint64_t m_sceneLoadedToken = 0;
    StartState m_status = StartState::NotStarted;
    std::string m_startError;
};
