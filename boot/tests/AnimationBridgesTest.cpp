// The animation-event bridges: the Lua script boot/tests/lua/AnimationBridgesTest.lua drives them on animated
// objects through their Lua face, with helpers under "Test" that make the objects, step frames and read the
// animators and the engine log; the C++ cases cover what Lua cannot reach (the Lua state going away under
// the components, the start-up registration, the split of an event text).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "boot/BootInstall.h"
#include "boot/lua/AnimationBridgesLua.h"
#include "boot/luahost/LoadingAniController.h"
#include "boot/luahost/LuaRoleAnimationEvent.h"
#include "boot/luahost/LuaUIAnimationHelper.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Template.h"
#include "engine/text/Json.h"
#include "lua/Binders.h"
#include "lua/Lua.h"
#include "testkit/lua/LuaCases.h"

namespace animbridgetest {

using engine::AnimationClip;
using engine::AnimationEvent;
using engine::Animator;
using engine::AnimatorController;
using engine::GameObject;
using VAvivozozo::LuaRoleAnimationEvent;
using VAvivozozo::LuaUIAnimationHelper;

constexpr double kDt = 1.0 / 64;

// The animated objects of the tests, each on a controller of its own name:
//   "panel"    a UI element: states "show" (0.5 s), "hide" (0.25 s), "pulse" (0.25 s, looping), "flash"
//              (length 0), "slide" (0.5 s, with an authored "EventNotify" "slide@late" at 0.8 s, past its
//              end) and "tab@home" (0.25 s); the default state "rest" has no clip, so nothing plays at first
//   "loading"  one 2 s clip with "OnTipShow" at 0.25 s, "OnStartBoomStar" at 0.5 s, "OnAnimStop" at 1 s and
//              "OnFinish" at 3 s (past its end)
//   "role"     one 1 s clip with "PlaySound" "sfx_swing" at 0.25 s and "sfx_land" at 1.5 s (past its end)
//   "spell"    one clip of length 0 with "PlaySound" "a" and then "b"
class AnimationBridges : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterComponent<Animator>();
        player.Boot();
        BuildControllers();

