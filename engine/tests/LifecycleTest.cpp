#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <thread>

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

// Components kept in the frame lists: whatever order they are enabled, activated, added and destroyed in,
// each frame calls every active and enabled component once, in creation order, in both per-frame phases.
TEST_F(Lifecycle, FrameHooksStayInCreationOrderThroughAnyChanges) {
    struct Tick : Component {
        int index = 0;
        std::vector<int>* frames = nullptr;
        std::vector<int>* lates = nullptr;
        void OnFrame() override { frames->push_back(index); }
        void OnLateFrame() override { lates->push_back(index); }
    };
    std::vector<int> frames, lates;
    std::vector<Ref<Tick>> all;  // by creation index
    std::vector<GameObject*> objects;
    player.Boot();
    auto add = [&](GameObject* go) {
        auto* t = go->AddComponent<Tick>();
        t->index = static_cast<int>(all.size());
        t->frames = &frames;
        t->lates = &lates;
        all.emplace_back(t);
    };
    for (int o = 0; o < 12; ++o) {
        objects.push_back(GameObject::Create("O" + std::to_string(o)));
        for (int c = 0; c < 5; ++c)
            add(objects.back());
    }
    std::mt19937 rng(17);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    for (int round = 0; round < 300; ++round) {
        for (int op = 0, ops = 1 + static_cast<int>(pick(30)); op < ops; ++op) {
            switch (pick(10)) {
                case 0:
                    add(objects[pick(objects.size())]);
                    break;
                case 1:
                case 2: {
                    GameObject* go = objects[pick(objects.size())];
                    go->SetActive(!go->ActiveSelf());
                    break;
                }
                case 3:
                    if (Tick* t = all[pick(all.size())].get(); t && pick(4) == 0) DestroyImmediate(t);
                    break;
                default:
                    if (Tick* t = all[pick(all.size())].get()) t->Enabled(!t->Enabled());
            }
        }
        std::vector<int> expected;
        for (const Ref<Tick>& t : all)
            if (t && t->IsActiveAndEnabled()) expected.push_back(t->index);
        frames.clear();
        lates.clear();
        player.Step(kDt);
        ASSERT_EQ(frames, expected) << "round " << round;
        ASSERT_EQ(lates, expected) << "round " << round;
        ASSERT_EQ(player.FrameHookCount(), expected.size());
    }
}

// Changes made by a hook while a frame list is walked: components taken out and put back (in reverse order)
// are not called again in that phase and run in creation order from the next frame; one put back and then
// destroyed in the same hook never runs again.
TEST_F(Lifecycle, ComponentsReenabledDuringAFrameRunInCreationOrderFromTheNext) {
    struct Toggler : Component {
        std::vector<Recorder*> targets;
        Recorder* victim = nullptr;
        bool armed = false;
        void OnFrame() override {
            if (!armed) return;
            armed = false;
            for (Recorder* r : targets)
                r->Enabled(false);
            for (auto it = targets.rbegin(); it != targets.rend(); ++it)
                (*it)->Enabled(true);
            victim->Enabled(false);
            victim->Enabled(true);
            DestroyImmediate(victim);
        }
    };
    player.Boot();
    GameObject* go = GameObject::Create("A");
    Recorder* first = Add(go, "a0");
    auto* toggler = go->AddComponent<Toggler>();
    for (int i = 1; i <= 4; ++i)
        toggler->targets.push_back(Add(go, "a" + std::to_string(i)));
    toggler->targets.insert(toggler->targets.begin(), first);
    toggler->victim = Add(go, "v");
    player.Step(kDt);
    Take();
    toggler->armed = true;
    player.Step(kDt);
    Trace t = Take();
    EXPECT_EQ(std::count(t.begin(), t.end(), "a0.frame"), 1);  // ran before the toggler
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(std::count(t.begin(), t.end(), "a" + std::to_string(i) + ".frame"), 0) << i;
    EXPECT_EQ(std::count(t.begin(), t.end(), "v.frame"), 0);
    player.Step(kDt);
    EXPECT_EQ(Take(), (Trace{"a0.frame", "a1.frame", "a2.frame", "a3.frame", "a4.frame", "a0.late", "a1.late",
                             "a2.late", "a3.late", "a4.late"}));
}

