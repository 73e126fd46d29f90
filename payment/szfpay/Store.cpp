/*
 * Takes one card payment through order, POST and answer, and reports the result to the caller's
 * callback. InitiatePurchase checks the input and settings, then asks for an order;
 * GetOrderSucceed encrypts, signs and posts the card data, and OnHttpCallback turns the answer
 * into a code and a text. The phase and the purchase number tie each asynchronous reply to its
 * purchase, so both must be set before a request goes out. End resets the phase and drops the
 * callback, which makes late replies stale.
 */
#include "payment/szfpay/Store.h"

#include <charconv>
#include <exception>
#include <optional>
#include <utility>

#include "accounts/plinth/Sign.h"
#include "engine/Log.h"
#include "engine/http/WebForm.h"
#include "engine/text/Json.h"
#include "framework/Secrets.h"
#include "framework/sdk/cryptography/Des.h"
#include "framework/sdk/webutil/HttpClient.h"
#include "payment/PaymentProbe.h"
#include "payment/public/ChannelOrder.h"
#include "payment/public/WebChannel.h"
#include "payment/szfpay/HttpResult.h"
#include "payment/szfpay/RegisterErrorPrompt.h"

namespace KVPublic::Purchasing::SzfPay {

using Public::KVStore;
using Public::LogUtil;
using Public::WebChannel;

namespace {

constexpr int32_t kStore = static_cast<int32_t>(KVStore::SzfPay);

// An exception derived from std::exception stops here and is logged, so a failing callback does
// not unwind into the broker or the HTTP completion.
void Call(const Store::Callback& callFunc, TypedCode code, const std::string& text) {
    if (!callFunc) return;
    try {
        callFunc(code, text);
    } catch (const std::exception& e) {
        engine::log::Exception(std::string("SzfPay callback: ") + e.what());
    }
}

// The ranges are fixed ASCII, so the locale plays no part and the bytes of a non-ASCII character
// are refused. Empty text is refused too.
bool CardText(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// The decimal integer of the whole text, as the service writes its codes.
std::optional<int32_t> Decimal(const std::string& text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    // Requiring p to reach the end refuses trailing characters: "104" gives 104, "104x" gives
    // nothing. A number too large for int32_t fails through ec, as does a leading plus sign or
    // space.
    if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

Store::Store() : m_self(std::make_shared<Store*>(this)) {
    RegisterErrorPrompt::Init();
}

// Destroying m_self is what makes the weak pointer held by an outstanding POST fail to lock.
Store::~Store() = default;

// Joins the values without escaping, so it relies on InitiatePurchase having passed the serial and
// password through CardText.
std::string Store::Payload(const std::string& orderId, const SzfPay::ReqStruct& request) {
    return "order=" + orderId + "&cardmoney=" + std::to_string(request.CardMoney) +
           "&cardsn=" + request.CardSn + "&cardsecret=" + request.CardSecret;
}

// "12345678" becomes "****5678" and "1234" becomes "****". The early return also keeps size() - 4
// from wrapping around on a shorter serial.
std::string Store::MaskedSerial(const std::string& serial) {
    if (serial.size() <= 4) return std::string(serial.size(), '*');
    return std::string(serial.size() - 4, '*') + serial.substr(serial.size() - 4);
}

// Leaves the phase, CallFunc and the kept request alone, so refusing a second start does not
// disturb the purchase under way.
void Store::Refuse(const Callback& callFunc, Code code, const std::string& text) {
    Logger.Log("InitiatePurchase Error: " + text);
    Call(callFunc, Typed(code), text);
}

void Store::InitiatePurchase(SzfPay::ReqStruct reqStruct, Callback callFunc) {
    // The guard reads the phase, not m_inProgress: once an answer has arrived a new start is
    // accepted, even while PurchaseInProgress still returns true.
    if (m_phase == Phase::Ordering || m_phase == Phase::Posting)
        return Refuse(callFunc, Code::Error_106, "purchasing in progress");
    if (!CardText(reqStruct.CardSn) || !CardText(reqStruct.CardSecret))
        return Refuse(callFunc, Code::Error_917, "invalid card data");
    if (reqStruct.CardMoney < 0 || reqStruct.CardMoney > 65535)
        return Refuse(callFunc, Code::Error_915, "invalid face value");
    const auto base = VAvivozozo::Secrets::Find(reqStruct.IsOfficial ? kUrlSetting : kTestUrlSetting);
    if (!base || !WebChannel::SafeBase(*base, !reqStruct.IsOfficial))
        return Refuse(callFunc, Code::Error_HttpError, "invalid web interface address");
    // Checked before the order is requested, so a missing key does not leave an order that could
    // never be posted.
    if (!VAvivozozo::Secrets::Find(kKeySetting))
        return Refuse(callFunc, Code::Error_HttpError, "missing card key");

    // All checks are behind us, so the members may now be replaced. The parameter is moved from
    // here; later code must read the member.
    ReqStruct = std::move(reqStruct);
    Logger.Logf("InitiatePurchase: CardMoney={0}, CardSn={1}", ReqStruct.CardMoney,
                MaskedSerial(ReqStruct.CardSn));
    m_inProgress = true;
    CallFunc = std::move(callFunc);
    m_phase = Phase::Ordering;
    // Numbers each accepted purchase. If purchase 1 is released while posting and purchase 2
    // reaches Posting, the answer to 1 still fails Current because 1 is not 2.
    const uint64_t purchase = ++m_purchase;

    Public::GetOrderFor<Store>(KVStore::SzfPay, Public::KVProduct(ReqStruct.CardMoney), m_self,
                               [purchase](const Store& s) { return s.Current(purchase, Phase::Ordering); });
}

void Store::GetOrderSucceed(int32_t storeType, const std::string& orderID, const Public::Dict&) {
    if (storeType != kStore) {
        Logger.Log("GetOrderSucceed, but store not same");
        // Copied first because End clears CallFunc. Ending before the call leaves the phase Idle,
        // so the callback may start another purchase at once.
        const Callback callFunc = CallFunc;
        End();
        Call(callFunc, Typed(Code::Error_ResultCode), "store not same");
        return;
    }
    Logger.Log("GetOrderSucceed");
    engine::WebForm form;
    std::string url;
    // Covers reading the settings, encrypting, signing and filling the form, so a failure in any
    // of them ends the purchase before anything is posted.
    try {
        const std::string key = VAvivozozo::Secrets::Get(kKeySetting);
        OlSdk::Plinth::TextMap fields{{"data", Cryptography::Des::Encrypt(Payload(orderID, ReqStruct), key)},
                                      {"gate", ReqStruct.Gate}};
        // Signs after "data" and "gate" are in place and before the form is filled, since the loop
        // below must also copy the fields that signing adds.
        Cryptography::Web::Sign::UrlSignature(kPath, fields);
        for (const auto& [name, value] : fields) {
            Logger.Logf("{0}={1}", name, LogUtil::Redacted(value.value_or("")));
            form.AddField(name, value.value_or(""));
        }
        url = VAvivozozo::Secrets::Get(ReqStruct.IsOfficial ? kUrlSetting : kTestUrlSetting) + kPath;
    } catch (const std::exception& e) {
        // The texts of these errors name settings, never a value.
        Logger.Log(std::string("GetOrderSucceed Error: ") + e.what());
        const Callback callFunc = CallFunc;
        End();
        Call(callFunc, Typed(Code::Error_HttpError), "request not made");
        return;
    }
    Logger.Log("Url=" + url);
    // Set before Post, so the completion finds the phase that Current expects.
    m_phase = Phase::Posting;
    std::weak_ptr<Store*> self = m_self;
    const uint64_t purchase = m_purchase;
    WebUtil::HttpClient::Post(url, form, [self, purchase](engine::WebRequest& request) {
        auto s = self.lock();
        if (!s) return;
        if (!(*s)->Current(purchase, Phase::Posting)) {
            (*s)->Logger.Logf("OnHttpCallback, but the purchase has ended: code={0}", request.ResponseCode());
            return;
        }
        (*s)->m_phase = Phase::Answered;
        PaymentProbe::Hit("szf.answer.received");
        (*s)->OnHttpCallback(request);
    });
    PaymentProbe::Hit("szf.post.sent");
}

// Passes the broker's code on unchanged, unless the refusal names another store.
void Store::GetOrderFailed(int32_t storeType, TypedCode errorCode) {
    const Callback callFunc = CallFunc;
    if (storeType != kStore) {
        Logger.Log("---- GetOrderFailed, but store not same ---");
        End();
        Call(callFunc, Typed(Code::Error_ResultCode), "store not same");
        return;
    }
    Logger.Log("GetOrderFailed");
    End();
    Call(callFunc, errorCode, "GetOrderFailed");
}

void Store::OnHttpCallback(engine::WebRequest& request) {
    // The callback may end the purchase or start another; it is called from a copy.
    const Callback callFunc = CallFunc;
    const std::string body = request.Text();
    // Transport failures come first; the next branch catches a status other than 200 that the
    // request does not flag as an error.
    if (request.IsHttpError() || request.IsNetworkError()) {
        const std::string error = WebChannel::ErrorText(request);
        Logger.Log("OnHttpCallback Error:" + error);
        Call(callFunc, Typed(Code::Error_HttpError), error);
    } else if (request.ResponseCode() != 200) {
        Call(callFunc, Typed(Code::Error_HttpError), "httpCode != 200");
    } else {
        std::string reason;
        std::optional<engine::Json> json = engine::json::TryParse(body, &reason);
        HttpResult result;
        if (json) {
            try {
                engine::json::FromJson(*json, result);
            } catch (const std::exception& e) {
                // Well-formed JSON that does not fit HttpResult is treated like unparsable text,
                // with the exception's message as the reason.
                json.reset();
                reason = e.what();
            }
        }
        if (!json) {
            Call(callFunc, Typed(Code::Error_JsonParse), "context=" + body + ", exception=" + reason);
            return;
        }
        // With code 0, msg "104" reports 104 and an empty text, while msg "ok" reports Error_Parse
        // and "ok". A nonzero code skips msg and hands over the whole body.
        if (result.code != 0) {
            Call(callFunc, Typed(Code::Error_ResultCode), body);
        } else if (auto code = Decimal(result.msg)) {
            Call(callFunc, Typed(*code), "");
        } else {
            Call(callFunc, Typed(Code::Error_Parse), result.msg);
        }
    }
    Logger.Logf("OnHttpCallback code={0}, data={1}", request.ResponseCode(), body);
}

// Leaves m_purchase as it is: the Idle phase already fails Current for outstanding replies, and
// the next start takes a new number.
void Store::End() {
    m_inProgress = false;
    CallFunc = nullptr;
    m_phase = Phase::Idle;
}

// The callback is dropped without being called, so the caller hears nothing more of this purchase.
void Store::Release() {
    End();
}

void Store::Clear() {
    End();
}

}  // namespace KVPublic::Purchasing::SzfPay
