#pragma once
// The stand-by for an ad-attribution service: no attribution library is called on this system. `Init` makes a
// scene object "AppsFlyer" with an `AppFlyer::AppsFlyerManager`, kept across scene loads (every call makes
// another one); `StartAF` finds that object's component and keeps it in `oAppsFlyMgr` when none is kept, and
// does nothing else. Lua-facing; main thread only.
#include "engine/Component.h"
#include "engine/Object.h"

namespace AppFlyer {

// The attribution component: no fields, and both operations do nothing.
class AppsFlyerManager : public engine::Component {
public:
    void InitAFKey() {}
    void FollowEvent() {}
};

}  // namespace AppFlyer

class AppsFlyerController {
public:
    static inline engine::Ref<AppFlyer::AppsFlyerManager> oAppsFlyMgr;

    static void Init();
    static void StartAF();
};
