#pragma once
// KVPublic::Purchasing::SzfPay::Store: the prepaid-card channel. The player gives a card's face value, serial
// number and password; the store asks the payment server for an order through the order broker (store
// SzfPay, the face value as the game product id, the device type alone), then sends the card data,
// DES-encrypted together with the order id, as a signed form POST to the maker's card web interface, which
// passes it on to the card payment service and credits the order itself. Its answer, a code of that service,
// goes to the caller. Nothing in the program makes a store: it is a channel for a caller that does (not
// reachable from the scripts).
//
// The request (docs/formats.md, "Prepaid-card request"): the payload "order=<id>&cardmoney=<face
// value>&cardsn=<serial>&cardsecret=<password>" encrypted with KVPublic::Cryptography::Des under the setting
// SZF_KEY as "data"; "gate"; then "signmode" and "sign" of the request signature
// (KVPublic::Cryptography::Web::Sign over the path "/dk/szfms_pay"), POSTed to the setting IAP_URL
// (IsOfficial) or IAP_URL_TEST followed by "/dk/szfms_pay".
//
// The answer reaches the callback with a code (Code.h, or the broker's code of a refused order) and a text:
//   network or HTTP error          Error_HttpError and the request's error text ("timeout" for a time-out)
//   a status other than 200        Error_HttpError and "httpCode != 200"
//   not JSON                       Error_JsonParse and "context=<body>, exception=<reason>"
//   code not 0                     Error_ResultCode and the body
//   code 0, msg not a number       Error_Parse and msg
//   code 0, msg a number           that number as a Code (a number without a name stays a number) and ""
// The answer does not end the purchase: PurchaseInProgress stays until Release, Clear or a refusal.
//
// Sound forms of the channel:
// - The serial number and the password must be ASCII letters and digits (they go unescaped into the
//   payload, whose "&" and "=" the web interface splits at): anything else is refused before any order with
//   Error_917 and "invalid card data". A face value outside 0..65535 (the order request's product id) is
//   refused with Error_915 and "invalid face value". An address setting that is missing or unsafe (IAP_URL
//   must be https; IAP_URL_TEST may be plain http only on the loopback) is refused with Error_HttpError and
//   "invalid web interface address"; without the setting SZF_KEY (the key is a setting, never built in) the
//   start is refused with Error_HttpError and "missing card key".
// - A start while the order request or the POST of a purchase is outstanding is refused with Error_106 and
//   "purchasing in progress" to the new caller; the purchase in progress keeps its card and its callback.
// - An order reply or refusal for another store ends the purchase with Error_ResultCode and "store not
//   same". An order reply or a web answer of a purchase that has ended (Release, Clear, a refusal) calls
//   nothing and posts nothing; a store destroyed with a request outstanding is never called.
// - Every callback is called only when set. The password, the payload, the signature, the key and the salt
//   are never logged; the serial is logged masked to its last 4 characters, the form's fields by length.
//
// Probe points (PaymentProbe): "szf.post.sent" once the POST is on its way, "szf.answer.received" when the
// answer of the purchase in progress arrives, before anything is called.
//
// Main thread only (the caller's calls, the broker's actions, the HTTP completion).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/http/WebRequest.h"
#include "payment/public/LogUtil.h"
#include "payment/public/PubInterface.h"
#include "payment/szfpay/Code.h"
#include "payment/szfpay/ReqStruct.h"

namespace KVPublic::Purchasing::SzfPay {

class Store {
public:
    using Callback = std::function<void(TypedCode code, const std::string& text)>;

    static constexpr const char* kPath = "/dk/szfms_pay";
    static constexpr const char* kUrlSetting = "IAP_URL";
    static constexpr const char* kTestUrlSetting = "IAP_URL_TEST";
    static constexpr const char* kKeySetting = "SZF_KEY";

    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool PurchaseInProgress() const { return m_inProgress; }
    void PurchaseInProgress(bool value) { m_inProgress = value; }

    void InitiatePurchase(SzfPay::ReqStruct reqStruct, Callback callFunc);
    // Both end the purchase: PurchaseInProgress false, CallFunc none.
    void Release();
    void Clear();

    // The broker's actions for the purchase in progress.
    void GetOrderSucceed(int32_t storeType, const std::string& orderID, const Public::Dict& getDict);
    void GetOrderFailed(int32_t storeType, TypedCode errorCode);
    // The completion of the purchase's POST.
    void OnHttpCallback(engine::WebRequest& request);

    // The plain card payload of an order (before encryption).
    static std::string Payload(const std::string& orderId, const SzfPay::ReqStruct& request);
    // The serial as the log shows it: every character but the last 4 as "*" (all of a serial of 4 or less).
    static std::string MaskedSerial(const std::string& serial);

    Public::LogUtil Logger{"SzfPay"};
    Callback CallFunc;
    SzfPay::ReqStruct ReqStruct;

private:
    enum class Phase { Idle, Ordering, Posting, Answered };
    void Refuse(const Callback& callFunc, Code code, const std::string& text);
    void End();
    // The purchase number an answer belongs to is still the one in progress, in `phase`.
    bool Current(uint64_t purchase, Phase phase) const { return purchase == m_purchase && m_phase == phase; }

    bool m_inProgress = false;
    Phase m_phase = Phase::Idle;
    uint64_t m_purchase = 0;
    // Shared with the actions and completions outstanding, which call nothing once the store is gone.
    std::shared_ptr<Store*> m_self;
};

}  // namespace KVPublic::Purchasing::SzfPay
