// The event pool and its manager component.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "framework/EventManager.h"
#include "framework/EventPool.h"
#include "framework/tests/MainSceneFixture.h"

using VAvivozozo::EventHandler;
using VAvivozozo::EventPool;
using VAvivozozo::EventPoolMode;
using VAvivozozo::GameEventArgs;

namespace {

// Handlers in these tests cast the event to this type without a check, which holds because the
// events sent here are all made as Args.
struct Args : GameEventArgs {
    explicit Args(int32_t id, int payload = 0) : id(id), payload(payload) {}
    int32_t Id() const override { return id; }
    int32_t id;
    int payload;
};

using Handler = EventHandler<GameEventArgs>;

// A queued event outlives the call that sends it, so DispatchEvent takes shared ownership.
// DispatchEventNow takes a plain reference, and a temporary Args is enough there.
std::shared_ptr<const GameEventArgs> Make(int32_t id, int payload = 0) {
    return std::make_shared<Args>(id, payload);
}

}  // namespace

TEST(EventPool, ManagersModeRefusesDuplicatesButTakesSeveralHandlers) {
    // The duplicate flag is left out on purpose of the test: several different handlers may share
    // an id, but the same one may not be added twice.
    EventPool<GameEventArgs> pool(EventPoolMode::AllowNoHandler | EventPoolMode::AllowMultiHandler);
    engine::log::Capture log;
    int a = 0, b = 0;
    Handler ha([&](const void*, const GameEventArgs&) { ++a; });
    Handler hb([&](const void*, const GameEventArgs&) { ++b; });
    pool.AddEventListener(1, ha);
    // The repeat is refused with a warning and the first entry stays, so the dispatch below raises
    // a to 1, not 2.
    pool.AddEventListener(1, ha);
    pool.AddEventListener(1, hb);
    EXPECT_EQ(log.Messages(engine::log::Type::Warning),
              std::vector<std::string>{"Event '1' not allow duplicate handler."});
    pool.DispatchEventNow(nullptr, Args(1));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(pool.Check(1, ha));
    // A new handler with the same signature is not the one that was added, so it is not found.
    EXPECT_FALSE(pool.Check(1, Handler([](const void*, const GameEventArgs&) {})));
    pool.DispatchEventNow(nullptr, Args(99));  // no handler, allowed: silent
    EXPECT_EQ(log.Count(engine::log::Type::Warning), 1u);
}

TEST(EventPool, DefaultModeAllowsOneHandlerAndWarnsWithoutOne) {
    EventPool<GameEventArgs> pool(EventPoolMode::Default);
    engine::log::Capture log;
    int a = 0;
    pool.AddEventListener(7, Handler([&](const void*, const GameEventArgs&) { ++a; }));
    // This handler would add 100. The final value of 1 shows that the first handler stays and the
    // second is refused, not swapped in.
    pool.AddEventListener(7, Handler([&](const void*, const GameEventArgs&) { a += 100; }));
    pool.DispatchEventNow(nullptr, Args(7));
    pool.DispatchEventNow(nullptr, Args(8));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(
        log.Messages(engine::log::Type::Warning),
        (std::vector<std::string>{"Event '7' not allow multi handler.", "Event '8' not allow no handler."}));
}

TEST(EventPool, MissingHandlersAreRefusedAndNeverStored) {
    EventPool<GameEventArgs> pool(EventPoolMode::Default);
    engine::log::Capture log;
    // An empty handler is reported by adding, removing and checking alike, which accounts for the
    // three equal warnings below.
    pool.AddEventListener(1, Handler());
    pool.RemoveEventListener(1, Handler());
    EXPECT_FALSE(pool.Check(1, Handler()));
    EXPECT_EQ(log.Messages(engine::log::Type::Warning),
              std::vector<std::string>(3, "Event handler is invalid."));
    log.Clear();
    pool.DispatchEventNow(nullptr, Args(1));  // nothing stored: the no-handler warning, no crash
    EXPECT_EQ(log.Messages(engine::log::Type::Warning),
              std::vector<std::string>{"Event '1' not allow no handler."});
}

TEST(EventPool, TheDefaultHandlerTakesOverWhenTheChainIsEmpty) {
    // Neither flag allows an event without a handler; the default handler is what receives the
    // last dispatch.
    EventPool<GameEventArgs> pool(EventPoolMode::AllowMultiHandler | EventPoolMode::AllowDuplicateHandler);
    std::vector<std::string> calls;
    Handler h([&](const void*, const GameEventArgs&) { calls.push_back("h"); });
    pool.SetDefaultHandler(Handler([&](const void*, const GameEventArgs&) { calls.push_back("default"); }));
    pool.AddEventListener(3, h);
    pool.AddEventListener(3, h);
    pool.DispatchEventNow(nullptr, Args(3));
    // Removal takes off one entry, not all equal ones. Two entries give "h", "h"; after one
    // removal a single "h"; after the second the chain is empty and "default" runs.
    pool.RemoveEventListener(3, h);
    pool.DispatchEventNow(nullptr, Args(3));
    pool.RemoveEventListener(3, h);
    pool.DispatchEventNow(nullptr, Args(3));
    EXPECT_EQ(calls, (std::vector<std::string>{"h", "h", "h", "default"}));
}

