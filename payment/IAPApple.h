#pragma once
// VAvivozozo::IAPApple: the purchase manager's Apple channel adapter (EPayChannel::IAPApple), over the shared
// Apple store binding (KVPublic::Purchasing::Apple::Store). No state of its own; the product table is the
// base's.
//
// Init logs the warning "------------------ Apple Pay Init ------------------" and asks the store for the
// details of the products of the list "IAP"/"apple" (IAPProductList, the grammar of the "google" list), with
// OnInitialized and OnResultCode. OnInitialized replaces the product table with the built products, keyed
// by game id; OnResultCode only logs. SDKPurchase hands the id to the store's InitiatePurchase; its success
// delivers a successful outcome at once, with no delayed commit (the binding commits the receipt itself as
// soon as it is paid), its failure a failed outcome with the store's code. Reset is the store's Clear, then
// the commit of every kept receipt (ComsumeLocal).
//
// Against the adapter as the game describes it, each closing a fault:
// - The details are asked for the products of a list, not for none: an empty query leaves the table empty
//   and every Apple purchase fails with ProductNonExist. A bad line of the list is skipped (logged).
// - A game id built twice keeps its first product (the others logged) instead of raising and leaving the
//   old table.
// - A purchase the store refuses without a callback (one already running) fails at once, and Reset while a
//   purchase waits ends it with a failed outcome (Clear drops its callbacks): every Purchase gets exactly
//   one outcome.
// - Reset commits the kept receipts too, as the other channels do at a reset: the binding commits them at
//   construction, which the scripts run before they have a game connection, and before a purchase, so a
//   receipt whose commit went nowhere (kept across a restart, or lost with the connection) would otherwise
//   wait for the next purchase.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "payment/IAPBase.h"
#include "payment/public/Product.h"
#include "payment/public/TypedCode.h"

namespace VAvivozozo {

class IAPApple : public IAPBase {
public:
    static constexpr const char* kProductList = "apple";

    IAPApple();
    ~IAPApple() override;

    void Init() override;
    void Reset() override;
    void SDKPurchase(int32_t product) override;

    void OnInitialized(const std::vector<KVPublic::Purchasing::Public::Product>& products);
    void OnResultCode(KVPublic::Purchasing::TypedCode code, const std::string& msg);
    void OnPurchaseSucceed();
    void OnPurchaseFailed(KVPublic::Purchasing::TypedCode code, const std::string& msg);

private:
    bool m_waiting = false;  // a purchase the store accepted has not had its outcome yet
};

}  // namespace VAvivozozo