        testkit::AddLuaTestFolders(reader, std::string(GH_SOURCE_DIR) + "/boot/tests/lua");
        VAvivozozo::BindAnimationBridges(state);
        BindTestHelpers();
    }

    AnimationClip* Clip(const std::string& name, float length, bool loop,
                        std::vector<AnimationEvent> events = {}) {
        clips.push_back(std::make_unique<AnimationClip>(name));
        AnimationClip* c = clips.back().get();
        c->length = length;
        c->loop = loop;
        c->events = std::move(events);
        return c;
    }
    // A controller of one layer with a state per clip (named as the clip), the default state first.
    void Controller(const std::string& name, std::vector<AnimationClip*> list,
                    const std::string& defaultState) {
        auto c = std::make_unique<AnimatorController>(name);
        AnimatorController::Layer layer;
        layer.defaultState = defaultState;
        if (!defaultState.empty() && !std::any_of(list.begin(), list.end(), [&](AnimationClip* clip) {
                return clip->Name() == defaultState;
            }))
            layer.states.push_back({defaultState, "", 1});
        for (AnimationClip* clip : list) {
            c->clips.push_back(clip);
            layer.states.push_back({clip->Name(), clip->Name(), 1});
        }
        c->layers = {layer};
        controllers[name] = std::move(c);
    }
    void BuildControllers() {
        Controller(
            "panel",
            {Clip("show", 0.5f, false), Clip("hide", 0.25f, false), Clip("pulse", 0.25f, true),
             Clip("flash", 0, false), Clip("slide", 0.5f, false, {{0.8f, "EventNotify", "slide@late"}}),
             Clip("tab@home", 0.25f, false)},
            "rest");
        Controller("loading",
                   {Clip("loading", 2, false,
                         {{0.25f, "OnTipShow", ""},
                          {0.5f, "OnStartBoomStar", ""},
                          {1, "OnAnimStop", ""},
                          {3, "OnFinish", ""}})},
                   "loading");
        Controller(
            "role",
            {Clip("attack", 1, false, {{0.25f, "PlaySound", "sfx_swing"}, {1.5f, "PlaySound", "sfx_land"}})},
            "attack");
        Controller("spell", {Clip("cast", 0, false, {{0, "PlaySound", "a"}, {0, "PlaySound", "b"}})}, "cast");
    }

    AnimatorController& ControllerNamed(std::string_view name) {
        auto it = controllers.find(std::string(name));
        if (it == controllers.end())
            throw engine::ArgumentError("no test controller '" + std::string(name) + "'");
        return *it->second;
    }
    static Animator& AnimatorOf(GameObject& go) {
        Animator* a = go.GetComponent<Animator>();
        if (!a) throw engine::ArgumentError("'" + go.Name() + "' has no animator");
        return *a;
    }
    static std::string Seconds(float t) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(t));
        return text;
    }
    static std::vector<std::string> Events(const AnimationClip* clip) {
        std::vector<std::string> out;
        if (!clip) return out;
        for (const AnimationEvent& e : clip->events)
            out.push_back(e.functionName + "(" + e.stringParameter + ")@" + Seconds(e.time));
        return out;
    }

    void BindTestHelpers() {
        lua::GlobalFunction(state, "Test.Step", [this](int frames) { player.RunFrames(frames, kDt); });
        // An object with an animator on the named controller; inactive when `active` is false, so that
        // components added next are configured before their creation step (as a template does).
        lua::GlobalFunction(
            state, "Test.Animated",
            [this](std::string name, std::string controller, bool active) {
                GameObject* go = GameObject::Create(std::move(name), nullptr, active);
                go->AddComponent<Animator>()->Controller(&ControllerNamed(controller));
                return go;
            },
            lua::Defaults{true});
        // An object made from the JSON form of a template; {"asset": "<name>"} names a test controller.
        lua::GlobalFunction(state, "Test.Template", [this](std::string_view json) {
            auto lookup = [this](std::string_view name, engine::FieldVisitor::IsA isA,
                                 const std::type_info&) {
                auto it = controllers.find(std::string(name));
                engine::Object* found = it == controllers.end() ? nullptr : it->second.get();
                return found && isA(found) ? found : nullptr;
            };
            auto tpl = engine::Template::FromJson(engine::json::Parse(json), lookup);
            return tpl->Instantiate();
        });
        lua::GlobalFunction(state, "Test.AnimatorEnabled",
                            [](GameObject& go) { return AnimatorOf(go).Enabled(); });
        lua::GlobalFunction(state, "Test.AnimatorSpeed",
                            [](GameObject& go) { return AnimatorOf(go).Speed(); });
        // The name of the state layer 0 plays ("" for none).
        lua::GlobalFunction(state, "Test.StateName", [](GameObject& go) {
            Animator& a = AnimatorOf(go);
            engine::AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
            if (AnimatorController* c = a.Controller())
                for (const auto& s : c->layers.at(0).states)
                    if (info.IsName(s.name)) return s.name;
            return std::string();
        });
        lua::GlobalFunction(state, "Test.NormalizedTime", [](GameObject& go) {
            return AnimatorOf(go).GetCurrentAnimatorStateInfo(0).normalizedTime;
        });
        // The events of a clip of the object's animator as "Function(text)@time", and of the same clip of the
        // test controller it was made with.
        lua::GlobalFunction(state, "Test.ClipEvents", [](GameObject& go, const std::string& clip) {
            AnimatorController* c = AnimatorOf(go).Controller();
            return Events(c ? c->FindClip(clip) : nullptr);
        });
        lua::GlobalFunction(state, "Test.BaseClipEvents",
                            [this](std::string_view controller, const std::string& clip) {
                                return Events(ControllerNamed(controller).FindClip(clip));
                            });
        // Whether the object's animator plays the test controller's own clip rather than a clone of it.
        lua::GlobalFunction(state, "Test.SharesClip",
                            [this](GameObject& go, std::string_view controller, const std::string& clip) {
                                AnimatorController* c = AnimatorOf(go).Controller();
                                return c && c->FindClip(clip) == ControllerNamed(controller).FindClip(clip);
                            });
        // The number of engine log lines of that type ("Error", "Warning", ...; "" for any) holding the
        // fragment.
        lua::GlobalFunction(state, "Test.Logged", [this](std::string_view type, std::string_view fragment) {
            int n = 0;
            for (const auto& line : log.Lines())
                if ((type.empty() || type == engine::log::TypeName(line.type)) &&
                    line.message.find(fragment) != std::string::npos)
                    ++n;
            return n;
        });
        lua::GlobalFunction(state, "Test.LogCount", [this] { return static_cast<int>(log.Lines().size()); });
        // Every case starts with no object and an empty log.
        lua::GlobalFunction(state, "Test.BeforeCase", [this] {
            ClearScenes();
            log.Clear();
        });
    }
    static void ClearScenes() {
        for (engine::Scene* s : engine::scene::Manager().SearchOrder())
            for (GameObject* root : s->Roots())
                engine::DestroyImmediate(root);
    }

    engine::log::Capture log;
    engine::Player player;
    std::vector<std::unique_ptr<AnimationClip>> clips;
    std::map<std::string, std::unique_ptr<AnimatorController>> controllers;
    lua::ScriptReader reader;
    lua::State state{reader};
};

