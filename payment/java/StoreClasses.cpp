// The stores' desktop stand-ins. Every call reads the state file, changes it, writes it whole and atomically
// (engine::files::WriteAllText), and only then posts its answer, so that a kill between the two leaves the
// charge behind and never an answer without it.
#include "payment/java/StoreClasses.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <mutex>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/java/ClassDef.h"
#include "engine/java/DesktopClasses.h"
#include "engine/text/Json.h"
#include "payment/PaymentProbe.h"

namespace desktop {

namespace {

namespace java = engine::java;
using engine::Json;
using java::ClassDef;
using java::Instance;
using java::Invocation;
using java::Value;
using KVPublic::Purchasing::PaymentProbe;

// Google answers go to a game object of this fixed name, since none of the Iap calls is told where
// to answer.
constexpr const char* kGoogleReceiver = "GooglePlayIAPListener";
// StartPayment is told a receiver, but it is only compared with this name; any other name gets a
// log line and no answer.
constexpr const char* kMyCardReceiver = "MyCardPay_GameObject";
// Iap's New checks nothing of its key but the length.
constexpr size_t kPublicKeyLength = 392;

// Not recursive. The store calls take it once at their top; Load, Save, GoogleState and Next rely
// on the caller holding it and must not lock it themselves.
std::mutex g_mutex;  // the script and the state files

// Allocated once and never deleted, so a call arriving while the process shuts down still finds a
// live script.
StoreScript& Script() {
    static auto* s = new StoreScript();
    return *s;
}

// Gives the state at `path`, or `fresh` when there is no file or its content is not a JSON object.
// `fresh` also names the lists the caller needs.
Json Load(const std::string& path, Json fresh) {
    if (!engine::files::FileExists(path)) return fresh;
    auto j = engine::json::TryParse(engine::files::ReadAllText(path));
    if (!j || !j->is_object()) {
        // Kept aside, never overwritten: what it recorded is evidence of money taken.
        std::rename(path.c_str(), (path + ".damaged").c_str());
        engine::log::Error("store stand-in: the state file " + path +
                           " is damaged; kept as .damaged, the store starts again empty");
        return fresh;
    }
    // A list that is missing, or is not an array, is replaced by the one from `fresh`, so callers
    // can append and count without checking. Other keys stay and are written back by the next
    // Save.
    for (auto& [k, v] : fresh.items())
        if (!j->contains(k) || !(*j)[k].is_array()) (*j)[k] = v;
    return *j;
}

// Replaces the whole file, so `state` must be the full state from Load with the change applied.
// Mode 0600 leaves it readable and writable by its owner only.
void Save(const std::string& path, const Json& state) {
    engine::files::WriteAllText(path, engine::json::Dump(state), 0600);
}

// "owned" shrinks when a purchase is consumed, while "charges" only grows; Buy numbers its tokens
// by the length of "charges" and depends on that.
Json GoogleState() {
    return Load(GoogleStoreFile(), Json{{"owned", Json::array()},
                                        {"charges", Json::array()},
                                        {"consumed", Json::array()},
                                        {"violations", Json::array()}});
}

// Posted `frames` frames after the next one.
void PostLater(int frames, std::string object, std::string method, std::string argument) {
    if (frames <= 0) {
        engine::PostEngineMessage(std::move(object), std::move(method), std::move(argument));
        return;
    }
    // Each hop through the main thread queue uses up one frame: with frames = 2 there are two
    // hops, and the third call posts the message. The strings are captured by copy because the
    // caller has returned by then.
    engine::PostToMainThread([=] { PostLater(frames - 1, object, method, argument); });
}

// Called with g_mutex held in most places. That works because the message is delivered at a later
// frame, so the receiver cannot call back into the store under the lock.
void PostGoogle(const std::string& method, const std::string& argument) {
    PostLater(0, kGoogleReceiver, method, argument);
}

// The answer text of errors and closes. CodeMessage(-5, "item already owned") gives
// {"code":-5,"msg":"item already owned"}; with no code, or with INT_MIN, the "code" key is left
// out and the receiver sees only "msg".
std::string CodeMessage(std::optional<int32_t> code, const std::string& msg) {
    Json j = Json::object();
    if (code && *code != INT_MIN) j["code"] = *code;
    j["msg"] = msg;
    return engine::json::Dump(j);
}

// Takes the next scripted step off the queue. An empty queue gives a default T, whose default mode
// is the successful one, so an unscripted store sells.
template <class T>
T Next(std::deque<T>& steps) {
    if (steps.empty()) return T{};
    T s = steps.front();
    steps.pop_front();
    return s;
}

// One purchase: the scripted refusals answer first and leave the state file alone; every other
// mode records a charge and an owned item, saves, and then differs only in what it posts.
Value Buy(const std::string& askedSku, const std::string& order) {
    std::lock_guard lock(g_mutex);
    // Taken before the check for an owned item, so a purchase refused with -5 uses up its step
    // too.
    const StoreScript::BuyStep step = Next(Script().buys);
    using B = StoreScript::Buy;
    switch (step.mode) {
        case B::Cancel:
            PostGoogle("OnBuyCanceled", "");
            return Value();
        case B::Error:
            PostGoogle("OnBuyError", CodeMessage(step.code, "buy failed"));
            return Value();
        case B::Close:
            PostGoogle("OnCloseBuyActivityFinish", CodeMessage(step.code, ""));
            return Value();
        default:
            break;
    }
    // From here on the sku is the one really charged, so with OtherSku the check below looks for
    // that one and not for the one asked.
    const std::string sku = step.mode == B::OtherSku ? step.sku : askedSku;
    Json state = GoogleState();
    for (const auto& o : state["owned"])
        if (o.value("sku", "") == sku) {  // an unconsumed purchase of the sku: the store refuses
            PostGoogle("OnBuyError", CodeMessage(-5, "item already owned"));
            return Value();
        }
    // Numbers follow the saved charges, so they go on across restarts and are not reused after a
    // consume: with two charges on file, the next is tok-3 and GPA.0003.
    const size_t n = state["charges"].size() + 1;
    const std::string token = "tok-" + std::to_string(n);
    char gpa[16];
    std::snprintf(gpa, sizeof gpa, "GPA.%04zu", n);
    // The receipt is JSON text inside a JSON string, so a reader has to parse it a second time.
    // The caller's order travels in it as developerPayload.
    const std::string receipt = step.mode == B::EmptyReceipt
                                    ? ""
                                    : engine::json::Dump(Json{{"orderId", gpa},
                                                              {"productId", sku},
                                                              {"purchaseToken", token},
                                                              {"developerPayload", order}});
    // The same object is stored as owned and sent as the answer, so a later QueryAll returns
    // exactly what OnBuySucceed carried.
    const Json item{{"sku", sku}, {"order", order}, {"token", token}, {"receipt", receipt}};
    state["owned"].push_back(item);
    state["charges"].push_back(Json{{"token", token}, {"sku", sku}, {"order", order}});
    Save(GoogleStoreFile(), state);
    // The item is already saved as owned, so the next QueryAll lists it although no answer was
    // posted.
    if (step.mode == B::ChargeOnly) return Value();
    PostGoogle("OnBuySucceed", engine::json::Dump(item));
    // Two messages for one charge, with the same token and order in both.
    if (step.mode == B::DoubleAnswer) PostGoogle("OnBuySucceed", engine::json::Dump(item));
    return Value();
}

// Pairs skus and tokens by index and consumes each pair on its own, so one answer can hold both
// failed and succeeded pairs.
Value Consume(const std::vector<std::string>& skus, const std::vector<std::string>& tokens) {
    std::lock_guard lock(g_mutex);
    // Unlike a Buy step, this error is not used up: every Consume fails with it, state untouched,
    // until the script changes.
    if (auto code = Script().consumeError) {
        PostGoogle("OnConsumeError", CodeMessage(*code, "consume failed"));
        return Value();
    }
    Json state = GoogleState();
    Json failed = Json::array(), succeed = Json::array();
    for (size_t i = 0; i < skus.size(); ++i) {
        // A sku without a token gets an empty one, which matches no item written by Buy, so the
        // pair ends up in "failed".
        const std::string token = i < tokens.size() ? tokens[i] : "";
        const Json pair{{"sku", skus[i]}, {"token", token}};
        auto& owned = state["owned"];
        auto it = std::find_if(owned.begin(), owned.end(), [&](const Json& o) {
            return o.value("sku", "") == skus[i] && o.value("token", "") == token;
        });
        if (it == owned.end()) {
            failed.push_back(pair);
            continue;
        }
        // Copied out now, because the erase below invalidates `it`.
        const std::string order = it->value("order", "");
        // Without a creditSeen the purchase counts as credited. The callback runs with g_mutex
        // held, so it must not call ResetStoreScript or a store call, which would lock it again.
        const bool seen = !Script().creditSeen || Script().creditSeen(order);
        // A purchase consumed too early is still consumed and reported as succeeded; only
        // creditSeen = false and the violation line tell of it.
        state["consumed"].push_back(Json{{"token", token}, {"creditSeen", seen}});
        if (!seen)
            state["violations"].push_back("consumed " + token + " before the server credited " + order);
        // Erased at once, so a pair given twice succeeds the first time and fails the second.
        owned.erase(it);
        succeed.push_back(pair);
    }
    // One save for the whole batch, before its single answer.
    Save(GoogleStoreFile(), state);
    PostGoogle("OnConsumeResult", engine::json::Dump(Json{{"failed", failed}, {"succeed", succeed}}));
    return Value();
}

// Lists every unconsumed purchase, including those whose own answer was never posted; this is how
// a lost purchase is found again.
Value QueryAll() {
    std::lock_guard lock(g_mutex);
    if (auto code = Script().queryError) {
        PostGoogle("OnQueryError", CodeMessage(*code, "query failed"));
        return Value();
    }
    PostGoogle("OnQueryCallback", engine::json::Dump(Json{{"list", GoogleState()["owned"]}}));
    return Value();
}

// Answers from the script alone, in the order asked. An unknown sku is left out without an error,
// so the list may be shorter than the request or empty.
Value SkuDetails(const std::vector<std::string>& asked) {
    std::lock_guard lock(g_mutex);
    if (auto code = Script().detailsError) {
        PostGoogle("OnGetSkuDetailsError", CodeMessage(*code, "details failed"));
        return Value();
    }
    Json list = Json::array();
    for (const std::string& sku : asked)
        for (const StoreSku& s : Script().skus)
            if (s.sku == sku)
                list.push_back(Json{{"sku", s.sku},
                                    {"title", s.title},
                                    {"price", s.price},
                                    {"price_currency_code", s.currency},
                                    {"description", s.description},
                                    {"price_amount_micros", std::to_string(s.micros)}});
    PostGoogle("OnGetSkuDetailsSucceed", engine::json::Dump(Json{{"list", list}}));
    return Value();
}

// A MyCard payment. Failures, a cancel and garbage are answered without a charge; the remaining
// modes save a charge under a new trade number first.
Value StartPayment(const std::string& objectName, const std::string& authCode) {
    std::lock_guard lock(g_mutex);
    const StoreScript::PayStep step = Next(Script().pays);
    using P = StoreScript::Pay;
    if (objectName != kMyCardReceiver) {
        engine::log::Error("MyCardActivity.StartPayment: answers go to \"" + std::string(kMyCardReceiver) +
                           "\", not \"" + objectName + "\"");
        return Value();
    }
    // Applies the step's delay to every answer. Capturing by reference is enough, as `post` is
    // used only within this call and PostLater takes its own copies.
    auto post = [&](const std::string& method, const std::string& text) {
        PostLater(step.frames, kMyCardReceiver, method, text);
    };
    // ReturnCode "1" with PayResult "3" is the paid answer; the failures below differ from it in
    // one of the two.
    auto result = [](const char* code, const char* pay, const std::string& trade, const std::string& amount) {
        return engine::json::Dump(Json{{"ReturnCode", code},
                                       {"ReturnMsg", ""},
                                       {"PayResult", pay},
                                       {"FacTradeSeq", ""},
                                       {"Amount", amount},
                                       {"MyCardTradeNo", trade}});
    };
    // An empty authorisation code fails whatever the step says, so even a scripted ChargeOnly
    // charges nothing then.
    if (authCode.empty() || step.mode == P::FailResult) {
        post("PayCompleted", result("1", "1", "", ""));
        return Value();
    }
    switch (step.mode) {
        case P::FailReturn:
            post("PayCompleted", result("0", "", "", ""));
            return Value();
        case P::Cancel:
            post("PayCancel", "cancelled");
            return Value();
        case P::Garbage:
            post("PayCompleted", "<html>not json");
            return Value();
        default:
            break;
    }
    Json state = Load(MyCardStoreFile(), Json{{"charges", Json::array()}});
    char trade[16];
    // Counted from the saved charges as in Buy: the third charge gets MC0000003.
    std::snprintf(trade, sizeof trade, "MC%07zu", state["charges"].size() + 1);
    state["charges"].push_back(Json{{"auth", authCode}, {"tradeNo", trade}, {"amount", Script().amount}});
    Save(MyCardStoreFile(), state);
    if (step.mode == P::ChargeOnly) return Value();
    post("PayCompleted", result("1", "3", trade, Script().amount));
    if (step.mode == P::DoubleAnswer) post("PayCompleted", result("1", "3", trade, Script().amount));
    return Value();
}

// The object and method a WXActivity answers to (its setListener).
struct WxListener {
    // Both are empty until setListener is called; InitiatePay takes an empty object name as no
    // listener.
    std::string object, method;
};

// The final answer of a step, none when it posts none.
std::optional<std::string> WxFinal(const StoreScript::WxPayStep& step) {
    using W = StoreScript::WxAnswer;
    // Nothing and ChargeOnly both end without a text; they differ in the charge, which InitiatePay
    // writes.
    switch (step.answer) {
        case W::Paid:
            return engine::json::Dump(Json{{"code", 0}, {"msg", "ok"}});
        case W::Final:
            return engine::json::Dump(Json{{"code", step.code}, {"msg", step.msg}});
        case W::EmptyObject:
            return "{}";
        case W::Garbage:
            return "<html>not json";
        case W::Nothing:
        case W::ChargeOnly:
            break;
    }
    return std::nullopt;
}

// Records the request during the call, then answers over two main thread hops: the OpenSDK message
// in the first, the charge and the final answer in the second.
Value InitiatePay(const WxListener& listener, const java::Hashtable& table) {
    std::lock_guard lock(g_mutex);
    const StoreScript::WxPayStep step = Next(Script().wxPays);
    Json request = Json::object();
    for (const auto& [key, value] : table)
        request[key] = value;
    Json state = Load(WxPayStoreFile(), Json{{"requests", Json::array()}, {"charges", Json::array()}});
    // Saved before the listener is checked, so a request that nobody will answer can still be read
    // from the file.
    state["requests"].push_back(request);
    Save(WxPayStoreFile(), state);
    if (listener.object.empty()) {
        engine::log::Error("WXActivity.initiatePay: no listener was set; nothing answers");
        return Value();
    }
    const std::string prepayId = request.value("PrePayID", "");
    const std::string appId = request.value("AppID", "");
    // Everything is captured by copy: the hops run after this call has returned, and a later
    // setListener or script reset must not change a payment under way.
    engine::PostToMainThread([listener, step, prepayId, appId] {
        if (step.openSdk) {
            engine::PostEngineMessage(listener.object, listener.method,
                                      engine::json::Dump(Json{{"code", 10000}, {"msg", ""}}));
            PaymentProbe::Hit("wx.opensdk.posted");
        }
        // Nested even when openSdk is false, so the final answer comes at the same frame either
        // way.
        engine::PostToMainThread([listener, step, prepayId, appId] {
            using W = StoreScript::WxAnswer;
            if (step.answer == W::Paid || step.answer == W::ChargeOnly) {
                // The lock of InitiatePay ended with that call, so the charge takes its own.
                std::lock_guard lock(g_mutex);
                // Read again and not carried over from the call: another payment may have written
                // the file in between, and saving an old copy would lose its entry.
                Json state =
                    Load(WxPayStoreFile(), Json{{"requests", Json::array()}, {"charges", Json::array()}});
                char transaction[16];
                std::snprintf(transaction, sizeof transaction, "WX%07zu", state["charges"].size() + 1);
                state["charges"].push_back(
                    Json{{"prepayId", prepayId}, {"appId", appId}, {"transaction", transaction}});
                Save(WxPayStoreFile(), state);  // the money taken is on disk before anyone hears of it
            }
            if (const auto text = WxFinal(step)) {
                engine::PostEngineMessage(listener.object, listener.method, *text);
                PaymentProbe::Hit("wx.final.posted");
            }
        });
    });
    return Value();
}

}  // namespace

StoreScript& Stores() {
    return Script();
}

void ResetStoreScript() {
    std::lock_guard lock(g_mutex);
    // Assigned in place, so references from Stores() stay valid. The state files are not touched;
    // earlier charges outlive the reset.
    Script() = StoreScript{};
}

std::string GoogleStoreFile() {
    return engine::files::Combine(engine::Device().persistentDataPath, "store-googleplay.json");
}

std::string MyCardStoreFile() {
    return engine::files::Combine(engine::Device().persistentDataPath, "store-mycard.json");
}

std::string WxPayStoreFile() {
    return engine::files::Combine(engine::Device().persistentDataPath, "store-wxpay.json");
}

void AddStoreClasses(std::vector<std::shared_ptr<java::ClassImpl>>& out) {
    auto iap = ClassDef::Make("com.kovalt.plinth.googleplay.Iap");
    // The class definition holds this lambda, so a shared_ptr captured in it would keep the
    // definition alive for good; hence the weak one.
    std::weak_ptr<ClassDef> iapW = iap;
    iap->Static("Iap New(String)",
                [iapW](Invocation& inv) {
                    const std::string key = java::Text(inv, 0);
                    std::optional<int32_t> error;
                    {
                        std::lock_guard lock(g_mutex);
                        error = Script().initError;
                    }
                    // A scripted error wins over the key check, whose own failure is reported as
                    // -1.
                    if (!error && key.size() != kPublicKeyLength) error = -1;
                    if (error)
                        PostGoogle("OnInitError", CodeMessage(*error, "billing unavailable"));
                    else
                        PostGoogle("OnInitSucceed", "");
                    // The object is returned after an error as well; the caller learns the outcome
                    // from the message only.
                    return Value(java::NewRef(java::Lock(iapW)->Create()));
                })
        .Method("void QueryAll()", [](Instance&, Invocation&) { return QueryAll(); })
        .Method("void Query(String[])", [](Instance&, Invocation&) { return Value(); })
        .Method("void GetSkuDetails(String[])",
                [](Instance&, Invocation& inv) { return SkuDetails(inv.Arg(0).StringArray()); })
        .Method("void Buy(String, String)",
                [](Instance&, Invocation& inv) { return Buy(java::Text(inv, 0), java::Text(inv, 1)); })
        .Method("void Consume(String[], String[])", [](Instance&, Invocation& inv) {
            return Consume(inv.Arg(0).StringArray(), inv.Arg(1).StringArray());
        });
    auto myCard = ClassDef::Make("com.kovalt.mycard.MyCardActivity");
    // The activity and the sandbox flag, arguments 0 and 2, are ignored.
    myCard->Static("void StartPayment(Activity, String, boolean, String)",
                   [](Invocation& inv) { return StartPayment(java::Text(inv, 1), java::Text(inv, 3)); });
    auto wx = ClassDef::Make("com.kovalt.wxpay.WXActivity");
    std::weak_ptr<ClassDef> wxW = wx;
    // Each getInstance creates a new object with an empty listener, so setListener and initiatePay
    // have to be called on the same one.
    wx->Static("WXActivity getInstance(Activity)",
               [wxW](Invocation&) { return Value(java::NewRef(java::Lock(wxW)->Create(WxListener{}))); })
        .Method("void setListener(String, String)",
                [](Instance& self, Invocation& inv) {
                    self.State<WxListener>() = {java::Text(inv, 0), java::Text(inv, 1)};
                    return Value();
                })
        .Method("void initiatePay(Hashtable)", [](Instance& self, Invocation& inv) {
            // A Java Hashtable holds no null key or value; the bridge's table holds none either.
            if (inv.Arg(0).IsNull()) java::ThrowNullPointer("initiatePay without a table");
            return InitiatePay(self.State<WxListener>(), inv.Arg(0).Table());
        });
    auto wxCallback = ClassDef::Make("com.kovalt.wxpay.Callback");
    wxCallback->Interface().Method("void payResult(int, String)");
    out.push_back(std::move(iap));
    out.push_back(std::move(myCard));
    out.push_back(std::move(wx));
    out.push_back(std::move(wxCallback));
}

}  // namespace desktop
