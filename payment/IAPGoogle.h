#pragma once
// VAvivozozo::IAPGoogle: the purchase manager's Google Play channel adapter (EPayChannel::IAPGoogle), over
// the Google Play store binding (KVPublic::Purchasing::GooglePlay::Store), whose listener it is.
//
// Init makes the store with the store's public key (the setting "GooglePlayPublicKey"). Once the store is
// connected (OnInitializeSucceed: the info line "------------------ Google Pay InitializedSucced
// ------------------"), the product routine reads the list "IAP"/"google" and hands it to the store in
// batches of 11 (IAPProductList), one batch a frame from the routine's first step on. Every detail reply
// (OnInitProductSucceed) adds each product under its game id unless the id is there already (the first
// stays), then runs the Lua chunk "EventManager.Dispatch(EventDefine.INIT_PRODUCT_SUCCESS)". SDKPurchase
// fails at once with no code while the store is not connected, else hands the id to the store and waits
// (isWaitPurchaseCallback). OnPurchaseSucceed ("Google Pay OnPurchaseSucceed = {0}") delivers the success
// and starts the delayed commit. Reset is the store's ResetPurchase, then InitiateConsumeAll with no callback
// (every owned purchase committed, each consumed once the server acknowledged it).
//
// Against the adapter as the game describes it, each closing a fault (at most one outcome per Purchase, and
// every Purchase gets one):
// - Only the failures that end a purchase end it (the store says what a code ends): a code of the store
//   connection or of a detail batch while a purchase waits delivers nothing; a refusal of the store inside
//   InitiatePurchase (not connected, a purchase running, an unknown product) is a failed outcome of that call
//   alone, and a purchase already running keeps waiting.
// - A store confirmation of a purchase that is no longer waited for (dropped by ResetPay) delivers no second
//   outcome; the delayed commit still starts (the money was taken).
// - Reset while a purchase waits ends that purchase with a failed outcome (no code): the store drops it.
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "payment/IAPBase.h"
#include "payment/googleplay/Listener.h"

namespace KVPublic::Purchasing::GooglePlay {
class Store;
}

namespace VAvivozozo {

class IAPGoogle : public IAPBase, public KVPublic::Purchasing::GooglePlay::Listener {
public:
    static constexpr const char* kPublicKeySetting = "GooglePlayPublicKey";

    IAPGoogle();
    ~IAPGoogle() override;

    void Init() override;
    void Reset() override;
    void SDKPurchase(int32_t product) override;

    void OnInitializeSucceed() override;
    void OnInitProductSucceed(const std::vector<KVPublic::Purchasing::Public::Product>& products) override;
    void OnPurchaseSucceed(int32_t productID) override;
    void OnConsumeSucceed() override;
    void OnResultCode(KVPublic::Purchasing::TypedCode errorCode,
                      KVPublic::Purchasing::GooglePlay::ResultOf of) override;

    std::unique_ptr<KVPublic::Purchasing::GooglePlay::Store> m_IAPCore;
    bool isWaitPurchaseCallback = false;

private:
    bool m_refusedInCall = false;
};

}  // namespace VAvivozozo
