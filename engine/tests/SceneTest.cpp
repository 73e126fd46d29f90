/*
 * Steps a Player by hand through scene loads, look-ups, re-parenting, transforms, cross-thread
 * messages and an HTTP request, and checks what each leaves behind. The fixture registers three
 * small scenes; a test can boot one, act on the tree, and call Step when queued work such as a
 * load or a posted message has to take effect. The test's own thread plays the main thread, so
 * callbacks are compared with its id.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/Errors.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/assets/Template.h"

using namespace engine;

namespace {

constexpr double kDt = 1.0 / 64;

struct Marker : Component {
    int value = 0;
};

struct Receiver : Component {
    std::vector<std::string> got;
    Receiver() {
        OnMessage("LoginResult", [this](const std::string& s) { got.push_back(s); });
    }
};

struct Tracker : Component {
    // Static because AddComponent builds the component without arguments, which leaves no way to
    // hand the list in. Null outside a running test, hence the check in OnDestroyed.
    static inline std::vector<std::string>* log = nullptr;
    void OnDestroyed() override {
        if (log) log->push_back("destroyed " + Owner().Name());
    }
};

class Scenes : public ::testing::Test {
protected:
    // The order of registration sets the build index: Splash gets 0 and Login 1, as the load test
    // expects. Boot without a name starts Splash.
    void SetUp() override {
        Tracker::log = &log;
        player.Scenes().Register("Splash",
                                 [](Scene&) { GameObject::Create("Splash")->AddComponent<Tracker>(); });
        player.Scenes().Register("Login", [](Scene&) {
            GameObject* root = GameObject::Create("Root");
            GameObject::Create("LoginCanvas", root)->AddComponent<Tracker>();
            GameObject::Create("EventSystem", root);
            GameObject::Create("Canvas", root);
            // The last argument creates Tip inactive, and Tip holds the one Marker here, so
            // look-ups that skip inactive objects must miss both.
            GameObject* tip = GameObject::Create("Tip", root->Find("Canvas"), false);
            tip->AddComponent<Marker>()->value = 7;
        });
        player.Scenes().Register("Match", [](Scene&) { GameObject::Create("Board"); });
    }
    // Runs before the members are destroyed, so objects that go down with the player find a null
    // pointer and write nothing to the list.
    void TearDown() override { Tracker::log = nullptr; }

    std::vector<std::string> log;
    Player player;
};

TEST_F(Scenes, SingleLoadDestroysEverythingNotKeptAndReportsTheBuildIndex) {
    std::vector<std::string> loaded;
    // Subscribed before Boot so the first load is recorded too. An entry such as "Login:1:0" is
    // name, build index and mode.
    player.Scenes().sceneLoaded.Add([&](const Scene& s, LoadMode m) {
        loaded.push_back(s.Name() + ":" + std::to_string(s.BuildIndex()) + ":" + std::to_string(int(m)));
    });
    player.Boot();
    EXPECT_EQ(loaded, (std::vector<std::string>{"Splash:0:0"}));
    GameObject* keeper = GameObject::Create("GameManager");
    keeper->AddComponent<Tracker>();
    GameObject::Create("Child", keeper);
    KeepAcrossSceneLoads(keeper->Find("Child"));  // keeps the whole tree, through its root
    GameObject::Create("Loose")->AddComponent<Tracker>();

    player.Scenes().Load("Login");
    EXPECT_NE(scene::Find("Splash"), nullptr);  // takes effect at the end of the frame
    player.Step(kDt);
    // GameManager carries a Tracker as well; its absence here is the proof that it was kept. The
    // other two are listed in the order they were created.
    EXPECT_EQ(log, (std::vector<std::string>{"destroyed Splash", "destroyed Loose"}));
    EXPECT_EQ(loaded.back(), "Login:1:0");
    EXPECT_EQ(scene::Find("Splash"), nullptr);
    EXPECT_NE(scene::Find("GameManager/Child"), nullptr);
    EXPECT_EQ(player.Scenes().Active()->Name(), "Login");
    EXPECT_EQ(player.Scenes().LoadedCount(), 1u);

    player.Scenes().Load("Match", LoadMode::Additive);
    player.Step(kDt);
    EXPECT_EQ(player.Scenes().LoadedCount(), 2u);
    EXPECT_EQ(player.Scenes().Active()->Name(), "Login");
    EXPECT_NE(scene::Find("Board"), nullptr);
    EXPECT_NE(scene::Find("Root/LoginCanvas"), nullptr);

    struct LoadInFrame : Component {
        std::shared_ptr<AsyncOperation> op;
        void OnFrame() override {
            if (!op) op = Player::Get().Scenes().LoadAsync("Splash");
        }
    };
    auto* starter = GameObject::Create("Starter")->AddComponent<LoadInFrame>();
    player.Step(kDt);  // requested during this frame: loads at the end of the next one
    // Copied out now, because the Starter object is not kept across loads and is gone after the
    // next step, along with the component that starter points to.
    auto op = starter->op;
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->IsDone());
    player.Step(kDt);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(scene::Find("Board"), nullptr);
    EXPECT_EQ(scene::Find("Root"), nullptr);
    EXPECT_NE(scene::Find("GameManager"), nullptr);
    EXPECT_THROW(player.Scenes().Load("Nowhere"), ArgumentError);
}

TEST_F(Scenes, PathAndNameLookUps) {
    player.Boot("Login");
    GameObject* other = GameObject::Create("Root");  // a second root of the same name, without the children
    (void)other;
    // A query with a slash is a path from a root; one without is a name looked up at any depth, so
    // "Tip" gives Root/Canvas/Tip. One leading slash is accepted, but an empty part inside or at
    // the end matches nothing.
    struct Case {
        const char* query;
        bool includeInactive;
        const char* expectPath;  // nullptr: nothing
    } cases[] = {
        {"Root/EventSystem", false, "Root/EventSystem"},
        {"/Root/EventSystem", false, "Root/EventSystem"},
        {"Root/Canvas/Tip", false, nullptr},  // inactive
        {"Root/Canvas/Tip", true, "Root/Canvas/Tip"},
        {"Tip", false, nullptr},
        {"Tip", true, "Root/Canvas/Tip"},
        {"EventSystem", false, "Root/EventSystem"},
        {"Root//EventSystem", true, nullptr},
        {"Root/", true, nullptr},
        {"", true, nullptr},
        {"Nope/EventSystem", true, nullptr},
    };
    for (const auto& c : cases) {
        GameObject* o = scene::Find(c.query, c.includeInactive);
        EXPECT_EQ(o ? o->Path() : std::string("(none)"), c.expectPath ? c.expectPath : "(none)") << c.query;
    }
    GameObject* root = scene::Find("Root");
    // Find on an object needs no flag to reach the inactive Tip, unlike scene::Find. The second
    // Root has no such child, so the older one must have been returned.
    EXPECT_EQ(root->Find("Canvas/Tip")->GetComponent<Marker>()->value, 7);
    EXPECT_EQ(scene::FindFirst<Marker>(), nullptr);
    EXPECT_EQ(scene::FindFirst<Marker>(true)->value, 7);
    EXPECT_EQ(root->GetComponentsInChildren<Tracker>().size(), 1u);
}

TEST_F(Scenes, SiblingOrderMovesAndReparenting) {
    player.Boot("Match");
    GameObject* p = GameObject::Create("P");
    for (const char* n : {"a", "b", "c"})
        GameObject::Create(n, p);
    auto names = [&] {
        std::string s;
        for (size_t i = 0; i < p->ChildCount(); ++i)
            s += p->Child(i)->Name();
        return s;
    };
    p->Find("a")->SetAsLastSibling();
    EXPECT_EQ(names(), "bca");
    p->Find("a")->SetAsFirstSibling();
    EXPECT_EQ(names(), "abc");
    p->Find("c")->SiblingIndex(1);
    EXPECT_EQ(names(), "acb");
    // An index past the end clamps to the last place: taking a out of "acb" and appending it gives
    // "cba". The negative index below clamps to 0 in the same way.
    p->Find("a")->SiblingIndex(99);
    EXPECT_EQ(names(), "cba");
    p->Find("b")->SiblingIndex(-4);
    EXPECT_EQ(names(), "bca");
    EXPECT_EQ(p->Find("c")->SiblingIndex(), 1);

    GameObject* q = GameObject::Create("Q");
    q->GetTransform().LocalPosition({10, 0, 0});
    GameObject* b = p->Find("b");
    b->GetTransform().LocalPosition({1, 2, 3});
    b->SetParent(q, true);  // keeps the world position, appended last
    EXPECT_EQ(q->Child(0), b);
    // P sits at the origin, so b was at world (1, 2, 3). Under Q, whose x is 10, the same place is
    // 1 - 10 = -9 locally.
    EXPECT_EQ(b->GetTransform().LocalPosition(), Vec3(-9, 2, 3));
    b->SetParent(p, false);  // keeps the local one
    EXPECT_EQ(p->Child(2), b);
    EXPECT_EQ(b->GetTransform().Position(), Vec3(-9, 2, 3));
    // Refusal means an error in the log and an unchanged tree, not an exception.
    log::Capture cap;
    p->SetParent(b);  // a cycle is refused
    EXPECT_EQ(p->Parent(), nullptr);
    EXPECT_EQ(cap.Count(log::Type::Error), 1u);

    // Re-parenting under an inactive object deactivates in the tree.
    q->SetActive(false);
    b->SetParent(q);
    EXPECT_TRUE(b->ActiveSelf());
    EXPECT_FALSE(b->ActiveInHierarchy());
}

TEST_F(Scenes, ObjectsOfATemplateStayInItsTree) {
    auto tpl = Template::FromJsonText(R"({"name": "T", "children": [{"name": "c"}]})");
    GameObject* child = tpl->Root().Find("c");
    ASSERT_NE(child, nullptr);
    log::Capture cap;
    child->SetParent(nullptr);  // a dormant object has no scene whose root it could become
    tpl->Root().SetParent(nullptr);
    EXPECT_EQ(child->Parent(), &tpl->Root());
    EXPECT_EQ(tpl->Root().Parent(), nullptr);
    EXPECT_EQ(cap.Count(log::Type::Error), 2u);
}

TEST_F(Scenes, TransformsComposeThroughTheTree) {
    player.Boot("Match");
    GameObject* p = GameObject::Create("P");
    GameObject* c = GameObject::Create("C", p);
    p->GetTransform().LocalPosition({1, 0, 0});
    p->GetTransform().LocalRotation(Quat::Euler(0, 90, 0));
    p->GetTransform().LocalScale({2, 2, 2});
    c->GetTransform().LocalPosition({0, 0, 1});
    // From C outwards: (0, 0, 1) doubled by the scale is (0, 0, 2), a 90 degree turn about y makes
    // it (2, 0, 0), and P's position adds 1, giving x 3 and z 0.
    Vec3 w = c->GetTransform().Position();
    EXPECT_NEAR(w.x, 3, 1e-5);
    EXPECT_NEAR(w.z, 0, 1e-5);
    Vec3 back = c->GetTransform().InverseTransformPoint(w);
    EXPECT_NEAR(back.x, 0, 1e-5);
    EXPECT_NEAR(back.z, 0, 1e-5);
    Vec3 f = c->GetTransform().Forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    c->GetTransform().Rotate(Vec3::Up(), 90);  // about its own up axis
    EXPECT_NEAR(Quat::Angle(c->GetTransform().Rotation(), Quat::Euler(0, 180, 0)), 0, 1e-3);
    c->GetTransform().Position({5, 5, 5});
    Vec3 p5 = c->GetTransform().Position();
    EXPECT_NEAR(p5.x, 5, 1e-4);
    EXPECT_NEAR(p5.y, 5, 1e-4);
    EXPECT_NEAR(p5.z, 5, 1e-4);
}

// Points through the tree agree with the matrices, for rotated and non-uniformly scaled levels; a zero scale
// anywhere up the tree (no inverse) leaves it to the general matrix inverse.
TEST_F(Scenes, TransformPointsAgreeWithTheMatrices) {
    player.Boot("Match");
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B", a);
    GameObject* c = GameObject::Create("C", b);
    a->GetTransform().LocalPosition({1, -2, 3});
    a->GetTransform().LocalRotation(Quat::Euler(10, 70, -30));
    // Unequal scales above rotated children produce shear, which no single position, rotation and
    // scale can express, so the point functions are held against full matrices.
    a->GetTransform().LocalScale({2, 0.5f, 3});
    b->GetTransform().LocalPosition({-4, 0.5f, 2});
    b->GetTransform().LocalRotation(Quat::Euler(-45, 15, 80));
    b->GetTransform().LocalScale({0.25f, 4, 1});
    c->GetTransform().LocalPosition({0.3f, 0.7f, -1});
    c->GetTransform().LocalRotation(Quat::Euler(5, -120, 33));
    c->GetTransform().LocalScale({1.5f, 1.5f, 0.75f});
    auto near = [](Vec3 x, Vec3 y) {
        EXPECT_NEAR(x.x, y.x, 1e-3f);
        EXPECT_NEAR(x.y, y.y, 1e-3f);
        EXPECT_NEAR(x.z, y.z, 1e-3f);
    };
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 2, 3}, Vec3{-7, 0.5f, 11}}) {
        for (GameObject* o : {a, b, c}) {
            const Transform& t = o->GetTransform();
            near(t.TransformPoint(p), t.LocalToWorldMatrix().MultiplyPoint3x4(p));
            near(t.InverseTransformPoint(p), t.WorldToLocalMatrix().MultiplyPoint3x4(p));
            near(t.InverseTransformPoint(t.TransformPoint(p)), p);
        }
    }
    c->GetTransform().Position({5, 6, 7});
    near(c->GetTransform().Position(), {5, 6, 7});

    b->GetTransform().LocalScale({1, 0, 1});
    // Compared exactly, unlike the cases above: with a y scale of 0 the world matrix has no
    // inverse, and both sides must still give the same result.
    EXPECT_EQ(c->GetTransform().InverseTransformPoint({1, 2, 3}),
              c->GetTransform().WorldToLocalMatrix().MultiplyPoint3x4({1, 2, 3}));
}

TEST_F(Scenes, MessagesFromAnotherThreadArriveOnTheMainThreadInOrder) {
    player.Boot("Match");
    GameObject* go = GameObject::Create("OLAuthSdkPlugin");
    Receiver* r = go->AddComponent<Receiver>();
    // Needs no lock: the posted callbacks fill it during Step, after the worker has been joined.
    std::vector<std::thread::id> threads;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            PostEngineMessage("OLAuthSdkPlugin", "LoginResult", std::to_string(i));
            if (i % 10 == 0) PostToMainThread([&] { threads.push_back(std::this_thread::get_id()); });
        }
    });
    // Joining before the step means all 100 messages are queued, and one step must deliver them in
    // posting order.
    worker.join();
    EXPECT_TRUE(r->got.empty());  // never inside the posting call
    player.Step(kDt);
    ASSERT_EQ(r->got.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(r->got[i], std::to_string(i));
    ASSERT_EQ(threads.size(), 10u);
    for (auto id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());

    log::Capture cap;
    // None of the three can be delivered, and each costs one warning. That happens in the step, by
    // which time the object is inactive for both messages sent to it.
    PostEngineMessage("Nobody", "LoginResult", "x");
    PostEngineMessage("OLAuthSdkPlugin", "NoSuchMethod", "x");
    go->SetActive(false);
    PostEngineMessage("OLAuthSdkPlugin", "LoginResult", "inactive");
    player.Step(kDt);
    EXPECT_EQ(cap.Count(log::Type::Warning), 3u);
    EXPECT_EQ(r->got.size(), 100u);
}

TEST_F(Scenes, LogLinesFromWorkersReachMainThreadListenersAtTheNextFrame) {
    player.Boot("Match");
    std::vector<std::pair<std::string, std::thread::id>> main, threaded;
    // This listener is called at once for lines logged on the main thread and during the next step
    // for lines from other threads. Hence "from main" comes first although the worker logged
    // earlier.
    auto t1 = log::Subscribe([&](const std::string& m, const std::string&, log::Type) {
        main.emplace_back(m, std::this_thread::get_id());
    });
    // Threaded listeners run on whichever thread logs, so the list they fill has to be locked.
    std::mutex mu;
    auto t2 = log::SubscribeThreaded([&](const std::string& m, const std::string&, log::Type) {
        std::lock_guard lock(mu);
        threaded.emplace_back(m, std::this_thread::get_id());
    });
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        log::Warning("from worker");
    });
    worker.join();
    log::Info("from main");
    ASSERT_EQ(main.size(), 1u);
    EXPECT_EQ(main[0].first, "from main");
    player.Step(kDt);
    ASSERT_EQ(main.size(), 2u);
    EXPECT_EQ(main[1].first, "from worker");
    EXPECT_EQ(main[1].second, std::this_thread::get_id());
    ASSERT_EQ(threaded.size(), 2u);
    EXPECT_EQ(threaded[0].second, workerId);
    // Both listeners refer to locals of this test, so they must be gone before it returns.
    log::Unsubscribe(t1);
    log::Unsubscribe(t2);
}

TEST(Event, HandlersRunInOrderOnASnapshotWithRemovalByToken) {
    Event<int> ev;
    std::vector<std::string> got;
    Event<int>::Token second = 0;
    ev.Add([&](int v) {
        got.push_back("a" + std::to_string(v));
        ev.Remove(second);                            // removed during the call: still called this time
        ev.Add([&](int) { got.push_back("late"); });  // added during the call: not called this time
    });
    second = ev.Add([&](int v) { got.push_back("b" + std::to_string(v)); });
    // Throws between two others to show that one failing handler is logged and does not stop those
    // after it.
    ev.Add([&](int) { throw std::runtime_error("bad handler"); });
    ev.Add([&](int v) { got.push_back("d" + std::to_string(v)); });
    log::Capture cap;
    ev.Invoke(1);
    EXPECT_EQ(got, (std::vector<std::string>{"a1", "b1", "d1"}));
    EXPECT_TRUE(cap.Contains("bad handler"));
    got.clear();
    ev.Invoke(2);
    // b is gone, and late runs once: the copy added by the first call. The one added during this
    // call waits for the next.
    EXPECT_EQ(got, (std::vector<std::string>{"a2", "d2", "late"}));
    EXPECT_FALSE(ev.Remove(second));
    ev.Clear();
    EXPECT_TRUE(ev.Empty());
}

// A plain TEST, so no fixture has made a Player and nothing exists to take the post.
TEST(PlayerHandOff, PostsWithoutAPlayerAreDroppedWithAWarning) {
    log::Capture cap;
    PostToMainThread([] {});
    EXPECT_EQ(cap.Count(log::Type::Warning), 1u);
}

}  // namespace

#include "engine/http/WebRequest.h"
#include "testkit/HttpServer.h"

namespace {

TEST(PlayerHttp, RequestsCompleteOnTheMainThreadFromTheFrameLoopAlone) {
    testkit::HttpServer server;
    server.Start();
    testkit::Reply reply;
    reply.body = "hello";
    server.Answer("/hi", reply);
    engine::Player player;
    player.Boot();
    auto req = engine::WebRequest::Get(server.Url("/hi"));
    // The default id belongs to no thread, so it doubles as the mark for not completed yet.
    std::thread::id completedOn;
    req->OnComplete([&](engine::WebRequest&) { completedOn = std::this_thread::get_id(); });
    req->Send();
    // The bound of 2000 rounds, each sleeping at least 1 ms, ends the wait after some seconds, so
    // a lost request fails the checks below instead of hanging.
    for (int i = 0; i < 2000 && completedOn == std::thread::id(); ++i) {
        player.Step(1.0 / 64);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(completedOn, std::this_thread::get_id());
    EXPECT_EQ(req->Text(), "hello");
}

}  // namespace