TEST_F(AnimationBridges, ScriptCasesPass) {
    testkit::ExpectLuaCasesPass(state, "AnimationBridgesTest");
}

// The program's Lua state is disposed at quit while the scene objects still live: the components' Lua
// references go inert, their calls are skipped with one line per reference, and nothing crashes, also when
// the objects go afterwards.
TEST_F(AnimationBridges, ReferencesOutlivingTheStateAreSkippedWithALogLine) {
    state.DoString(R"(
        Heard = {}
        local panel = Test.Animated("Panel", "panel")
        local helper = panel:AddComponent("VAvivozozo.LuaUIAnimationHelper")
        helper.onEventNotify = function(clip, kind) Heard[#Heard + 1] = clip .. "/" .. kind end
        helper:Play("show")
        local loading = Test.Animated("Loading", "loading"):AddComponent("LoadingAniController")
        local function heard(name) return function() Heard[#Heard + 1] = name end end
        loading:AddListener(heard("tip"), heard("boom"), heard("stop"), heard("finish"))
        local role = Test.Animated("Hero", "role"):AddComponent("VAvivozozo.LuaRoleAnimationEvent")
        role:SetLuaTable({PlayAnimationSound = function(self, p) Heard[#Heard + 1] = p end})
    )",
                   "setup");
    player.RunFrames(1, kDt);
    state.DoString("assert(table.concat(Heard, ' ') == 'show/start', table.concat(Heard, ' '))", "check");
    state.Dispose();
    log.Clear();

    player.RunFrames(64, kDt);  // show ends, the sound and the first three loading events arrive
    const char* kSkipped = "the Lua state has been disposed";
    int skipped = 0;
    for (const std::string& m : log.Messages())
        if (m.find(kSkipped) != std::string::npos) ++skipped;
    // One line per reference: the helper's callback, the role's table, and the three loading functions
    // called so far.
    EXPECT_EQ(skipped, 5) << ::testing::PrintToString(log.Messages());
    EXPECT_EQ(log.Count(engine::log::Type::Exception), 0u);

    GameObject* loading = engine::scene::Find("Loading");
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(AnimatorOf(*loading).Speed(), 0) << "OnAnimStop stops the animation without Lua";
    ClearScenes();
    EXPECT_EQ(log.Count(engine::log::Type::Exception), 0u);
}

// What the host's start-up installs: the component types for templates and the binding entry that the Lua
// host runs on its new state.
TEST(AnimationBridgesInstall, InstallBootRegistersTheTypesAndTheBindingEntry) {
    engine::Player player;
    InstallBoot(player);
    for (const char* type :
         {"VAvivozozo.LuaUIAnimationHelper", "LoadingAniController", "VAvivozozo.LuaRoleAnimationEvent"})
        EXPECT_NE(engine::FindComponentFactory(type), nullptr) << type;
    std::vector<std::string> names = lua::BinderNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "animation bridges"), names.end());

    lua::ScriptReader reader;
    lua::State state(reader);
    lua::RunBinders(state);
    state.DoString(R"(
        assert(tostring(VAvivozozo.LuaUIAnimationHelper) == "VAvivozozo.LuaUIAnimationHelper")
        assert(tostring(LoadingAniController) == "LoadingAniController")
        assert(tostring(VAvivozozo.LuaRoleAnimationEvent) == "VAvivozozo.LuaRoleAnimationEvent")
    )",
                   "bound");
    VAvivozozo::BindAnimationBridges(state);  // again: nothing happens
}

struct SplitCase {
    const char* text;
    const char* clip;
    const char* kind;
};

TEST(AnimationEventText, SplitsAtTheFirstAtAndCutsTheKindAtTheNext) {
    const SplitCase cases[] = {
        {"show@start", "show", "start"},
        {"show@end", "show", "end"},
        {"show", "show", ""},
        {"@end", "", "end"},
        {"show@", "show", ""},
        {"tab@home@end", "tab", "home"},
        {"a@@end", "a", ""},
        {"", "", ""},
        {"show@end@", "show", "end"},
    };
    for (const SplitCase& c : cases) {
        LuaUIAnimationHelper::EventText t = LuaUIAnimationHelper::SplitEventText(c.text);
        EXPECT_EQ(t.clipName, c.clip) << c.text;
        EXPECT_EQ(t.kind, c.kind) << c.text;
    }
}

}  // namespace animbridgetest
