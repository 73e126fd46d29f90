/*
 * Hooks the payment system into the engine and the Lua host: its Java classes, its components, the
 * order time-out and the Lua binding.
 */
#include "payment/PaymentInstall.h"

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/java/DesktopClasses.h"
#include "lua/Binders.h"
#include "payment/IAPMgr.h"
#include "payment/googleplay/CallbackObject.h"
#include "payment/java/StoreClasses.h"
#include "payment/lua/PaymentLua.h"
#include "payment/public/NativeLog.h"
#include "payment/public/NetHelper.h"

void InstallPayment() {
    using namespace KVPublic::Purchasing::Public;
    // Once per process: adding the set again would put fresh classes over those a test has scripted.
    static const bool classesAdded =
        (engine::java::AddDesktopClasses("payment", &desktop::AddStoreClasses), true);
    (void)classesAdded;
    // The static above guards only the Java classes; the registrations from here on run on every
    // call.
    engine::RegisterComponent<VAvivozozo::IAPMgr>();
    engine::RegisterComponent<NativeLog>();
    engine::RegisterComponent<KVPublic::Purchasing::GooglePlay::CallbackObject>();
    // The clock is read inside the lambda, so each tick gets the current time.
    engine::AddStandingSystem("payment order time-out", engine::SystemPhase::BeforeUpdate,
                              engine::SystemOrder::kAdded, [] { NetHelper::Tick(NetHelper::Clock::now()); });
    lua::AddBinder("payment", [](lua::State& s) { BindPayment(s); });
}
