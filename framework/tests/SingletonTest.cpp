// The framework's singleton bases: the locked plain singleton and the scene component singleton.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "framework/MonoSingleton.h"
#include "framework/Singleton.h"
#include "framework/log/DefaultLogHelper.h"
#include "framework/log/Log.h"
#include "framework/tests/MainSceneFixture.h"

namespace {

struct Counting : VAvivozozo::Singleton<Counting> {
    static inline std::atomic<int> inits{0}, destroys{0}, constructed{0};
    Counting() { ++constructed; }
    void Init() override { ++inits; }
    void Destroy() override { ++destroys; }
};

// Init reads Instance on its own thread: it must get the stored object, not wait for the lock.
struct SelfReading : VAvivozozo::Singleton<SelfReading> {
    SelfReading* seen = nullptr;
    void Init() override { seen = &Instance(); }
};

struct FailingConstructor : VAvivozozo::Singleton<FailingConstructor> {
    static inline int attempts = 0;
    FailingConstructor() {
        if (++attempts == 1) throw std::runtime_error("first construction fails");
    }
};

struct FailingInit : VAvivozozo::Singleton<FailingInit> {
    static inline int inits = 0;
    void Init() override {
        ++inits;
        throw std::runtime_error("init fails");
    }
};

struct Slow : VAvivozozo::Singleton<Slow> {
    static inline std::atomic<int> inits{0};
    int value = 0;
    Slow() {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        value = 42;
    }
    void Init() override { ++inits; }
};

struct Never : VAvivozozo::Singleton<Never> {};

}  // namespace

TEST(Singleton, CreatedOnceInitialisedOnceAndMadeAgainAfterDestroy) {
    Counting& a = Counting::Instance();
    Counting& b = Counting::Instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(Counting::inits, 1);
    Counting::DestroyInstance();
    EXPECT_EQ(Counting::destroys, 1);
    EXPECT_FALSE(Counting::HasInstance());
    Counting& c = Counting::Instance();
    EXPECT_EQ(Counting::constructed, 2);
    EXPECT_EQ(Counting::inits, 2);
    EXPECT_EQ(Counting::destroys, 1);
    EXPECT_EQ(a.inits.load(), 2);  // the old instance is still a valid object
    (void)c;
    Never::DestroyInstance();  // never read: nothing happens
    EXPECT_FALSE(Never::HasInstance());
}

TEST(Singleton, InitSeesTheStoredInstance) {
    SelfReading& s = SelfReading::Instance();
    EXPECT_EQ(s.seen, &s);
}

TEST(Singleton, FailuresReachTheReader) {
    EXPECT_THROW(FailingConstructor::Instance(), std::runtime_error);
    EXPECT_FALSE(FailingConstructor::HasInstance());
    EXPECT_NO_THROW(FailingConstructor::Instance());  // the next read tries again
    EXPECT_EQ(FailingConstructor::attempts, 2);

    EXPECT_THROW(FailingInit::Instance(), std::runtime_error);
    EXPECT_TRUE(FailingInit::HasInstance());  // the half-made instance stays
    EXPECT_NO_THROW(FailingInit::Instance());
    EXPECT_EQ(FailingInit::inits, 1);
}

TEST(Singleton, ThreadsRacingForTheFirstReadGetOneInstance) {
    std::vector<std::thread> threads;
    std::vector<Slow*> seen(8);
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = &Slow::Instance(); });
    for (auto& t : threads)
        t.join();
    for (Slow* s : seen) {
        EXPECT_EQ(s, seen[0]);
        EXPECT_EQ(s->value, 42);
    }
    EXPECT_EQ(Slow::inits, 1);
}

namespace {

class Audio : public VAvivozozo::MonoSingleton<Audio> {
public:
    void SimulateQuit() { OnQuit(); }
    bool First() const { return m_IsFirstSingleton; }
};

// Reads Audio::Instance in its own creation step, before a later Audio on the same object has had its own.
class EarlyReader : public engine::Component {
public:
    Audio* seen = nullptr;

protected:
    void OnCreate() override { seen = Audio::Instance(); }
};

// A deriver that replaces the creation step without the base: never records itself.
class Debugger : public VAvivozozo::MonoSingleton<Debugger> {
protected:
    void OnCreate() override {}
};

}  // namespace

