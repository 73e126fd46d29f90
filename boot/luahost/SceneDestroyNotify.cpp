/*
 * Passes a component's destruction on to Lua, looking the handler up afresh each time.
 */
#include "boot/luahost/SceneDestroyNotify.h"

#include "boot/luahost/LuaClient.h"
#include "engine/Fields.h"
#include "engine/GameObject.h"

void SceneDestroyNotify::Reflect(engine::FieldVisitor& v) {
    v.Field("sceneName", sceneName);
}

void SceneDestroyNotify::OnDestroyed() {
    lua::State* state = LuaClient::GetMainState();
    if (!state) return;
    lua::Function notify = state->GetFunction("OnSceneDestroy");
    if (!notify) return;
    notify.Call(sceneName);
    // The reference was fetched for this single call, so it ends here.
    notify.Release();
}
