/*
 * Passes scene loads from the scripts to the current player's scene list, after turning the
 * script's mode number into the engine's enum.
 */
#include "framework/SceneLoadAgent.h"

#include "engine/Errors.h"
#include "engine/Player.h"

namespace VAvivozozo {
namespace {

// Any other number throws before the scene list's load call is made, so a bad mode leaves the
// loaded scenes untouched.
engine::LoadMode Mode(int mode) {
    if (mode == 0) return engine::LoadMode::Single;
    if (mode == 1) return engine::LoadMode::Additive;
    throw engine::ArgumentError("scene load mode must be 0 (single) or 1 (additive), not " +
                                std::to_string(mode));
}

}  // namespace

std::shared_ptr<engine::AsyncOperation> SceneLoadAgent::LoadSceneAsync(std::string_view sceneName,
                                                                       int loadSceneMode) {
    return engine::Player::Get().Scenes().LoadAsync(sceneName, Mode(loadSceneMode));
}

void SceneLoadAgent::LoadScene(std::string_view sceneName, int loadSceneMode) {
    engine::Player::Get().Scenes().Load(sceneName, Mode(loadSceneMode));
}

}  // namespace VAvivozozo