using MonoSingletonTest = fwtest::MainSceneTest;

TEST_F(MonoSingletonTest, NoComponentGivesNullAndASilentFatalLine) {
    VAvivozozo::Log::SetLogHelperForTest(std::make_shared<VAvivozozo::DefaultLogHelper>());
    engine::log::Capture log;
    uint64_t fatal = VAvivozozo::Log::FatalCount();
    EXPECT_EQ(Audio::Instance(), nullptr);
    EXPECT_EQ(Audio::Instance(), nullptr);
    EXPECT_EQ(VAvivozozo::Log::FatalCount(), fatal + 2);  // reported on every read
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(MonoSingletonTest, TheFirstComponentWinsAndADuplicateDestroysItsObject) {
    Audio* first = engine::GameObject::Create("AudioA")->AddComponent<Audio>();
    engine::GameObject* second = engine::GameObject::Create("AudioB");
    Audio* duplicate = second->AddComponent<Audio>();
    EXPECT_TRUE(first->First());
    EXPECT_FALSE(duplicate->First());
    EXPECT_EQ(Audio::Instance(), first);
    engine::Ref<engine::GameObject> secondRef(second);
    player->Step(1.0 / 64);
    EXPECT_EQ(secondRef, nullptr);  // destroyed at the end of the frame
    EXPECT_EQ(Audio::Instance(), first);

    // Once the recorded object is gone, a read searches again.
    // (A duplicate made while the first lives goes at the end of the frame, even if the first goes before.)
    Audio* third = engine::GameObject::Create("AudioC")->AddComponent<Audio>();
    engine::Ref<Audio> thirdRef(third);
    engine::DestroyImmediate(&first->Owner());
    player->Step(1.0 / 64);
    EXPECT_EQ(thirdRef, nullptr);
    EXPECT_EQ(Audio::Instance(), nullptr);
    Audio* fourth = engine::GameObject::Create("AudioD")->AddComponent<Audio>();
    EXPECT_EQ(Audio::Instance(), fourth);
}

TEST_F(MonoSingletonTest, QuitForgetsTheRecordAndAReadSearchesAgain) {
    engine::GameObject* go = engine::GameObject::Create("Audio");
    Audio* audio = go->AddComponent<Audio>();
    EXPECT_EQ(Audio::Instance(), audio);
    audio->SimulateQuit();
    go->SetActive(false);
    EXPECT_EQ(Audio::Instance(), nullptr);  // a search, which finds no active component
    go->SetActive(true);
    EXPECT_EQ(Audio::Instance(), audio);
}

TEST_F(MonoSingletonTest, AComponentRecordedBeforeItsCreationStepStays) {
    engine::GameObject* go = engine::GameObject::Create("Manager", nullptr, false);
    auto* reader = go->AddComponent<EarlyReader>();
    Audio* audio = go->AddComponent<Audio>();
    go->SetActive(true);
    EXPECT_EQ(reader->seen, audio);
    EXPECT_TRUE(audio->First());
    engine::Ref<engine::GameObject> ref(go);
    player->Step(1.0 / 64);
    EXPECT_NE(ref, nullptr);
    EXPECT_EQ(Audio::Instance(), audio);
}

TEST_F(MonoSingletonTest, ADeriverWithoutTheBaseCreationStepIsFoundBySearch) {
    Debugger* d = engine::GameObject::Create("Debugger")->AddComponent<Debugger>();
    Debugger* e = engine::GameObject::Create("Debugger2")->AddComponent<Debugger>();
    EXPECT_EQ(Debugger::Instance(), d);
    player->Step(1.0 / 64);
    EXPECT_EQ(Debugger::Instance(), d);
    (void)e;
}
