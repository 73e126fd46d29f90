#pragma once
// KVPublic::Purchasing::GooglePlay::Listener: how the Google Play store binding (Store.h) reports to the
// game side (the purchase manager's Google channel adapter implements it). Called on the main thread.
//
// OnResultCode carries a code of CodeType::GoogleResultCode together with what it ends, so that only the
// failures of a purchase end a purchase the game waits for:
//   Purchase  the purchase begun by an accepted InitiatePurchase failed (order refused, buy cancelled or
//             failed, another sku bought); that purchase is over;
//   Refused   InitiatePurchase refused the request at once, inside the call (not connected: 4001
//             CODE_ERROR_BUY_INIT; a purchase running: 4003 CODE_ERROR_BUY_TRY_LATER; a product it does not
//             hold: 4002 CODE_ERROR_BUY_PARAMS); a purchase already running goes on;
//   Store     anything else (the store connection failed, a batch of details failed): no purchase ends.
// Each accepted InitiatePurchase ends with exactly one OnPurchaseSucceed or one OnResultCode of Purchase,
// unless ResetPurchase dropped it first (then with neither).
#include <cstdint>
#include <vector>

#include "payment/public/Product.h"
#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing::GooglePlay {

enum class ResultOf { Store, Purchase, Refused };

class Listener {
public:
    virtual ~Listener() = default;

    // The store connection is up.
    virtual void OnInitializeSucceed() = 0;
    // The products built so far, every batch up to now.
    virtual void OnInitProductSucceed(const std::vector<Public::Product>& products) = 0;
    // The purchase of that game product was confirmed by the store.
    virtual void OnPurchaseSucceed(int32_t productID) = 0;
    // A consume confirmed through the purchase runner's consume callback (nothing installs that callback).
    virtual void OnConsumeSucceed() = 0;
    // A failure, with what it ends (above).
    virtual void OnResultCode(TypedCode code, ResultOf of) = 0;
};

}  // namespace KVPublic::Purchasing::GooglePlay
