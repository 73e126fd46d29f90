/*
 * Matches order requests with answers that do not say which request they belong to. GetOrder goes
 * through Queue to SendNext, which puts one request on the wire; the transport's reply or refusal
 * passes TakeAnswered, runs the request's action and calls SendNext again. Tick ends a request
 * that has waited too long and then holds back sending until its late answer comes or is given up.
 * All steps share one static State without a lock.
 */
#include "payment/public/NetHelper.h"

#include <deque>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/text/Format.h"
#include "framework/Secrets.h"
#include "framework/sdk/cryptography/Des.h"
#include "payment/public/Define.h"

namespace KVPublic::Purchasing::Public {

namespace {

using Clock = NetHelper::Clock;

constexpr const char* kTimeoutSetting = "PaymentOrderTimeout";
constexpr int kDefaultTimeoutSeconds = 30;

struct Request {
    int32_t store = 0;
    int32_t productId = 0;
    Dict dict;
    NetHelper::OnOrder succeed;
    NetHelper::OnRefusal failed;
    Clock::time_point sentAt{};
};

// A lateAnswers above zero goes with an empty onWire: only a time-out raises it, after taking the
// request off the wire, and SendNext sends nothing until it is back at zero.
struct State {
    PubInterface* transport = nullptr;
    DeviceType deviceType = DeviceType::AndroidPhone;
    std::optional<Request> onWire;
    std::deque<Request> queued;
    int lateAnswers = 0;            // answers of timed-out requests still to come on this connection
    Clock::time_point lateSince{};  // the latest time-out
    bool sending = false;
    std::vector<std::pair<ValidateFuncID, NetHelper::OnReply>> replies;
    std::optional<Clock::duration> timeoutForTest;
};

State& S() {
    static State state;
    return state;
}

TypedCode Broker(BrokerError e) {
    return {CodeType::BrokerError, static_cast<int32_t>(e)};
}

void Fail(Request& request, TypedCode code) {
    if (!request.failed) return;
    NetHelper::OnRefusal failed = std::move(request.failed);
    // The guard keeps an exception of one action from breaking off the loops of the callers; in
    // SendNext that would leave `sending` set and stop all later requests.
    engine::log::Guard("payment order failure", [&] { failed(request.store, code); });
}

// Fails the request on the wire and the queued ones; no late answer is expected any more.
void FailAllWaiting(BrokerError error) {
    State& s = S();
    s.lateAnswers = 0;
    // The requests move to a local list before any action runs, because an action may call
    // GetOrder again. Its new request then enters the emptied queue and is not failed by this
    // loop.
    std::vector<Request> waiting;
    if (s.onWire) waiting.push_back(std::move(*s.onWire));
    // Moving the value out leaves the optional engaged, so the reset is what frees the wire.
    s.onWire.reset();
    for (Request& r : s.queued)
        waiting.push_back(std::move(r));
    s.queued.clear();
    for (Request& r : waiting)
        Fail(r, Broker(error));
}

// Sends queued requests until one is on the wire or none is left; a request that cannot go out fails at
// once. Nothing is sent while the answer of a timed-out request may still come: answers carry nothing that
// names their request, so that answer would be taken for the next request's. Re-entered from a failure
// action (which may request again), it only queues.
void SendNext() {
    State& s = S();
    if (s.sending) return;
    s.sending = true;
    while (!s.onWire && s.lateAnswers == 0 && !s.queued.empty()) {
        Request request = std::move(s.queued.front());
        s.queued.pop_front();
        if (!s.transport) {
            Fail(request, Broker(BrokerError::NoTransport));
            continue;
        }
        std::optional<BrokerError> error;
        try {
            error = s.transport->C2SGetOrder(request.store, request.productId, request.dict);
        } catch (const std::exception& e) {
            engine::log::Exception(e.what());
            // A transport that throws counts as one without a connection, so the loop goes on to
            // the next request.
            error = BrokerError::NoConnection;
        }
        if (error) {
            Fail(request, Broker(*error));
            continue;
        }
        // The clock starts at the send, so time spent in the queue does not count towards the
        // time-out.
        request.sentAt = Clock::now();
        s.onWire = std::move(request);
    }
    s.sending = false;
}

void Queue(KVStore store, int32_t productId, const std::string& currency, const engine::text::Decimal& price,
           NetHelper::OnOrder succeed, NetHelper::OnRefusal failed) {
    Request request;
    request.store = static_cast<int32_t>(store);
    request.productId = productId;
    request.succeed = std::move(succeed);
    request.failed = std::move(failed);
    request.dict.emplace_back("platform", static_cast<int32_t>(S().deviceType));
    if (store == KVStore::AppleAppStore || store == KVStore::GooglePlay) {
        // Refused before it is queued, so the failure action runs before GetOrder returns.
        if (price.IsNegative()) {
            Fail(request, Broker(BrokerError::BadRequest));
            return;
        }
        request.dict.emplace_back("currency", currency);
        request.dict.emplace_back("price", price.Fixed(2));
    } else if (store == KVStore::WxPay) {
        request.dict.emplace_back("wxtype", std::string("APP"));
    }
    S().queued.push_back(std::move(request));
    SendNext();
}

// The request the answer belongs to, taken off the wire; none when the answer is late or unexpected.
std::optional<Request> TakeAnswered(const char* what) {
    State& s = S();
    // While a late answer is awaited nothing is on the wire, so whatever arrives is taken as the
    // late one, whatever its store. The count falls from 1 to 0 and the queue moves on.
    if (s.lateAnswers > 0) {
        --s.lateAnswers;
        engine::log::Warning(engine::text::Format("Payment {0} after its time-out discarded", what));
        SendNext();
        return std::nullopt;
    }
    std::optional<Request> request = std::move(s.onWire);
    s.onWire.reset();
    return request;
}

}  // namespace

void NetHelper::SetNetObj(PubInterface* transport) {
    // Only the pointer changes; a request already on the wire is neither failed nor sent again.
    S().transport = transport;
}

PubInterface* NetHelper::GetNetObj() {
    return S().transport;
}

void NetHelper::SetDeviceType(DeviceType type) {
    S().deviceType = type;
}

void NetHelper::GetOrder(KVStore store, const Product& product, OnOrder succeed, OnRefusal failed) {
    Queue(store, product.KVProductID, product.ISOCurrencyCode, product.Price, std::move(succeed),
          std::move(failed));
}

void NetHelper::GetOrder(KVStore store, const KVProduct& product, OnOrder succeed, OnRefusal failed) {
    Queue(store, product.ProductID, product.ISOCurrencyCode, product.Price, std::move(succeed),
          std::move(failed));
}

bool NetHelper::SendPayResult(KVStore store, const std::string& receipt, const std::string& orderId,
                              ValidateFuncID key, OnReply callback) {
    State& s = S();
    auto it = s.replies.begin();
    while (it != s.replies.end() && it->first != key)
        ++it;
    if (it != s.replies.end())
        it->second = std::move(callback);
    else
        s.replies.emplace_back(key, std::move(callback));
    // The callback is stored before the send, so an acknowledgement arriving during the send finds
    // it. It also stays in the table when nothing was sent, until ReleaseRepayFunc or Release
    // removes it.
    if (!s.transport) {
        engine::log::Error("Payment receipt not sent: no payment transport");
        return false;
    }
    return s.transport->C2SSendPayResult(static_cast<int32_t>(store), receipt, orderId);
}

void NetHelper::ReleaseRepayFunc(ValidateFuncID key) {
    auto& replies = S().replies;
    std::erase_if(replies, [key](const auto& entry) { return entry.first == key; });
}

void NetHelper::Release() {
    State& s = S();
    // The pointer is cleared before the transport is released, and the waiting requests fail last.
    // A failure action that asks for a new order therefore finds no transport and fails at once,
    // instead of reaching the released one.
    if (PubInterface* transport = std::exchange(s.transport, nullptr)) transport->Release();
    s.replies.clear();
    FailAllWaiting(BrokerError::NoTransport);
}

void NetHelper::OnS2CGetOrderSucceed(int32_t store, const std::string& orderId, const Dict& reply) {
    std::optional<Request> request = TakeAnswered("order reply");
    if (!request) return;
    std::string id = orderId;
    bool decrypted = true;
    // The store number in the reply decides this, not the one in the request. For other stores the
    // id passes through unchanged.
    if (store == static_cast<int32_t>(KVStore::AppleAppStore) ||
        store == static_cast<int32_t>(KVStore::GooglePlay)) {
        try {
            id = Cryptography::Des::Encrypt(Cryptography::Des::Decrypt(orderId, Define::DEC_STR()),
                                            Define::ENC_STR());
        } catch (const std::exception&) {
            // The error texts name no key and no text; the order id is not logged either.
            engine::log::Error(engine::text::Format("Payment order id of store {0} does not decrypt", store));
            decrypted = false;
        }
    }
    if (!decrypted) {
        Fail(*request, Broker(BrokerError::BadOrderId));
    } else if (request->succeed) {
        OnOrder succeed = std::move(request->succeed);
        engine::log::Guard("payment order reply", [&] { succeed(store, id, reply); });
    }
    // The action may already have called GetOrder, which fills the wire itself; this call then
    // sends nothing.
    SendNext();
}

void NetHelper::OnS2CGetOrderFailed(int32_t store, int32_t code) {
    std::optional<Request> request = TakeAnswered("order refusal");
    if (!request) return;
    // The action is given the store number of the refusal, not the one the request was made with.
    request->store = store;
    Fail(*request, {CodeType::OrderError, code});
    SendNext();
}

void NetHelper::OnS2CGetReply(int32_t store, const std::string& orderId) {
    // Since the loop runs over copies, a callback that an earlier one removes from the table is
    // still called in this round.
    std::vector<OnReply> callbacks;
    for (const auto& entry : S().replies)
        if (entry.second) callbacks.push_back(entry.second);
    for (const OnReply& callback : callbacks)
        engine::log::Guard("payment acknowledgement", [&] { callback(store, orderId); });
}

void NetHelper::OnConnectionChanged() {
    FailAllWaiting(BrokerError::Disconnected);
    SendNext();
}

void NetHelper::Tick(Clock::time_point now) {
    State& s = S();
    // With a time-out of 30 seconds, a request sent at 0 fails at 30 and lateSince becomes 30. If
    // its answer has not come by 60, the count is cleared here and the next request goes out.
    if (!s.onWire && s.lateAnswers > 0 && now - s.lateSince >= OrderTimeout()) {
        // A second time-out without the late answer: it was lost, and the queue goes on.
        s.lateAnswers = 0;
        engine::log::Warning("Payment order answer lost: no answer after a second time-out");
        SendNext();
        return;
    }
    if (!s.onWire || now - s.onWire->sentAt < OrderTimeout()) return;
    Request request = std::move(*s.onWire);
    s.onWire.reset();
    // Counted before Fail runs, so that a request made by the failure action waits in the queue
    // and cannot be given the late answer.
    ++s.lateAnswers;
    s.lateSince = now;
    Fail(request, Broker(BrokerError::Timeout));
    SendNext();
}

NetHelper::Clock::duration NetHelper::OrderTimeout() {
    if (S().timeoutForTest) return *S().timeoutForTest;
    int seconds = kDefaultTimeoutSeconds;
    // A setting that is not a number, or is zero or negative, leaves the default of 30 seconds in
    // force.
    if (auto text = VAvivozozo::Secrets::Find(kTimeoutSetting))
        if (auto v = engine::text::TryParseInt32(*text); v && *v > 0) seconds = *v;
    return std::chrono::seconds(seconds);
}

void NetHelper::OrderTimeoutForTest(Clock::duration timeout) {
    S().timeoutForTest = timeout;
}

size_t NetHelper::RequestsWaiting() {
    return (S().onWire ? 1 : 0) + S().queued.size();
}

// The first pair with the key wins. The pointer leads into `dict` itself, so it must not be used
// after the dictionary is changed or destroyed.
const DictValue* Find(const Dict& dict, std::string_view key) {
    for (const auto& [k, v] : dict)
        if (k == key) return &v;
    return nullptr;
}

}  // namespace KVPublic::Purchasing::Public
