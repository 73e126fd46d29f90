/*
 * Keeps each added timer in TimerList until RemoveTimer takes it out or OnFrame finds it finished.
 */
#include "framework/sdk/TimerManager.h"

#include <algorithm>

#include "engine/Errors.h"
#include "engine/Player.h"

namespace KVPublic {

std::shared_ptr<PubTimer> TimerManager::AddTimer(float triggerTime, bool loop, TimerEventHandler TimerFunc) {
    if (!TimerFunc) throw engine::ArgumentError("a timer needs a handler");
    auto timer = std::make_shared<PubTimer>(triggerTime, loop);
    timer->Tick.Add(std::move(TimerFunc));
    TimerList.push_back(timer);
    timer->Start();
    return timer;
}

bool TimerManager::RemoveTimer(const std::shared_ptr<PubTimer>& curTimer) {
    auto it = std::find(TimerList.begin(), TimerList.end(), curTimer);
    if (it == TimerList.end()) return false;
    TimerList.erase(it);
    return true;
}

void TimerManager::OnFrame() {
    if (TimerList.empty()) return;
    const float dt = engine::GetTime().deltaTime;
    // Handlers may add or remove timers while the pass runs, which would invalidate iterators into
    // TimerList. The copied shared pointers also keep a timer alive when its own handler removes
    // it.
    m_snapshot.assign(TimerList.begin(), TimerList.end());
    m_finished.clear();
    for (const auto& timer : m_snapshot)
        if (!timer->Update(dt)) m_finished.push_back(timer.get());
    for (PubTimer* done : m_finished) {
        // A handler may already have removed the finished timer, so it is looked up again and may
        // be absent.
        auto it = std::find_if(TimerList.begin(), TimerList.end(),
                               [done](const auto& t) { return t.get() == done; });
        if (it != TimerList.end()) TimerList.erase(it);
    }
    m_snapshot.clear();
}

}  // namespace KVPublic
