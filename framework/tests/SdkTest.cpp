// The SDK's base layer: its singletons, pools and logger.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "framework/sdk/GlobalPool.h"
#include "framework/sdk/ListPool.h"
#include "framework/sdk/Log.h"
#include "framework/sdk/MonoCoroutine.h"
#include "framework/sdk/MonoSingleton.h"
#include "framework/sdk/ObjectPool.h"
#include "framework/sdk/Singleton.h"
#include "testkit/framework/FrameworkFixture.h"

namespace {

// Counts Init and UnInit in statics, which outlive the instances the test destroys and makes
// again.
struct Plain : KVPublic::Singleton<Plain> {
    static inline int inits = 0, uninits = 0;
    Plain* seenInInit = nullptr;
    void Init() override {
        ++inits;
        // Reading Instance inside Init works because the object is stored before Init runs. If it
        // were stored afterwards, this call would find no instance and start creating one again.
        seenInInit = &Instance();
    }
    void UnInit() override { ++uninits; }
};

// The component counterpart of Plain. Its counters are shared by the tests of the fixture below,
// which zeroes them in SetUp.
class Service : public KVPublic::MonoSingleton<Service> {
public:
    static inline int inits = 0, uninits = 0;
    void Init() override { ++inits; }
    void UnInit() override { ++uninits; }
};

}  // namespace

TEST(SdkSingleton, MadeOnFirstUseWithInitAndRemadeAfterDestroy) {
    EXPECT_FALSE(Plain::HasInstance());
    Plain& a = Plain::Instance();
    EXPECT_EQ(&Plain::GetInstance(), &a);
    // With an instance present, CreateInstance hands back the same one and does not run Init
    // again, so the count below is still 1.
    EXPECT_EQ(&Plain::CreateInstance(), &a);
    EXPECT_EQ(a.seenInInit, &a);
    EXPECT_EQ(Plain::inits, 1);
    Plain::DestroyInstance();
    EXPECT_EQ(Plain::uninits, 1);
    EXPECT_FALSE(Plain::HasInstance());
    // b is not compared with a, because an allocator may give the new object the old address. The
    // second Init is the proof of a new instance.
    Plain& b = Plain::Instance();
    EXPECT_EQ(Plain::inits, 2);
    EXPECT_EQ(b.seenInInit, &b);
}

// Boots a player with two scenes, so that component singletons have a scene to live in and a
// second one to change to.
class SdkSceneTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        Service::inits = Service::uninits = 0;
        player = std::make_unique<engine::Player>();
        player->Scenes().Register("Main", nullptr);
        player->Scenes().Register("Next", nullptr);
        player->Boot();
    }
    void TearDown() override {
        // The player was made after the base set-up, so it goes before the base tear-down.
        player.reset();
        FrameworkTest::TearDown();
    }
    std::unique_ptr<engine::Player> player;
};

TEST_F(SdkSceneTest, ComponentSingletonMakesItsKeptAliveObject) {
    Service* s = Service::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Owner().Name(), "Service");
    EXPECT_TRUE(s->Owner().GetScene()->IsKeepAlive());
    EXPECT_EQ(Service::inits, 1);
    EXPECT_EQ(Service::Instance(), s);
    player->Scenes().Load("Next");
    player->Step(1.0 / 64);
    // The same pointer and an unchanged Init count together show that the component lived through
    // the scene change and was not made anew.
    EXPECT_EQ(Service::Instance(), s);
    EXPECT_EQ(Service::inits, 1);
    EXPECT_EQ(KVPublic::MonoCoroutine::Instance()->Owner().Name(), "MonoCoroutine");
}

TEST_F(SdkSceneTest, ADuplicateRunsInitAndGoesAtTheEndOfTheFrame) {
    Service* first = Service::Instance();
    engine::GameObject* other = engine::GameObject::Create("Other");
    other->AddComponent<Service>();
    // Init runs for the duplicate too, so an Init must tolerate running while another instance is
    // the recorded one.
    EXPECT_EQ(Service::inits, 2);
    // The Ref turns null once the object is destroyed, whereas the raw pointer would dangle after
    // the step.
    engine::Ref<engine::GameObject> ref(other);
    EXPECT_NE(ref, nullptr);
    player->Step(1.0 / 64);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(Service::Instance(), first);
}

TEST_F(SdkSceneTest, AnExistingComponentIsTakenAndADestroyedOneIsReplaced) {
    // The object's name tells the two ways apart: a component placed by hand sits on "Placed", one
    // made on demand on an object named after its type.
    Service* placed = engine::GameObject::Create("Placed")->AddComponent<Service>();
    EXPECT_EQ(Service::Instance(), placed);
    engine::DestroyImmediate(&placed->Owner());
    EXPECT_FALSE(Service::HasInstance());
    Service* made = Service::Instance();
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(made->Owner().Name(), "Service");
    // Taken before DestroyInstance, since made may not be dereferenced once its object is gone.
    engine::Ref<engine::GameObject> ref(&made->Owner());
    Service::DestroyInstance();
    // Two components have ended by now but only one UnInit is counted: destroying the object
    // directly and calling DestroyInstance are not the same to the singleton.
    EXPECT_EQ(Service::uninits, 1);
    EXPECT_FALSE(Service::HasInstance());
    player->Step(1.0 / 64);
    EXPECT_EQ(ref, nullptr);
}

