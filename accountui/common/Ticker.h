#pragma once
// KVPublic::OlSdk::Plinth::UI::Common::Ticker: a countdown of the account UI's widgets. Made inactive; Start
// makes it active with `maxTime` seconds left and calls onStart; each Step while active takes the frame's
// time off, calls onUpdate with the seconds left rounded up, then, once none are left, goes inactive and
// calls onEnd (so the 0 onUpdate gets is replaced in the same frame).
#include <functional>

namespace KVPublic::OlSdk::Plinth::UI::Common {

class Ticker {
public:
    Ticker(float maxTime, std::function<void()> onStart, std::function<void(int)> onUpdate,
           std::function<void()> onEnd);

    void Start();
    void Step(float dt);

    float maxTime;
    float tick = 0;
    bool active = false;
    std::function<void()> onStart;
    std::function<void(int)> onUpdate;
    std::function<void()> onEnd;
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
