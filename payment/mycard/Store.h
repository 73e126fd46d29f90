#pragma once
// KVPublic::Purchasing::MyCard::Store: the MyCard store binding. One attempt at a time: an order from the
// order broker (store MyCard, with the server's authorisation code "MyCardAutoCode"), then the payment in the
// Java MyCard activity, whose result comes back as an engine message to "MyCardPay_GameObject". A paid
// result is kept in the keychain as the receipt of its order before the purchase callback hears Succeed;
// ToCosume commits every kept receipt, and each is erased only when the server acknowledged that very order.
//
// The purchase callback is called at most once per attempt, with a Code (CodeType::MyCardCode) or the
// broker's refusal (CodeType::OrderError, CodeType::BrokerError); only Code::Succeed means paid. An attempt
// started while another runs is only logged and gets no callback. Clear ends the attempt without a callback.
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing::MyCard {

class Store {
public:
    using Callback = std::function<void(TypedCode code, const std::string& message)>;

    static constexpr const char* LogKey = "MyCard";

    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    void InitiatePurchase(int32_t productId, bool sandbox, Callback callback);
    // Commits the kept receipts, if any.
    void ToCosume();
    // Ends the attempt in progress without a callback.
    void Clear();

    bool PurchaseInProgress() const { return purchaseInProgress_; }
    bool SandBoxMode() const { return sandBoxMode_; }
    // The order id of the latest attempt that received one.
    const std::string& OrderID() const { return orderId_; }

private:
    bool purchaseInProgress_ = false;
    bool sandBoxMode_ = true;
    std::string orderId_;
    Callback callFunc_;
};

}  // namespace KVPublic::Purchasing::MyCard