// Quit runs in reverse creation order also for components whose creation hook ran late (their object was
// activated after later components were made), and pause reaches them in creation order.
TEST_F(Lifecycle, QuitAndPauseFollowCreationOrderWhateverOrderCreationHooksRan) {
    player.Boot();
    GameObject* late = GameObject::Create("Late", nullptr, false);
    Add(late, "early-made");
    GameObject* b = GameObject::Create("B");
    Add(b, "b");
    late->SetActive(true);
    player.Step(kDt);
    Take();
    player.Pause(true);
    player.Step(kDt);
    Trace t = Take();
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(Trace(t.begin(), t.begin() + 2), (Trace{"early-made.pause", "b.pause"}));
    player.Quit();
    player.Step(kDt);
    t = Take();
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(Trace(t.begin(), t.begin() + 2), (Trace{"b.quit", "early-made.quit"}));
}

// A pause or quit hook that destroys components the same walk meets later: those are not called.
TEST_F(Lifecycle, PauseAndQuitHooksMayDestroyComponentsMetLater) {
    struct Killer : Recorder {
        std::vector<Component*> victims;
        void OnPause(bool p) override {
            Recorder::OnPause(p);
            if (victims.empty()) return;
            DestroyImmediate(victims.back());
            victims.pop_back();
        }
        void OnQuit() override {
            Recorder::OnQuit();
            for (Component* v : victims)
                DestroyImmediate(v);
            victims.clear();
        }
    };
    player.Boot();
    GameObject* go = GameObject::Create("A");
    Recorder* early = Add(go, "early");  // met after the killer at quit (reverse creation order)
    auto* killer = go->AddComponent<Killer>();
    killer->tag = "killer";
    Recorder* late = Add(go, "late");  // met after the killer at pause (creation order)
    killer->victims = {early, late};
    player.Step(kDt);
    Take();
    player.Pause(true);
    player.Step(kDt);
    Trace t = Take();
    EXPECT_EQ(Trace(t.begin(), t.begin() + 2), (Trace{"early.pause", "killer.pause"}));
    EXPECT_EQ(std::count(t.begin(), t.end(), "late.pause"), 0);
    player.Quit();
    player.Step(kDt);
    t = Take();
    EXPECT_EQ(std::count(t.begin(), t.end(), "killer.quit"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "early.quit"), 0);
}

// Components come from pools by size: components of many sizes (beyond the pooled ones, and over-aligned),
// made and destroyed in turns on two threads at once (loader threads make components too), each keep their
// own properly aligned memory.
template <size_t N, size_t Align = alignof(std::max_align_t)>
struct alignas(Align) Payload : Component {
    unsigned char bytes[N];
    void Fill(unsigned char v) { std::fill(std::begin(bytes), std::end(bytes), v); }
    bool Holds(unsigned char v) const {
        return std::all_of(std::begin(bytes), std::end(bytes), [v](unsigned char b) { return b == v; });
    }
};

template <class T>
bool Churn(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::pair<std::unique_ptr<T>, unsigned char>> live;
    for (int round = 0; round < 2000; ++round) {
        if (live.size() < 64 && rng() % 3 != 0) {
            auto c = std::make_unique<T>();
            if (reinterpret_cast<uintptr_t>(c.get()) % alignof(T) != 0) return false;
            auto v = static_cast<unsigned char>(rng());
            c->Fill(v);
            live.emplace_back(std::move(c), v);
        } else if (!live.empty()) {
            size_t i = rng() % live.size();
            if (!live[i].first->Holds(live[i].second)) return false;
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (const auto& [c, v] : live)
        if (!c->Holds(v)) return false;
    return true;
}

bool ChurnAll(unsigned seed) {
    return Churn<Payload<1>>(seed) && Churn<Payload<40>>(seed + 1) && Churn<Payload<41>>(seed + 2) &&
           Churn<Payload<900>>(seed + 3) && Churn<Payload<4000>>(seed + 4) &&
           Churn<Payload<24, 64>>(seed + 5);
}

TEST(ComponentMemory, EverySizeKeepsItsOwnAlignedMemoryAcrossThreads) {
    bool other = false;
    std::thread loader([&] { other = ChurnAll(100); });
    EXPECT_TRUE(ChurnAll(1));
    loader.join();
    EXPECT_TRUE(other);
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
