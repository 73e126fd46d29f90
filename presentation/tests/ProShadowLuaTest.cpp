// The projected shadow from Lua, exercised by the script ProShadowLua.lua.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "engine/gfx/Renderer.h"
#include "lua/Lua.h"
#include "lua/ScriptReader.h"
#include "presentation/components/ProShadow.h"
#include "presentation/lua/ComponentsLua.h"
#include "presentation/tests/LuaSteps.h"

namespace {

// Hands a ProShadow and two renderers to a Lua script as globals, runs the script's steps and
// checks from C++ what they left on the component. The first step must end with the second
// renderer as sole caster and a changed blur spread; the second runs after the shadow is gone.
TEST(ProShadowLua, TheScriptsSetCastersAndParameters) {
    engine::ResetDevice();
    engine::Player player;
    player.Boot();
    auto* shadow = engine::GameObject::Create("Shadow")->AddComponent<ProShadow>();
    std::vector<engine::Renderer*> casters;
    for (const char* name : {"A", "B"})
        casters.push_back(engine::GameObject::Create(name)->AddComponent<engine::MeshRenderer>());

    // Declared before the state that is built on it, so it is destroyed after the state.
    lua::ScriptReader reader;
    reader.AddSearchPath(std::string(GH_SOURCE_DIR) + "/presentation/tests/?.lua");
    lua::State state(reader);
    BindComponents(state);
    state.SetGlobal("Shadow", shadow);
    state.SetGlobal("Casters", casters);
    state.DoFile("ProShadowLua");
    auto run = [&](const char* step) { luasteps::RunStep(state, step); };
    run("Step1_CastersAndParameters");
    ASSERT_EQ(shadow->proRenderers.size(), 1u);
    EXPECT_EQ(shadow->proRenderers[0].get(), casters[1]);
    EXPECT_FLOAT_EQ(shadow->blurSpread, 0.5f);
    engine::Destroy(&shadow->Owner());
    // A frame passes between Destroy and the script's nil check.
    player.Step(1.0 / 64);
    run("Step2_TheDestroyedShadowIsNil");
    engine::ResetDevice();
}

}  // namespace
