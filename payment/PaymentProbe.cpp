#include "payment/PaymentProbe.h"

#include <utility>

namespace KVPublic::Purchasing {

namespace {
PaymentProbe::Hook& TheHook() {
    static PaymentProbe::Hook hook;
    return hook;
}
}  // namespace

void PaymentProbe::Hit(std::string_view step) {
    // A copy: the hook may replace itself.
    if (PaymentProbe::Hook hook = TheHook()) hook(step);
}

void PaymentProbe::HookForTest(Hook hook) {
    TheHook() = std::move(hook);
}

}  // namespace KVPublic::Purchasing
