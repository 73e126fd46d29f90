#pragma once
// VAvivozozo::IAPMyCard: the purchase manager's MyCard channel adapter (EPayChannel::IAPMyCard), over the
// MyCard store binding (KVPublic::Purchasing::MyCard::Store).
//
// Init makes the store and, when the product table does not exist yet, fills it from the list "IAP"/"mycard"
// (IAPProductList): each line a product with the currency "NT$", its price and the price text "NT$ <price>"
// (the digits as written). SDKPurchase logs "MyCard Pay SandBoxMode: True" (or "False", GameConstant's
// isSandBoxMode) and hands the id, the flag and OnPurchaseResult to the store. OnPurchaseResult looks the
// code's prompt up, writes the error line "----[MyCard] OnPurchaseResult resultCode={0}, msg={1},
// prompt={2}----" (the message in place of an empty prompt) and delivers the outcome; a success starts the
// delayed commit. Reset is the store's ToCosume (the kept receipts committed), then its Clear.
//
// Against the adapter as the game describes it, each closing a fault (at most one outcome per Purchase, and
// every Purchase gets one):
// - Success is the code MyCard Succeed, type and value, never the value 1 alone: a server refusal with code
//   1 or an unknown reply whose code byte is 1 is a failure.
// - A purchase made while the store's attempt is in progress fails at once (MyCard Failed, "Purchase In
//   Progress"); the running attempt keeps its callback.
// - Reset while a purchase waits ends that purchase with a failed outcome (Clear drops its callback; a late
//   payment result is still kept by the store and committed).
// - A bad line of the list is skipped (logged); Init always completes.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "payment/IAPBase.h"
#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing::MyCard {
class Store;
}

namespace VAvivozozo {

class IAPMyCard : public IAPBase {
public:
    IAPMyCard();
    ~IAPMyCard() override;

    void Init() override;
    void Reset() override;
    void SDKPurchase(int32_t product) override;

    void OnPurchaseResult(KVPublic::Purchasing::TypedCode code, const std::string& msg);

    std::unique_ptr<KVPublic::Purchasing::MyCard::Store> store;

private:
    bool m_waiting = false;  // an attempt the store accepted has not had its result yet
};

}  // namespace VAvivozozo
