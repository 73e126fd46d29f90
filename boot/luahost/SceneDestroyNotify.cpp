#include "boot/luahost/SceneDestroyNotify.h"

#include "boot/luahost/LuaClient.h"
#include "engine/Fields.h"
#include "engine/GameObject.h"

namespace {
const bool kRegistered = (engine::RegisterComponent<SceneDestroyNotify>(), true);
}

void SceneDestroyNotify::Reflect(engine::FieldVisitor& v) {
    (void)kRegistered;
    v.Field("sceneName", sceneName);
}

void SceneDestroyNotify::OnDestroyed() {
    lua::State* state = LuaClient::GetMainState();
    if (!state) return;
    lua::Function notify = state->GetFunction("OnSceneDestroy");
    if (!notify) return;
    notify.Call(sceneName);
    notify.Release();
}
