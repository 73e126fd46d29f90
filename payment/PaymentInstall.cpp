#include "payment/PaymentInstall.h"

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "payment/public/NativeLog.h"
#include "payment/public/NetHelper.h"

void InstallPayment() {
    using namespace KVPublic::Purchasing::Public;
    engine::RegisterComponent<NativeLog>();
    engine::AddStandingSystem("payment order time-out", engine::SystemPhase::BeforeUpdate,
                              engine::SystemOrder::kAdded,
                              [] { NetHelper::Tick(NetHelper::Clock::now()); });
}
