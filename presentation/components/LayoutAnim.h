#pragma once
// LayoutAnim: hosts a Lua layout-animation controller on a child object. LayoutAnimPlay stops what runs,
// makes the child "FloorLayoutAnim" (local position 0, no rotation, scale 1) and asks the main Lua state's
// module "GObject.LayoutAnim.LayoutAnimController" for a controller: `new(child transform, configName)`.
// LayoutAnimStop calls the controller's `Destroy(controller)`, lets the table go and destroys the child (also
// when no controller came back, so a second play never leaves two children). Disabling stops. Scene controls
// or animation events call LayoutAnimPlay; the host and the scripts do not. Not Lua-facing.
//
// The main state is the one the presentation reaches Lua through (CommandExecutor::MainState). A missing
// state or module, or a Lua error in `new`, is an engine error line and keeps no controller. Main thread
// only.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "lua/Reference.h"

namespace engine {
class Transform;
}

class LayoutAnim : public engine::Component {
public:
    static constexpr const char* kChildName = "FloorLayoutAnim";
    static constexpr const char* kModule = "GObject.LayoutAnim.LayoutAnimController";

    std::string configName;

    void LayoutAnimPlay();
    void LayoutAnimStop();

    bool HasController() const { return !m_LuaLayoutController.Empty(); }
    engine::Transform* AnimParent() const { return m_AnimParent.get(); }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnDisabled() override;

private:
    lua::Table m_LuaLayoutController;
    engine::Ref<engine::Transform> m_AnimParent;
};
