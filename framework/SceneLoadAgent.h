#pragma once
// VAvivozozo::SceneLoadAgent: scene loading for the scripts. The mode is the engine's load mode number: 0
// replaces the loaded scenes, 1 adds the scene. Lua-facing: LoadSceneAsync, LoadScene, a constructor.
#include <memory>
#include <string_view>

#include "engine/AsyncOperation.h"

namespace VAvivozozo {

class SceneLoadAgent {
public:
    SceneLoadAgent() = default;
    // The engine's handle of the load (IsDone, Progress). engine::ArgumentError for an unknown scene or mode.
    static std::shared_ptr<engine::AsyncOperation> LoadSceneAsync(std::string_view sceneName,
                                                                  int loadSceneMode);
    static void LoadScene(std::string_view sceneName, int loadSceneMode);
};

}  // namespace VAvivozozo
