#pragma once
// KVPublic::Purchasing::Public::NetHelper: the static order broker between the store bindings and the
// payment transport (PubInterface). A binding asks it for a server order before it opens the store's
// payment, and hands it the store's receipt afterwards; the transport calls its three reply entry points.
//
// Order requests. GetOrder builds the order dictionary ("platform", the device type; for the Apple and
// Google stores then "currency" and "price", the price as "#0.00"; for WeChat Pay then "wxtype" "APP") and
// sends it. One request is on the wire at a time: a GetOrder made while one waits is queued and sent when
// the one on the wire has its reply or refusal, so that every reply goes to the request it answers. The reply
// calls that request's success action, with the order id of the Apple and Google stores turned from the
// server's DEC_STR cipher into the ENC_STR cipher the bindings use (Define.h); a refusal calls its failure
// action with the server's code as an OrderError. Either action is taken off the broker before it is called,
// so it may make a new request at once. A request fails, always through its failure action and exactly once,
// with a code of CodeType::BrokerError:
//   NoTransport   no transport installed, or Release while it waited;
//   NoConnection  the transport has no game connection (as the transport says);
//   BadRequest    a negative price, or a request the transport finds out of the protocol's limits;
//   BadOrderId    the order id of an Apple or Google reply does not decrypt (empty, not hexadecimal, another
//                 key);
//   Timeout       no answer within the order time-out (the setting "PaymentOrderTimeout", seconds, 30 when
//                 absent; Tick, run every frame by the payment's install, checks it); the late answer that
//                 may still come is discarded, and the next request waits for it, since an answer names no
//                 request: it is sent once the late answer came, or once a second time-out passed without it
//                 (the answer was lost);
//   Disconnected  the game connection was re-pointed (OnConnectionChanged) while it was on the wire or
//                 queued; a late answer is no longer expected then.
// A reply or refusal with nothing on the wire is dropped.
//
// Receipts. SendPayResult puts the reply callback into the reply table under its key (replacing an earlier
// one, keeping its place) and sends the receipt; without a transport it logs an error and sends nothing. An
// acknowledgement (OnS2CGetReply) calls every callback of the table in order (copied first, so a callback
// may change the table); the entries stay, and each binding checks the store and the order id itself.
//
// Every action and callback runs guarded: an exception is one engine exception line. Main thread only; the
// static state is made at first use.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "payment/public/KVStore.h"
#include "payment/public/Product.h"
#include "payment/public/PubInterface.h"
#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing::Public {

enum class ValidateFuncID : int32_t { Normal = 1, Validate = 2 };

class NetHelper {
public:
    using OnOrder = std::function<void(int32_t store, const std::string& orderId, const Dict& reply)>;
    using OnRefusal = std::function<void(int32_t store, TypedCode code)>;
    using OnReply = std::function<void(int32_t store, const std::string& orderId)>;
    using Clock = std::chrono::steady_clock;

    static inline bool IsGameTest = true;  // read by nothing
    static inline int32_t ServerID = 0;    // read by nothing

    static void SetNetObj(PubInterface* transport);
    static PubInterface* GetNetObj();
    static void SetDeviceType(DeviceType type);

    static void GetOrder(KVStore store, const Product& product, OnOrder succeed, OnRefusal failed);
    static void GetOrder(KVStore store, const KVProduct& product, OnOrder succeed, OnRefusal failed);
    // False when nothing was sent.
    static bool SendPayResult(KVStore store, const std::string& receipt, const std::string& orderId,
                              ValidateFuncID key, OnReply callback);
    static void ReleaseRepayFunc(ValidateFuncID key);
    // Releases the transport; the requests waiting fail with NoTransport; the reply table is emptied.
    static void Release();

    // The transport's entry points.
    static void OnS2CGetOrderSucceed(int32_t store, const std::string& orderId, const Dict& reply);
    static void OnS2CGetOrderFailed(int32_t store, int32_t code);
    static void OnS2CGetReply(int32_t store, const std::string& orderId);

    // The game connection behind the transport was re-pointed.
    static void OnConnectionChanged();
    // Fails the request on the wire when the time-out has passed at `now`.
    static void Tick(Clock::time_point now);

    // The order time-out; the setting's value unless a test set one.
    static Clock::duration OrderTimeout();
    static void OrderTimeoutForTest(Clock::duration timeout);
    // Requests on the wire and queued (0 or 1, and the rest).
    static size_t RequestsWaiting();
};

}  // namespace KVPublic::Purchasing::Public
