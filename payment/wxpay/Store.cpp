/*
 * Runs one purchase at a time through three phases: Idle, Ordering while the broker fetches the
 * order, and Paying while Java has the request. InitiatePurchase starts the order, GetOrderSucceed
 * builds the request and passes it to Java, and OnPurchaseResult takes the answer. Finish is the
 * common exit for results, while Clear ends a purchase silently. The phase together with the
 * purchase number decides whether a late reply or answer still counts.
 */
#include "payment/wxpay/Store.h"

#include <exception>
#include <utility>

#include "engine/Log.h"
#include "framework/sdk/cryptography/Des.h"
#include "payment/PaymentProbe.h"
#include "payment/public/ChannelOrder.h"
#include "payment/public/Define.h"
#include "payment/wxpay/RegisterErrorPrompt.h"

namespace KVPublic::Purchasing::WxPay {

using Public::KVStore;
using Public::LogUtil;

namespace {

constexpr int32_t kStore = static_cast<int32_t>(KVStore::WxPay);

// Logs a std::exception from the caller's callback instead of letting it unwind into the broker or
// the engine message that led here. Finish has already reset the state by then, so a throwing
// callback leaves no purchase open.
void Call(const Store::Callback& callFunc, TypedCode code, const std::string& text) {
    if (!callFunc) return;
    try {
        callFunc(code, text);
    } catch (const std::exception& e) {
        engine::log::Exception(std::string("WxPay callback: ") + e.what());
    }
}

// The text value of a reply key; none when absent, not a text or empty.
std::optional<std::string> Value(const Public::Dict& reply, std::string_view key) {
    const Public::DictValue* v = Public::Find(reply, key);
    if (!v) return std::nullopt;
    const auto* text = std::get_if<std::string>(v);
    if (!text || text->empty()) return std::nullopt;
    return *text;
}

}  // namespace

// The receiver's object is kept across scene loads and can outlive the store, so its callback
// holds only a weak pointer. Once m_self is gone, lock() gives null and the answer is dropped.
Store::Store() : m_self(std::make_shared<Store*>(this)) {
    std::weak_ptr<Store*> self = m_self;
    NativeObj.SetCallBack([self](TypedCode code, const std::string& text) {
        if (auto s = self.lock()) (*s)->OnPurchaseResult(code, text);
    });
    RegisterErrorPrompt::Init();
}

Store::~Store() = default;

void Store::InitiatePurchase(int32_t productID, const std::optional<std::string>& appID, Callback callFunc) {
    Logger.Log("InitiatePurchase");
    // The running purchase keeps its own callback; the callFunc of the refused call is dropped
    // without being called.
    if (m_inProgress) {
        Logger.Log("purchasing in progress, please wait");
        return;
    }
    if (!appID || appID->empty()) {
        // The Java table holds no null value, and WeChat opens no payment without its application.
        Logger.Log("InitiatePurchase Error: appID missing");
        // Reported through the argument, as CallFunc is not set yet; no state has changed, so the
        // callback may start a purchase itself.
        Call(callFunc, Typed(Code::Error_Params), "appID missing");
        return;
    }
    CallFunc = std::move(callFunc);
    AppID = *appID;
    m_inProgress = true;
    m_phase = Phase::Ordering;
    // The number and the Ordering phase must be in place before GetOrderFor, whose predicate
    // compares both. Example: purchase 1 is cleared and purchase 2 starts; a late reply for 1 then
    // tests 1 == 2 and no longer counts, though the phase is Ordering again.
    const uint64_t purchase = ++m_purchase;
    Logger.Logf("To GetOrder:productID={0}", productID);

    Public::GetOrderFor<Store>(KVStore::WxPay, Public::KVProduct(productID), m_self,
                               [purchase](const Store& s) { return s.Current(purchase, Phase::Ordering); });
}

Native::Request Store::BuildRequest(const Public::Dict& reply, const std::string& appID,
                                    bool& complete) const {
    // Each pair is the key in the Java table, then the key in the reply. Two pairs differ:
    // PrePayID is read from "PrepayID" and Partner from "WXPartner".
    static constexpr std::pair<const char*, const char*> kEntries[] = {{"Stamp", "Stamp"},
                                                                       {"PrePayID", "PrepayID"},
                                                                       {"Sign", "Sign"},
                                                                       {"Nonce", "Nonce"},
                                                                       {"Partner", "WXPartner"}};
    Native::Request request;
    complete = true;
    for (const auto& [entry, key] : kEntries) {
        std::optional<std::string> value = Value(reply, key);
        if (!value) {
            Logger.Logf("Not Find [{0}] In OrderInfo", key);
            complete = false;
            // The loop goes on after a missing value, so one pass logs every gap. With Sign and
            // Nonce missing, the request ends with five entries instead of seven and complete is
            // false.
            continue;
        }
        // The string_view makes this a comparison of text; key is a const char*, and == on two of
        // those would compare addresses.
        if (std::string_view(key) == "WXPartner") {
            try {
                value = Cryptography::Des::Decrypt(*value, Public::Define::DEC_STR());
            } catch (const std::exception& e) {
                // The error texts name no key and no text.
                Logger.Log(std::string("Decrypt [WXPartner] failed: ") + e.what());
                complete = false;
                continue;
            }
        }
        request.emplace_back(entry, std::move(*value));
    }
    request.emplace_back("AppID", appID);
    request.emplace_back("Package", "Sign=WXPay");
    return request;
}

// Checks neither phase nor purchase number itself; the predicate given to GetOrderFor is what
// tells a late reply apart.
void Store::GetOrderSucceed(int32_t storeType, const std::string& orderID, const Public::Dict& getDict) {
    if (storeType != kStore) {
        Logger.Logf("GetOrderSucceed:StoreType match error, input storeType={0}",
                    Public::StoreName(storeType));
        Finish(Typed(Code::Error_MissOrderInfo), "StoreType match error");
        return;
    }
    bool complete = false;
    const Native::Request request = BuildRequest(getDict, AppID, complete);
    Logger.Logf("GetOrderSucceed OrderID={0}", LogUtil::Redacted(orderID));
    for (const auto& [key, value] : request)
        Logger.Logf("dict key={0}, value={1}", key, LogUtil::Redacted(value));
    if (!complete) {
        Finish(Typed(Code::Error_MissOrderInfo), "MissOrderInfo");
        return;
    }
    // Set before the Java call, because OnPurchaseResult ignores answers in any other phase and
    // one could come before initiatePay returns.
    m_phase = Phase::Paying;
    try {
        NativeObj.InitiatePurchase(request);
    } catch (const std::exception& e) {
        Logger.Log(std::string("initiatePay Error: ") + e.what());
        Finish(Typed(Code::Error_SDKError), e.what());
        return;
    }
    PaymentProbe::Hit("wx.initiatePay.called");
}

void Store::GetOrderFailed(int32_t storeType, TypedCode errorCode) {
    if (storeType != kStore) {
        Logger.Logf("GetOrderFailed:StoreType match error, input storeType={0}",
                    Public::StoreName(storeType));
        Finish(Typed(Code::Error_MissOrderInfo), "StoreType match error");
        return;
    }
    Logger.Logf("GetOrderFailed errorCode={0}", errorCode.value);
    // The broker's code keeps its own type and is not turned into a Code of this channel; a value
    // of 7 gives the text "server ErrorCode=7".
    Finish(errorCode, engine::text::Format("server ErrorCode={0}", errorCode.value));
}

void Store::OnPurchaseResult(TypedCode errorCode, const std::string& errorMsg) {
    const std::string text = errorMsg.empty() ? "null" : errorMsg;
    Logger.Logf("OnPurchaseResult errorCode={0}, errorMsg={1}", errorCode.value, text);
    if (m_phase != Phase::Paying) {
        if (m_inProgress) Logger.Log("OnPurchaseResult, but no request is with Java");
        return;
    }
    // The receiver passes the Java side's number as it came; the channel reads it as a Code.
    const TypedCode code = errorCode.type == CodeType::WxPayCode ? errorCode : Typed(errorCode.value);
    // OpenSDK is an interim answer: the phase stays Paying and CallFunc stays set, so the final
    // answer can still be delivered.
    if (code == Typed(Code::OpenSDK)) {
        Call(CallFunc, code, text);
        return;
    }
    Finish(code, text);
}

// The order matters: the callback is moved out, the state is reset, and only then is the callback
// called. It may therefore call InitiatePurchase at once, and the new purchase's CallFunc is not
// overwritten by the end of the old one.
void Store::Finish(TypedCode code, const std::string& text) {
    const Callback callFunc = std::move(CallFunc);
    End();
    Call(callFunc, code, text);
}

// m_purchase is left alone: the Idle phase already makes Current false for Ordering and Paying,
// and the next start takes a new number.
void Store::End() {
    m_inProgress = false;
    CallFunc = nullptr;
    m_phase = Phase::Idle;
}

void Store::Clear() {
    End();
}

}  // namespace KVPublic::Purchasing::WxPay
