#pragma once
// KVPublic::TimerManager: the SDK's timers, advanced once a frame with the scaled frame time, in the order
// they were added, over a snapshot of the list (a timer added by a handler first moves in the next frame; one
// removed by an earlier handler of the same pass still moves in it). A component singleton on the kept-alive
// object "TimerManager".
#include <functional>
#include <memory>
#include <vector>

#include "framework/sdk/MonoSingleton.h"
#include "framework/sdk/PubTimer.h"

namespace KVPublic {

using TimerEventHandler = std::function<void()>;

class TimerManager : public MonoSingleton<TimerManager> {
public:
    // A running timer with the handler, appended to the list. An empty handler is an engine::ArgumentError
    // and nothing is added.
    std::shared_ptr<PubTimer> AddTimer(float triggerTime, bool loop, TimerEventHandler TimerFunc);
    // True when the timer was listed (and is no longer); its own state stays as it was.
    bool RemoveTimer(const std::shared_ptr<PubTimer>& curTimer);

    std::vector<std::shared_ptr<PubTimer>> TimerList;

protected:
    void OnFrame() override;

private:
    std::vector<std::shared_ptr<PubTimer>> m_snapshot;  // reused: no allocation per frame
    std::vector<PubTimer*> m_finished;
};

}  // namespace KVPublic
