/*
 * Carries one MyCard purchase from order request to callback: InitiatePurchase asks the broker for
 * an order, GetOrderSucceed checks it and starts the Java payment, and the activity's answer
 * arrives through OnGetReceipt and OnSDKResult. For a paid result the receipt handler must run
 * first, since OnSDKResult removes the payment that Answered looks up. Two states run side by
 * side: the attempt (purchaseInProgress_, callFunc_, serial_), closed by End or Clear, and the
 * queue payments_, which outlives it so that a late result still finds its order. ToCosume
 * separately sends the kept receipts.
 */
#include "payment/mycard/Store.h"

#include <optional>
#include <utility>

#include "engine/Log.h"
#include "engine/java/Bridge.h"
#include "engine/text/Format.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"
#include "framework/sdk/cryptography/Des.h"
#include "payment/PaymentProbe.h"
#include "payment/mycard/Code.h"
#include "payment/mycard/LocalData.h"
#include "payment/mycard/Native.h"
#include "payment/mycard/RegisterErrorPrompt.h"
#include "payment/public/Define.h"
#include "payment/public/NetHelper.h"

namespace KVPublic::Purchasing::MyCard {

namespace {

using Public::KVStore;
using Public::LogUtil;
using Public::NetHelper;

constexpr int32_t kMyCard = static_cast<int32_t>(KVStore::MyCard);
// The longest order id the commit's request carries (a one-byte length).
constexpr size_t kMaxOrderId = 255;
// Payments started and never answered that a store keeps for their late results.
constexpr size_t kMaxOpenPayments = 8;

std::optional<Store::Clock::duration>& TimeoutForTest() {
    static std::optional<Store::Clock::duration> timeout;
    return timeout;
}

// A callback of the store that does nothing once the store is gone.
template <class F>
auto Bound(const std::shared_ptr<Store*>& self, F f) {
    // Captures only a weak reference, so a callback held elsewhere does not keep self_ alive. Both
    // tests are needed: lock fails once the cell is freed, and *s is null when the store was
    // destroyed while another running callback still holds the cell.
    return [weak = std::weak_ptr<Store*>(self), f](auto&&... args) {
        if (auto s = weak.lock(); s && *s) f(**s, std::forward<decltype(args)>(args)...);
    };
}

}  // namespace

Store::Store() : self_(std::make_shared<Store*>(this)) {
    sdk_ = Native::GetInstance();
    logger_.Log("init store->" + sdk_->Name() + " (" + sdk_->TypeName() + ")");
    RegisterErrorPrompt::Init();
    LocalData::MoveKeptPair();
}

Store::~Store() {
    *self_ = nullptr;
}

Native* Store::MyCardSDK() const {
    return sdk_.get();
}

Store::Clock::duration Store::PaymentTimeout() {
    return TimeoutForTest().value_or(std::chrono::minutes(15));
}

// Reaches payments already queued too, because they store their start time and not a deadline.
void Store::PaymentTimeoutForTest(Clock::duration timeout) {
    TimeoutForTest() = timeout;
}

// The comparison is strict: with 15 minutes, a payment 14 minutes old blocks and one of exactly 15
// does not. Expired entries are passed over, not removed, so Answered can still match them.
bool Store::PaymentOpen() const {
    const Clock::time_point now = Clock::now();
    for (const Payment& p : payments_)
        if (now - p.started < PaymentTimeout()) return true;
    return false;
}

void Store::InitiatePurchase(int32_t productId, bool sandbox, Callback callback) {
    logger_.Log("InitiatePurchase");
    // Tested before PaymentOpen: while the Java payment runs both conditions hold, and the second
    // caller then gets silence, not Failed.
    if (purchaseInProgress_) {
        logger_.Log("Purchase In Progress");
        return;
    }
    if (PaymentOpen()) {
        // Its result is still to come and belongs to it: a second payment now could not be told apart.
        logger_.Log("Payment In Progress: the last MyCard payment has no result yet");
        if (callback)
            engine::log::Guard("MyCard purchase callback",
                               [&] { callback(ToTypedCode(Code::Failed), "Payment In Progress"); });
        return;
    }
    // The attempt's state is complete before GetOrder is called, so an answer delivered from
    // inside that call would already pass Current.
    purchaseInProgress_ = true;
    callFunc_ = std::move(callback);
    sandBoxMode_ = sandbox;
    // Both broker callbacks carry this number. If attempt 4 is cleared and attempt 5 started, a
    // late answer to 4 fails Current although purchaseInProgress_ is true again.
    const uint64_t serial = ++serial_;
    logger_.Logf("To GetOrder: KVStore={0}, productID={1}", "MyCard", productId);
    NetHelper::GetOrder(
        KVStore::MyCard, Public::KVProduct(productId),
        Bound(self_,
              [serial](Store& s, int32_t store, const std::string& orderId, const Public::Dict& reply) {
                  s.GetOrderSucceed(serial, store, orderId, reply);
              }),
        Bound(self_,
              [serial](Store& s, int32_t store, TypedCode code) { s.GetOrderFailed(serial, store, code); }));
}

void Store::GetOrderSucceed(uint64_t serial, int32_t store, const std::string& orderId,
                            const Public::Dict& reply) {
    // Comes before any write, so a stale answer can neither replace orderId_ nor end the newer
    // attempt.
    if (!Current(serial)) {
        logger_.Log("GetOrderSucceed of an ended attempt, ignored");
        return;
    }
    if (store != kMyCard) {
        logger_.Logf("Store Type not Match: {0}!={1}", store, kMyCard);
        End(ToTypedCode(Code::Failed), "Store Type not Match");
        return;
    }
    orderId_ = orderId;
    logger_.Logf("GetOrderSucceed storeType={0}, orderID={1}", store, LogUtil::Redacted(orderId));
    const Public::DictValue* value = Public::Find(reply, "MyCardAutoCode");
    // An absent entry, one of another type and an empty text all end up on the same failure path.
    const std::string* code = value ? std::get_if<std::string>(value) : nullptr;
    if (!code || code->empty()) {
        logger_.Log("---- Not Find Purchase Param in Dict----");
        End(ToTypedCode(Code::Failed), "GetOrderFailed");
        return;
    }
    if (orderId.empty() || orderId.size() > kMaxOrderId) {
        // Paid, its receipt could never be committed: nothing is paid then.
        engine::log::Error(engine::text::Format(
            "MyCard order id of {0} bytes cannot be committed; the payment is not started", orderId.size()));
        End(ToTypedCode(Code::Failed), "GetOrderFailed");
        return;
    }
    logger_.Logf("MyCardAutoCode arrived: {0}", LogUtil::Redacted(*code));
    if (!sdk_) sdk_ = Native::GetInstance();
    // Queued before the Java call, so a result arriving during it would find its order. With 8
    // entries waiting, the ninth pushes out the oldest; the new one stays last, which the catch
    // below relies on.
    payments_.push_back({orderId, serial, Clock::now()});
    if (payments_.size() > kMaxOpenPayments) payments_.pop_front();
    PaymentProbe::Hit("mycard.start.called");
    try {
        sdk_->StartPayment(
            sandBoxMode_, *code,
            Bound(self_, [](Store& s, TypedCode c, const std::string& m) { s.OnSDKResult(c, m); }),
            Bound(self_, [](Store& s, const std::string& receipt) { s.OnGetReceipt(receipt); }));
    } catch (const std::exception& e) {
        // Left in the queue, the entry would make PaymentOpen refuse purchases for a payment that
        // never began. It goes before End, whose callback may start a new purchase at once.
        payments_.pop_back();
        engine::log::Error(std::string("MyCard payment not started: ") + e.what());
        End(ToTypedCode(Code::Failed), "GetOrderFailed");
    }
}

void Store::GetOrderFailed(uint64_t serial, int32_t store, TypedCode code) {
    if (!Current(serial)) {
        logger_.Log("GetOrderFailed of an ended attempt, ignored");
        return;
    }
    logger_.Logf("GetOrderFailed ErrorCode={0}", code.value);
    if (store != kMyCard) {
        logger_.Logf("Store Type not Match: {0}!={1}", store, kMyCard);
        End(ToTypedCode(Code::Failed), "Store Type not Match");
        return;
    }
    // The broker's own typed code is passed through, so the caller can tell its refusals from this
    // store's Failed.
    End(code, "GetOrderFailed");
}

// Depends on Native's CurrentPayload, so it is meaningful only while a message's callbacks run.
// With orders A and B open, in that order, a FacTradeSeq of "A" gives A; a payload that is no JSON
// object, or names neither, gives B. The iterator lasts only until payments_ changes.
std::deque<Store::Payment>::iterator Store::Answered() {
    if (payments_.empty()) return payments_.end();
    const std::string payload = sdk_ ? sdk_->CurrentPayload : std::string();
    if (std::optional<engine::Json> j = engine::json::TryParse(payload); j && j->is_object()) {
        const auto seq = j->find("FacTradeSeq");
        if (seq != j->end() && seq->is_string())
            for (auto p = payments_.begin(); p != payments_.end(); ++p)
                if (p->order == seq->get<std::string>()) return p;
    }
    return payments_.end() - 1;
}

// Leaves the payment in the queue, because OnSDKResult looks it up again for the same message.
void Store::OnGetReceipt(const std::string& receipt) {
    const auto payment = Answered();
    const std::string order = payment != payments_.end() ? payment->order : lastPaidOrder_;
    if (order.empty()) {
        engine::log::Error(
            engine::text::Format("MyCard receipt without a payment dropped (length {0})", receipt.size()));
        return;
    }
    logger_.Log("Get Receipt" + LogUtil::Redacted(receipt));
    LocalData::Keep(order, receipt);
    PaymentProbe::Hit("mycard.receipt.saved");
}

void Store::OnSDKResult(TypedCode code, const std::string& message) {
    const auto answered = Answered();
    if (answered == payments_.end()) {
        logger_.Log("MyCard result without an open payment, no callback");
        return;
    }
    // Copied first, since the erase invalidates the iterator and the order and serial are still
    // needed.
    const Payment payment = *answered;
    payments_.erase(answered);
    // Set for each matched result, Failed and Cancel included, and before the Current test, so an
    // ended attempt's order is remembered too.
    lastPaidOrder_ = payment.order;
    if (!Current(payment.serial)) {
        logger_.Log("MyCard result of an ended attempt, no callback");
        return;
    }
    End(code, message);
}

// The callback is moved out and the attempt closed before it runs, so it may call InitiatePurchase
// itself without being refused or having its new callback overwritten. The explicit null is needed
// because a moved-from std::function has an unspecified value.
void Store::End(TypedCode code, const std::string& message) {
    Callback callback = std::move(callFunc_);
    callFunc_ = nullptr;
    purchaseInProgress_ = false;
    if (callback) engine::log::Guard("MyCard purchase callback", [&] { callback(code, message); });
}

void Store::ToCosume() {
    for (const LocalData::Entry& entry : LocalData::Pending()) {
        if (entry.order.empty() || entry.receipt.empty()) continue;
        std::string receipt;
        // Caught inside the loop, so one receipt that cannot be encrypted does not hold back those
        // after it.
        try {
            receipt = engine::text::FormEscape(
                Cryptography::Des::Encrypt(entry.receipt, Public::Define::ENC_STR()));
        } catch (const std::exception& e) {
            engine::log::Error(std::string("MyCard receipt not committed: ") + e.what());
            continue;
        }
        NetHelper::SendPayResult(KVStore::MyCard, receipt, entry.order, Public::ValidateFuncID::Normal,
                                 Bound(self_, [](Store& s, int32_t store, const std::string& id) {
                                     s.OnSendPayResultReply(store, id);
                                 }));
    }
}

void Store::OnSendPayResultReply(int32_t store, const std::string& orderId) {
    if (store != kMyCard) return;
    logger_.Log("OnSendPayResultReply");
    if (LocalData::Erase(orderId)) PaymentProbe::Hit("mycard.receipt.erased");
}

// Lowering the flag is enough for Current to reject later answers. payments_ stays, so a payment
// still running in the activity can have its receipt kept under its order.
void Store::Clear() {
    purchaseInProgress_ = false;
    callFunc_ = nullptr;
}

}  // namespace KVPublic::Purchasing::MyCard