TEST(SdkPool, GetReleaseAndTheDoubleRelease) {
    int gets = 0, releases = 0;
    // The first callback runs on each Get and the second on each accepted Release. Both capture
    // the counters by reference.
    KVPublic::ObjectPool<std::string> pool([&](std::string&) { ++gets; },
                                           [&](std::string& s) {
                                               ++releases;
                                               s.clear();
                                           });
    std::string* a = pool.Get();
    pool.Release(a);
    std::string* b = pool.Get();
    // The free elements form a stack, so the one released last is the first to be handed out
    // again.
    EXPECT_EQ(a, b);
    EXPECT_EQ(pool.countAll(), 1);
    EXPECT_EQ(pool.countActive(), 1);
    EXPECT_EQ(pool.countInactive(), 0);

    engine::log::Capture log;
    pool.Release(b);
    pool.Release(b);  // refused: b is on top of the free stack already
    EXPECT_EQ(log.Messages(engine::log::Type::Error),
              std::vector<std::string>{
                  "Internal error. Trying to destroy object that is already released to pool."});
    // One release for a and one for b. The refused one did not run the callback, so the element
    // was not cleared a second time.
    EXPECT_EQ(releases, 2);
    // c takes the single free element and d finds the stack empty, so a second element is made:
    // countAll goes from 1 to 2.
    std::string* c = pool.Get();
    std::string* d = pool.Get();
    EXPECT_NE(c, d);  // never one element for two users
    EXPECT_EQ(pool.countAll(), 2);
    EXPECT_EQ(gets, 4);
}

TEST(SdkPool, ListsAndBuildersAreEmptiedOnRelease) {
    auto* list = KVPublic::ListPool<int>::Get();
    list->assign({1, 2, 3});
    KVPublic::ListPool<int>::Release(list);
    EXPECT_TRUE(KVPublic::ListPool<int>::Get()->empty());

    auto& pool = KVPublic::GlobalPool::StringBuilderPool();
    std::string* builder = pool.Get();
    // 200 characters are more than a string keeps inside itself, so the builder owns a heap buffer
    // that the capacity check below can miss.
    builder->assign(200, 'x');
    pool.Release(builder);
    std::string* again = pool.Get();
    EXPECT_EQ(again, builder);
    EXPECT_TRUE(again->empty());
    EXPECT_LT(again->capacity(), 200u);  // the buffer went with the release
}

TEST(SdkLog, LevelsFormatsAndAsserts) {
    using KVPublic::Log;
    engine::log::Capture log;
    EXPECT_EQ(Log::logLevel, KVPublic::LogLevel::Info);
    // Without arguments the text is not treated as a format, so braces pass through untouched.
    Log::Info("plain {braces} stay");
    Log::Info("user {0} has {1} coins", "ann", 3);
    Log::Warning("w {0}", 1.5);
    Log::Error("e");
    Log::Error("server said {0} and {1}", "only one");  // no second argument: written unformatted
    // A format that cannot be parsed does not throw. The arguments are appended after a space
    // instead, which gives "{ 1".
    Log::Info("{", 1);
    Log::Assert(true, "never");
    // The counter is static, so the test compares it with its earlier value. Two asserts fail
    // below but it rises by one: only one of the two forms asks for a pause.
    uint64_t pauses = Log::PauseRequests();
    Log::Assert(false, "text");
    Log::Assert(false);
    EXPECT_EQ(Log::PauseRequests(), pauses + 1);
    Log::Exception(std::runtime_error("oops"));
    auto lines = log.Lines();
    // Ten calls give nine lines, because the assert that holds writes nothing.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0].message, "plain {braces} stay");
    EXPECT_EQ(lines[0].type, engine::log::Type::Plain);
    EXPECT_EQ(lines[1].message, "user ann has 3 coins");
    EXPECT_EQ(lines[2].message, "w 1.5");
    EXPECT_EQ(lines[2].type, engine::log::Type::Warning);
    EXPECT_EQ(lines[3].type, engine::log::Type::Error);
    EXPECT_EQ(lines[4].message, "server said {0} and {1} only one");
    EXPECT_EQ(lines[5].message, "{ 1");
    EXPECT_EQ(lines[6].message, "assert failed! text");
    EXPECT_EQ(lines[7].message, "assert failed! ");
    EXPECT_EQ(lines[8].type, engine::log::Type::Exception);
    EXPECT_EQ(lines[8].message, "oops");

    Log::logLevel = KVPublic::LogLevel::Error;
    log.Clear();
    Log::Info("hidden");
    Log::Warning("hidden");
    Log::Error("shown");
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"shown"});
    // The level is static and would otherwise silence the tests that run later in this process.
    Log::logLevel = KVPublic::LogLevel::Info;
}
