#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cmath>

#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

std::vector<std::string>* g_trace = nullptr;

// Records every hook as "<tag>.<hook>".
class Recorder : public Component {
public:
    std::string tag = "r";
    void Say(const std::string& what) {
        if (g_trace) g_trace->push_back(tag + "." + what);
    }

protected:
    void OnCreate() override { Say("create"); }
    void OnEnabled() override { Say("enable"); }
    void OnFirstFrame() override { Say("first"); }
    void OnFrame() override { Say("frame"); }
    void OnLateFrame() override { Say("late"); }
    void OnFixedStep() override { Say("fixed"); }
    void OnDisabled() override { Say("disable"); }
    void OnDestroyed() override { Say("destroy"); }
    void OnPause(bool p) override { Say(p ? "pause" : "resume"); }
    void OnFocus(bool f) override { Say(f ? "focus" : "blur"); }
    void OnQuit() override { Say("quit"); }
};

class Lifecycle : public ::testing::Test {
public:
    void SetUp() override {
        g_trace = &trace;
        player.GetTime().fixedDeltaTime = 1000;  // no fixed steps unless a test asks for them
    }
    void TearDown() override { g_trace = nullptr; }

    Recorder* Add(GameObject* go, std::string tag) {
        auto* r = go->AddComponent<Recorder>();
        r->tag = std::move(tag);
        return r;
    }
    std::vector<std::string> Take() { return std::exchange(trace, {}); }

    std::vector<std::string> trace;
    Player player;
    static constexpr double kDt = 1.0 / 64;
};

using Trace = std::vector<std::string>;

TEST_F(Lifecycle, HooksRunInTheDocumentedFrameOrder) {
    player.Boot();
    GameObject* go = GameObject::Create("A");
    auto* a = go->AddComponent<Recorder>();
    a->tag = "a";
    // Creation and enable run inside AddComponent (the tag is set afterwards, so they carry the default tag).
    EXPECT_EQ(Take(), (Trace{"r.create", "r.enable"}));

    player.GetTime().fixedDeltaTime = kDt;  // one fixed step per frame
    player.Step(kDt);
    EXPECT_EQ(Take(),
              (Trace{"a.first", "a.frame", "a.late"}));  // not fixed yet: it starts after the fixed phase
    player.Step(kDt);
    EXPECT_EQ(Take(), (Trace{"a.fixed", "a.frame", "a.late"}));

    Destroy(go);
    EXPECT_TRUE(Take().empty());  // still live until the end of the frame
    player.Step(kDt);
    EXPECT_EQ(Take(), (Trace{"a.fixed", "a.frame", "a.late", "a.disable", "a.destroy"}));
    player.Step(kDt);
    EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, ComponentsStartAtTheFrameAfterTheyAreAdded) {
    player.Boot();
    GameObject* go = GameObject::Create("A");
    Add(go, "a");
    player.Step(kDt);
    Take();

    // Added during a frame hook: created at once, started at the next frame, in creation order.
    struct Spawner : Component {
        Lifecycle* t;
        bool done = false;
        void OnFrame() override {
            if (done) return;
            done = true;
            t->Add(&Owner(), "b");
            t->Add(&Owner(), "c");
        }
    };
    go->AddComponent<Spawner>()->t = this;
    player.Step(kDt);
    EXPECT_EQ(Take(), (Trace{"a.frame", "r.create", "r.enable", "r.create", "r.enable", "a.late"}));
    player.Step(kDt);
    EXPECT_EQ(Take(),
              (Trace{"b.first", "c.first", "a.frame", "b.frame", "c.frame", "a.late", "b.late", "c.late"}));
}

