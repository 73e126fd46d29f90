#pragma once
// KVPublic::Purchasing::MyCard::Store: the MyCard store binding. One attempt at a time: an order from the
// order broker (store MyCard, with the server's authorisation code "MyCardAutoCode"), then the payment in the
// Java MyCard activity (Native, on "MyCardPay_GameObject"), whose result comes back as an engine message. A
// paid result is kept in the keychain as the receipt of its payment's order (LocalData) before the purchase
// callback hears Succeed; ToCosume commits every kept receipt, and each is erased only when the server
// acknowledged that very order.
//
// The purchase callback is called at most once per attempt, with a Code (CodeType::MyCardCode) or the
// broker's failure (CodeType::OrderError, CodeType::BrokerError); only Code::Succeed means paid. An attempt
// started while another runs is only logged and gets no callback. Clear ends the attempt without a callback.
//
// Each Java payment belongs to the attempt that started it: its order id and the attempt's serial are kept
// with it, untouched by Clear, so that its result is kept under its own order and told only to its own
// attempt, never to a later one. While a payment is open a new attempt fails at once (Failed, "Payment In
// Progress"), before any order is asked; after PaymentTimeout (15 minutes) a new payment may start, and the
// open ones stay for their late results. A result answers the open payment its "FacTradeSeq" names, else the
// latest one started (a new activity replaces an older one that never answered); a paid result with no
// payment open is a repeated answer of the latest answered payment and replaces its receipt.
// The broker's answers are checked the same way: an answer to an ended attempt is ignored, an answer for
// another store ends the attempt (Failed, "Store Type not Match"), an order without an authorisation code or
// with an order id the commit could not carry ends it (Failed, "GetOrderFailed"). No log line holds an order
// id, an authorisation code or a receipt. Main thread only.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "payment/public/LogUtil.h"
#include "payment/public/PubInterface.h"
#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing::MyCard {

class Native;

class Store {
public:
    using Callback = std::function<void(TypedCode code, const std::string& message)>;
    using Clock = std::chrono::steady_clock;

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
    Native* MyCardSDK() const;

    // How long an open Java payment holds back a new one.
    static Clock::duration PaymentTimeout();
    static void PaymentTimeoutForTest(Clock::duration timeout);

private:
    struct Payment {
        std::string order;
        uint64_t serial = 0;
        Clock::time_point started;
    };

    void GetOrderSucceed(uint64_t serial, int32_t store, const std::string& orderId,
                         const Public::Dict& reply);
    void GetOrderFailed(uint64_t serial, int32_t store, TypedCode code);
    void OnSDKResult(TypedCode code, const std::string& message);
    void OnGetReceipt(const std::string& receipt);
    void OnSendPayResultReply(int32_t store, const std::string& orderId);
    // Ends the attempt and tells its callback, once.
    void End(TypedCode code, const std::string& message);
    bool Current(uint64_t serial) const { return purchaseInProgress_ && serial == serial_; }
    bool PaymentOpen() const;
    // The open payment the message being handled answers; none when none is open.
    std::deque<Payment>::iterator Answered();

    Public::LogUtil logger_{LogKey};
    engine::Ref<Native> sdk_;
    bool purchaseInProgress_ = false;
    bool sandBoxMode_ = true;
    std::string orderId_;
    Callback callFunc_;
    uint64_t serial_ = 0;
    std::deque<Payment> payments_;  // started, no result yet; oldest first
    std::string lastPaidOrder_;     // the order of the latest payment with a result
    // What the callbacks handed out hold: null once this store is gone.
    std::shared_ptr<Store*> self_;
};

}  // namespace KVPublic::Purchasing::MyCard
