#include "presentation/components/LayoutAnim.h"

#include <optional>

#include "engine/Errors.h"
#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "lua/Lua.h"
#include "presentation/CommandExecutor.h"

void LayoutAnim::LayoutAnimPlay() {
    LayoutAnimStop();
    engine::GameObject* child = engine::GameObject::Create(kChildName, &Owner());
    engine::Transform& t = child->GetTransform();
    t.LocalPosition({0, 0, 0});
    t.LocalRotation(engine::Quat::Identity());
    t.LocalScale({1, 1, 1});
    m_AnimParent = &t;

    lua::State* state = CommandExecutor::MainState();
    if (!state || state->Disposed()) {
        engine::log::Error("LayoutAnim: there is no Lua state to run the layout animation in");
        return;
    }
    lua::Table module;
    try {
        module = state->Require(kModule);
    } catch (const std::exception& e) {
        engine::log::Error(std::string("LayoutAnim: ") + e.what());
        return;
    }
    lua::Function create = module.Empty() ? lua::Function() : module.GetFunction("new");
    if (create.Empty()) {
        engine::log::Error(std::string("LayoutAnim: the module ") + kModule + " has no function 'new'");
        return;
    }
    std::optional<lua::Table> controller = create.Invoke<lua::Table>(&t, configName);
    if (controller && !controller->Empty()) m_LuaLayoutController = *controller;
}

void LayoutAnim::LayoutAnimStop() {
    if (!m_LuaLayoutController.Empty()) {
        lua::Table controller = m_LuaLayoutController;
        m_LuaLayoutController = lua::Table();
        if (lua::Function destroy = controller.GetFunction("Destroy")) destroy.Call(controller);
        controller.Release();
    }
    if (m_AnimParent) engine::Destroy(&m_AnimParent->Owner());
    m_AnimParent = nullptr;
}

void LayoutAnim::OnDisabled() {
    LayoutAnimStop();
}

void LayoutAnim::Reflect(engine::FieldVisitor& v) {
    v.Field("configName", configName);
}
