#pragma once
// SceneDestroyNotify: tells the Lua scripts that a scene's object went. When the component is destroyed and
// the Lua host has a state, the Lua function "OnSceneDestroy" is called with `sceneName` (set in the scene or
// template that carries the component). Without the function the call is skipped with the binding layer's
// missing-function error line.
#include <string>

#include "engine/Component.h"

class SceneDestroyNotify : public engine::Component {
public:
    std::string sceneName;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnDestroyed() override;
};
