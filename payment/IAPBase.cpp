/*
 * Takes one purchase from its product id to its popup. Purchase either passes a known id to the
 * adapter's SDKPurchase or reports the failure itself, and DoPurchaseCallbackEvent then runs the
 * handlers before the popup. The delayed commit runs apart from that path: its routine reaches the
 * adapter only through the shared slot m_self, which the destructor empties.
 */
#include "payment/IAPBase.h"

#include <string>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "payment/IAPScripts.h"
#include "payment/PaymentProbe.h"

namespace VAvivozozo {

namespace {

using KVPublic::Purchasing::CodeType;
using KVPublic::Purchasing::TypedCode;

// The adapter is looked up again after the script call, because that call may run code that
// destroys it. A script that gives no answer counts as offline, so nothing is committed.
engine::Routine DelayResetRoutine(std::weak_ptr<IAPBase*> adapter) {
    co_await engine::NextFrame{};
    KVPublic::Purchasing::PaymentProbe::Hit("mgr.delay.frame1");
    co_await engine::NextFrame{};
    const auto alive = adapter.lock();
    if (!alive || !*alive) co_return;
    const bool online = IAPScripts::Ask("LoginManager.IsOnlineLogin").value_or(false);
    KVPublic::Purchasing::PaymentProbe::Hit("mgr.online.asked");
    if (!online) co_return;
    if (const auto again = adapter.lock(); again && *again) (*again)->Reset();
}

}  // namespace

IAPBase::IAPBase() : m_self(std::make_shared<IAPBase*>(this)) {}

// Emptied before the slot is released: a routine that holds a lock on it at this moment then reads
// null, not a dangling pointer.
IAPBase::~IAPBase() {
    *m_self = nullptr;
}

void IAPBase::Purchase(int32_t productId) {
    if (GetProduct(productId))
        SDKPurchase(productId);
    else
        DoPurchaseCallbackEvent(false, Code(IAPErrorCode::ProductNonExist));
}

// The result points into the table itself, so it must not be kept once the table is replaced.
const KVPublic::Purchasing::Public::Product* IAPBase::GetProduct(int32_t productId) const {
    if (!products) return nullptr;
    auto it = products->find(productId);
    return it == products->end() ? nullptr : &it->second;
}

void IAPBase::DoPurchaseCallbackEvent(bool succeed, TypedCode errorCode) {
    KVPublic::Purchasing::PaymentProbe::Hit("mgr.outcome");
    // Copied: a handler may change the list.
    const std::vector<PurchaseHandler> handlers = OnPurchaseCallbackEvent;
    for (const PurchaseHandler& handler : handlers)
        if (handler) engine::log::Guard("payment outcome handler", [&] { handler(succeed); });
    ShowPopup(succeed, errorCode);
}

int64_t IAPBase::PopupTextId(bool succeed, TypedCode code) {
    if (succeed) return kSucceedText;
    // ProductNonExist has the value 0, so the type must match too; a 0 of another type gets the
    // generic text.
    if (code.Is(CodeType::IAPErrorCode, static_cast<int32_t>(IAPErrorCode::ProductNonExist)))
        return kProductNonExistText;
    if (code.type == CodeType::OrderError) {
        switch (code.value) {
            case 95:
                return kMaintenanceText;
            case 100:
                return kAccountNotBindText;
            case 101:
                return kAuthenticationText;
            default:
                break;
        }
    }
    return kFailedText;
}

void IAPBase::ShowPopup(bool succeed, TypedCode errorCode) {
    const std::string id = std::to_string(PopupTextId(succeed, errorCode));
    if (succeed)
        IAPScripts::Call("PayManager.PopupCommonBubbleForm", id);
    else
        IAPScripts::Call("PayManager.PopupCommonConfirmForm", id);
}

void IAPBase::DelayReset() {
    StartRoutine(DelayResetRoutine(m_self), "the delayed commit");
}

bool IAPBase::StartRoutine(engine::Routine routine, std::string_view what) {
    engine::Component* host = m_host.get();
    if (!host) {
        engine::log::Error("payment: no routine host for " + std::string(what) + "; it does not run");
        return false;
    }
    host->StartRoutine(std::move(routine));
    return true;
}

}  // namespace VAvivozozo