TEST_F(Lifecycle, ActivationDrivesCreationEnableAndFrameHooks) {
    player.Boot();
    GameObject* parent = GameObject::Create("P", nullptr, false);
    GameObject* child = GameObject::Create("C", parent);
    Add(parent, "p");
    Add(child, "c");
    EXPECT_TRUE(Take().empty());  // inactive: nothing runs yet
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());

    parent->SetActive(true);  // pre-order: parent first
    EXPECT_EQ(Take(), (Trace{"p.create", "p.enable", "c.create", "c.enable"}));
    player.Step(kDt);
    Take();

    child->SetActive(false);
    EXPECT_EQ(Take(), (Trace{"c.disable"}));
    player.Step(kDt);
    EXPECT_EQ(Take(), (Trace{"p.frame", "p.late"}));

    // A disabled component keeps its object's activation but loses its frame hooks.
    parent->GetComponent<Recorder>()->Enabled(false);
    EXPECT_EQ(Take(), (Trace{"p.disable"}));
    player.Step(kDt);
    EXPECT_TRUE(Take().empty());
    child->SetActive(true);
    parent->GetComponent<Recorder>()->Enabled(true);
    EXPECT_EQ(Take(), (Trace{"c.enable", "p.enable"}));
    player.Step(kDt);
    EXPECT_EQ(Take(), (Trace{"p.frame", "c.frame", "p.late", "c.late"}));
}

TEST_F(Lifecycle, DestroyHookRunsOnlyWhereCreationRan) {
    player.Boot();
    GameObject* go = GameObject::Create("X", nullptr, false);
    Add(go, "x");
    DestroyImmediate(go);
    EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, DestroyingATreeRunsDisableThenDestroyInPreOrder) {
    player.Boot();
    GameObject* root = GameObject::Create("R");
    GameObject* a = GameObject::Create("A", root);
    GameObject::Create("B", root);
    Add(root, "r");
    Add(a, "a");
    Add(root->Find("B"), "b");
    Take();
    DestroyImmediate(root);
    EXPECT_EQ(Take(), (Trace{"r.disable", "a.disable", "b.disable", "r.destroy", "a.destroy", "b.destroy"}));
}

TEST_F(Lifecycle, PauseFocusAndQuitReachComponents) {
    player.Boot();
    GameObject* a = GameObject::Create("A");
    Add(a, "a");
    GameObject* b = GameObject::Create("B");
    Add(b, "b");
    GameObject* off = GameObject::Create("Off");
    Add(off, "off");
    off->SetActive(false);
    player.Step(kDt);
    Take();

    player.Pause(true);
    player.Focus(false);
    EXPECT_TRUE(Take().empty());  // raised at the start of the next step
    player.Step(kDt);
    EXPECT_EQ(Take(),
              (Trace{"a.blur", "b.blur", "a.pause", "b.pause", "a.frame", "b.frame", "a.late", "b.late"}));

    player.Quit();
    EXPECT_FALSE(player.Step(kDt));
    // Quit reaches every created component, in reverse creation order, then everything is destroyed.
    EXPECT_EQ(Take(), (Trace{"off.quit", "b.quit", "a.quit", "a.disable", "a.destroy", "b.disable",
                             "b.destroy", "off.destroy"}));
    EXPECT_FALSE(player.Running());
    EXPECT_FALSE(player.Step(kDt));
}

TEST_F(Lifecycle, RefComparesAsNullOnceDestroyed) {
    player.Boot();
    GameObject* go = GameObject::Create("A");
    Recorder* r = Add(go, "a");
    Ref<GameObject> gref(go);
    Ref<Recorder> cref(r);
    Ref<Component> base(cref);
    EXPECT_TRUE(gref);
    EXPECT_EQ(base, cref);

    Destroy(go);
    EXPECT_TRUE(gref && cref);  // pending until the end of the frame
    EXPECT_TRUE(go->DestroyRequested());
    player.Step(kDt);
    EXPECT_FALSE(gref);
    EXPECT_EQ(cref, nullptr);
    EXPECT_EQ(base.get(), nullptr);
    Ref<GameObject> copy = gref;
    EXPECT_FALSE(copy);
}

TEST_F(Lifecycle, DestroyBeforeBootIsImmediateAndComponentsCanBeRemovedAlone) {
    GameObject* go = GameObject::Create("A");
    Ref<Recorder> r(Add(go, "a"));
    Destroy(r.get());  // not running: at once
    EXPECT_FALSE(r);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(Take(), (Trace{"r.create", "r.enable", "a.disable", "a.destroy"}));
    Destroy(&go->GetTransform());  // refused: a transform goes with its object
    EXPECT_EQ(&go->GetComponent<Transform>()->Owner(), go);
}

