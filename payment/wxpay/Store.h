#pragma once
// KVPublic::Purchasing::WxPay::Store: the WeChat Pay channel. It asks the payment server for a WeChat Pay
// order through the order broker (store WxPay, whose order dictionary carries "wxtype" "APP"), hands the
// signed payment parameters of the order reply to the app's Java class (Native), which opens WeChat, and
// reports the outcome to its caller as a code (Code.h, or the broker's code of a refused or failed order)
// and a text. The channel sends no receipt: the payment server learns of the payment from WeChat's own
// server. Nothing in the program makes a store: it is a channel for a caller that does (not reachable from
// the scripts).
//
// The payment request handed to Java (docs/formats.md, "WeChat Pay payment request"), in this order:
// "Stamp", "PrePayID", "Sign", "Nonce" (the reply's "Stamp", "PrepayID", "Sign", "Nonce"), "Partner" (the
// reply's "WXPartner" DES-decrypted under Define::DEC_STR), "AppID" (the purchase's), "Package"
// ("Sign=WXPay"). The reply's "WXAppID" and the order id are not part of it.
//
// What reaches the callback:
//   a purchase refused at its start          Error_Params, "appID missing" (no order is asked for)
//   a refusal or failure of the order        the broker's code, "server ErrorCode=<value>"
//   a reply or refusal for another store     Error_MissOrderInfo, "StoreType match error"
//   a reply lacking a parameter              Error_MissOrderInfo, "MissOrderInfo" (Java is not called)
//   a Java error of initiatePay              Error_SDKError, the error's text
//   the Java answers                         OpenSDK and the text (the purchase goes on), then one final
//                                            code (a number without a name stays a number) and the text
// A text that is empty reaches the callback as "null". Apart from OpenSDK the callback hears one result per
// purchase, after the purchase has ended (so it may start the next one).
//
// Sound forms of the channel: a reply value that is empty counts as missing, and so does a "WXPartner" that
// does not decrypt; a reply or refusal for another store ends the purchase (it would otherwise never end);
// an answer without "code" or not readable is Error_SDKError, never Succeed (MessageMono.h); the callback is
// called only when set; "dict key=<key>, value=<len=N>" logs lengths only, and the order id is logged as its
// length. Java answers are taken only while a request is with Java; once a purchase has ended (its result,
// Clear) a late answer or order reply is logged and calls nothing, and a store destroyed is never called.
//
// Probe point (PaymentProbe): "wx.initiatePay.called" once Java took the request.
//
// Main thread only (the caller's calls, the broker's actions, the engine message from Java).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "payment/public/LogUtil.h"
#include "payment/public/PubInterface.h"
#include "payment/wxpay/Code.h"
#include "payment/wxpay/Native.h"

namespace KVPublic::Purchasing::WxPay {

class Store {
public:
    using Callback = std::function<void(TypedCode code, const std::string& text)>;

    // Makes the Java bridge (a Java error reaches the caller), points the receiver at this store and
    // registers the prompt texts.
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Starts a purchase of the game product for the WeChat application `appID`; the outcome goes to
    // `callFunc`. While a purchase is in progress the call only logs "purchasing in progress, please wait".
    void InitiatePurchase(int32_t productID, const std::optional<std::string>& appID, Callback callFunc);
    // Ends the purchase in progress without a callback.
    void Clear();

    // The broker's actions for the purchase in progress.
    void GetOrderSucceed(int32_t storeType, const std::string& orderID, const Public::Dict& getDict);
    void GetOrderFailed(int32_t storeType, TypedCode errorCode);
    // The receiver's callback for a Java answer.
    void OnPurchaseResult(TypedCode errorCode, const std::string& errorMsg);

    bool PurchaseInProgress() const { return m_inProgress; }

    // The payment request of an order reply and an application id, in the request's order; `complete` false
    // when a parameter is missing or empty or "WXPartner" does not decrypt (each logged, its entry left out).
    Native::Request BuildRequest(const Public::Dict& reply, const std::string& appID, bool& complete) const;

    Public::LogUtil Logger{"WxPay"};
    Native NativeObj{Logger};
    Callback CallFunc;
    std::string AppID;

private:
    enum class Phase { Idle, Ordering, Paying };
    // Ends the purchase and calls its callback (from a copy) with the result.
    void Finish(TypedCode code, const std::string& text);
    void End();
    bool Current(uint64_t purchase, Phase phase) const { return purchase == m_purchase && m_phase == phase; }

    bool m_inProgress = false;
    Phase m_phase = Phase::Idle;
    uint64_t m_purchase = 0;
    // Shared with the broker's actions and the receiver's callback, which call nothing once the store is
    // gone.
    std::shared_ptr<Store*> m_self;
};

}  // namespace KVPublic::Purchasing::WxPay