TEST(EventPool, DrainOrderFailuresAndShutdown) {
    EventPool<GameEventArgs> pool(EventPoolMode::AllowMultiHandler);
    std::vector<int> seen;
    // Just the address matters: the handler checks that the pointer given at dispatch reaches it
    // unchanged.
    const int sender = 0;
    pool.SetDefaultHandler(Handler([&](const void* s, const GameEventArgs& e) {
        EXPECT_EQ(s, &sender);
        seen.push_back(static_cast<const Args&>(e).payload);
        // Sending from inside a handler must work while the pool is draining. The new event joins
        // the end of the queue, behind 6.
        if (static_cast<const Args&>(e).payload == 2) pool.DispatchEvent(&sender, Make(1, 9));  // same drain
        if (static_cast<const Args&>(e).payload == 4) throw std::runtime_error("handler failed");
    }));
    for (int i = 1; i <= 6; ++i)
        pool.DispatchEvent(&sender, Make(1, i));
    EXPECT_EQ(pool.Count(), 6);
    // The exception from payload 4 leaves Update at once. That event has already left the queue,
    // so it is not tried again: 1 to 4 are done, and 5, 6 and 9 remain.
    EXPECT_THROW(pool.Update(0, 0), std::runtime_error);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(pool.Count(), 3);  // 5, 6 and 9 stay for the next drain
    pool.Update(0, 0);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 9}));
    // A null event is refused when it is sent, not later during the drain.
    EXPECT_THROW(pool.DispatchEvent(nullptr, nullptr), engine::MissingArgumentError);

    pool.DispatchEvent(nullptr, Make(1, 100));
    // Shutdown discards the waiting event with payload 100, so the later Update handles nothing
    // and seen keeps its seven entries.
    pool.Shutdown();
    pool.Update(0, 0);
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(pool.Count(), 0);
}

TEST(EventPool, ThreadsDispatchWhileTheMainThreadDrains) {
    EventPool<GameEventArgs> pool(EventPoolMode::AllowNoHandler);
    std::atomic<int> handled{0};
    // A plain integer is enough here because handlers run inside Update, which is called from this
    // thread alone. Calling Update from a producer would make it a data race.
    long long sum = 0;
    pool.SetDefaultHandler(Handler([&](const void*, const GameEventArgs& e) {
        ++handled;
        sum += static_cast<const Args&>(e).payload;
    }));
    std::atomic<bool> done{false};
    std::vector<std::thread> producers;
    // Four threads send 5000 events each, with payload 1, so both the count and the sum must reach
    // 20000.
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&pool, t] {
            for (int i = 0; i < 5000; ++i)
                pool.DispatchEvent(nullptr, Make(t, 1));
        });
    // Reads the count over and over while others add and drain, so that Count is exercised against
    // both. It runs until done is set, which must therefore happen before its join.
    std::thread counter([&] {
        while (!done)
            pool.Count();
    });
    while (handled < 20000)
        pool.Update(0, 0);
    done = true;
    for (auto& p : producers)
        p.join();
    counter.join();
    // One more drain after the producers have ended: an event delivered twice or left over would
    // push the totals past 20000.
    pool.Update(0, 0);
    EXPECT_EQ(handled.load(), 20000);
    EXPECT_EQ(sum, 20000);
}

using EventManagerTest = fwtest::MainSceneTest;

TEST_F(EventManagerTest, EventsFromAWorkerAreHandledAtTheNextFrameInOrder) {
    auto* manager = engine::GameObject::Create("EventManager")->AddComponent<VAvivozozo::EventManager>();
    EXPECT_EQ(VAvivozozo::EventManager::Instance(), manager);
    EXPECT_EQ(manager->Priority(), 100);
    std::vector<std::pair<int, bool>> seen;
    manager->AddEventListener(
        5, Handler([&](const void*, const GameEventArgs& e) {
            seen.push_back({static_cast<const Args&>(e).payload, engine::log::OnMainThread()});
        }));
    // DispatchEvent queues even when called on the main thread, so nothing is handled before the
    // frame step.
    manager->DispatchEvent(nullptr, Make(5, 1));
    std::thread worker([&] { manager->DispatchEvent(nullptr, Make(5, 2)); });
    // The first event is queued before the worker starts, and the join ensures the second is in
    // before the count is read. That makes the order 1, 2 certain.
    worker.join();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(manager->Count(), 2);
    // One frame drains the manager's pool. The true values show that the worker's event is handled
    // on the main thread too.
    player->Step(1.0 / 64);
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}}));

    // Destroyed, it shuts its pool down: queued events are dropped.
    manager->DispatchEvent(nullptr, Make(5, 3));
    // Immediate destruction lets the checks below see the result without another frame: payload 3
    // is not delivered, and the instance is cleared.
    engine::DestroyImmediate(&manager->Owner());
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(VAvivozozo::EventManager::Instance(), nullptr);
}