TEST_F(Lifecycle, ExceptionsInHooksAreLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void OnFrame() override { throw std::runtime_error("boom"); }
    };
    log::Capture cap;
    player.Boot();
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Thrower>();
    Add(go, "a");
    player.Step(kDt);
    player.Step(kDt);
    EXPECT_EQ(cap.Count(log::Type::Exception), 2u);
    EXPECT_TRUE(cap.Contains("Thrower.OnFrame: boom"));
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "a.frame"), 2);
}

TEST_F(Lifecycle, DestroyInsideHooksIsSafe) {
    // A component that destroys its own object in its frame hook, and one whose destroy hook destroys its
    // parent.
    struct SelfDestroyer : Component {
        void OnFrame() override { DestroyImmediate(&Owner()); }
    };
    struct ParentKiller : Recorder {
        void OnDestroyed() override {
            Recorder::OnDestroyed();
            if (Owner().Parent()) DestroyImmediate(Owner().Parent());
        }
    };
    player.Boot();
    GameObject* a = GameObject::Create("A");
    a->AddComponent<SelfDestroyer>();
    Add(a, "a");
    GameObject* p = GameObject::Create("P");
    Add(p, "p");
    GameObject* c = GameObject::Create("C", p);
    c->AddComponent<ParentKiller>()->tag = "c";
    Ref<GameObject> pref(p);
    player.Step(kDt);
    Take();
    DestroyImmediate(c);
    EXPECT_FALSE(pref);
    EXPECT_EQ(Take(), (Trace{"c.disable", "c.destroy", "p.disable", "p.destroy"}));
    EXPECT_EQ(scene::Find("A", true), nullptr);
    player.Step(kDt);
}

TEST_F(Lifecycle, AddedHooksThatAreNotOverriddenLeaveTheFrameLists) {
    struct Plain : Component {};
    player.Boot();
    GameObject* go = GameObject::Create("A");
    for (int i = 0; i < 5; ++i)
        go->AddComponent<Plain>();
    Add(go, "a");
    player.Step(kDt);
    player.Step(kDt);
    EXPECT_EQ(player.FrameHookCount(), 1u);
}

TEST_F(Lifecycle, StepRefusesBadFrameTimes) {
    for (double dt : {0.0, -1.0, std::nan(""), double(INFINITY)})
        EXPECT_THROW(player.Step(dt), ArgumentError) << dt;
}

TEST_F(Lifecycle, TimeAdvancesScaledAndUnscaled) {
    player.Boot();
    player.TimeScale(0.5f);
    player.RunFrames(64, kDt);
    const Time& t = player.GetTime();
    EXPECT_EQ(t.frameCount, 64u);
    EXPECT_DOUBLE_EQ(t.unscaledTime, 1.0);
    EXPECT_DOUBLE_EQ(t.time, 0.5);
    EXPECT_FLOAT_EQ(t.deltaTime, 0.5f / 64);
    player.TimeScale(-3);
    EXPECT_EQ(t.timeScale, 0);
    player.Step(kDt);
    EXPECT_DOUBLE_EQ(t.time, 0.5);
    // A long frame is clamped for scaled time only.
    player.TimeScale(1);
    player.Step(2.0);
    EXPECT_FLOAT_EQ(t.deltaTime, t.maximumDeltaTime);
    EXPECT_FLOAT_EQ(t.unscaledDeltaTime, 2.0f);
}

TEST_F(Lifecycle, InitialisersRunAroundTheFirstScene) {
    Trace order;
    player.Scenes().Register("First", [&](Scene& s) {
        order.push_back(std::string("build:") + (player.Running() ? "running" : "booting"));
    });
    player.Scenes().sceneLoaded.Add([&](const Scene& s, LoadMode) { order.push_back("loaded:" + s.Name()); });
    player.BeforeFirstScene([&] { order.push_back("before"); });
    player.AfterFirstScene([&] { order.push_back("after"); });
    player.Boot();
    EXPECT_EQ(order, (Trace{"before", "build:booting", "loaded:First", "after"}));
    EXPECT_TRUE(player.Running());
}

}  // namespace
