// VAvivozozo.SceneLoadAgent in Lua: LoadSceneAsync gives the engine's asynchronous operation (isDone,
// progress). The class has a constructor for the scripts, so both loads are bound as instance functions
// (agent:LoadScene(name, mode)) and as static ones (SceneLoadAgent.LoadScene(name, mode)).
#include <string_view>

#include "framework/SceneLoadAgent.h"
#include "framework/lua/FrameworkLua.h"

namespace VAvivozozo {

void BindSceneLoadAgent(lua::State& state) {
    using S = SceneLoadAgent;
    lua::Class<S>(state, "VAvivozozo.SceneLoadAgent")
        .Constructor<>()
        .Static("LoadSceneAsync",
                [](std::string_view sceneName, int mode) { return S::LoadSceneAsync(sceneName, mode); })
        .Static("LoadScene", [](std::string_view sceneName, int mode) { S::LoadScene(sceneName, mode); })
        .Method("LoadSceneAsync",
                [](S&, std::string_view sceneName, int mode) { return S::LoadSceneAsync(sceneName, mode); })
        .Method("LoadScene", [](S&, std::string_view sceneName, int mode) { S::LoadScene(sceneName, mode); });
}

}  // namespace VAvivozozo
