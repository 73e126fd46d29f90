/*
 * Runs product queries, purchases and restores against the iOS library and turns its answers into
 * the callers' callbacks. A purchase goes from InitiatePurchase to a server order, then in OnOrder
 * to the library, and ends in Succeed or Fail, which both free the runner before calling back. The
 * receipt takes its own path: ToConsume stores it, Commit sends it, and the server's reply erases
 * it, whatever became of the purchase. The running flag and the serial number keep late order
 * replies away from a newer purchase.
 */
#include "payment/apple/Store.h"

#include <utility>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/text/Format.h"
#include "engine/text/Text.h"
#include "framework/sdk/cryptography/Des.h"
#include "payment/PaymentProbe.h"
#include "payment/apple/LocalData.h"
#include "payment/apple/NativeListener.h"
#include "payment/apple/NativeWarpper.h"
#include "payment/apple/ResultCode.h"
#include "payment/public/Define.h"
#include "payment/public/NetHelper.h"

namespace KVPublic::Purchasing::Apple {

namespace {

using Public::KVStore;
using Public::LogUtil;
using Public::NetHelper;

constexpr int32_t kApple = static_cast<int32_t>(KVStore::AppleAppStore);
// The longest exponent a price is written out for.
constexpr int kMaxExponent = 30;

std::unique_ptr<Store>& Instance() {
    static std::unique_ptr<Store> instance;
    return instance;
}

// A callback of the store that does nothing once the store is gone.
template <class F>
auto Bound(const std::shared_ptr<Store*>& self, F f) {
    // The callback holds only a weak reference to a cell that points at the store, so it doesn't
    // keep the store alive. A failed lock means the cell is gone, and a null inside it means the
    // destructor has begun; in both cases the call is dropped.
    return [weak = std::weak_ptr<Store*>(self), f](auto&&... args) {
        if (auto s = weak.lock(); s && *s) f(**s, std::forward<decltype(args)>(args)...);
    };
}

template <class F, class... A>
void Call(const char* where, const F& f, const A&... args) {
    // An empty callback is skipped, so callers may pass null for outcomes they don't care about.
    if (f) engine::log::Guard(where, [&] { f(args...); });
}

}  // namespace

Store& Store::ShareInstance() {
    if (!Instance()) {
        Instance().reset(new Store());
        // Only once the instance is in place: a commit's reply may reach it at once.
        LocalData::MoveKeptPair();
        Instance()->ComsumeLocal();
        PaymentProbe::Hit("apple.construct.commitLocal");
    }
    return *Instance();
}

void Store::ReleaseInstance() {
    Instance().reset();
}

Store::Store() : self_(std::make_shared<Store*>(this)) {
    try {
        // A failure here is only logged and leaves native_ null, so the next query, purchase or
        // restore tries again and reports its own failure. Kept receipts can still be committed
        // without the library.
        Native();
    } catch (const engine::Error& e) {
        engine::log::Error(std::string("Apple store library not ready: ") + e.what());
    }
}

Store::~Store() {
    *self_ = nullptr;
    // The scene object can outlive the store, so its pointer is cleared here; otherwise a later
    // library answer would be delivered to a destroyed object.
    NativeListener::Attach(nullptr);
}

NativeWarpper* Store::Native() {
    // The pointer is borrowed, as NativeWarpper's own holder owns the wrapper. It is set only
    // after SharedInstance returns, so a throw leaves it null for another attempt.
    if (!native_) native_ = &NativeWarpper::SharedInstance(this);
    return native_;
}

// Gathers the mantissa's digits without the dot, counts those after it as the scale, and lowers
// the scale by the exponent. For "1.5e2" the digits are "15" and the scale is 1 - 2 = -1, so one
// zero is appended and the result is "150". Text without an exponent comes back untouched, which
// keeps trailing zeros.
std::string Store::PlainDecimal(const std::string& text) {
    const size_t e = text.find_first_of("eE");
    if (e == std::string::npos) return text;
    std::string mantissa = text.substr(0, e);
    int exponent = 0;
    try {
        exponent = std::stoi(text.substr(e + 1));
    } catch (const std::exception&) {
        // An exponent that is missing or too large for an int makes stoi throw, and the text is
        // then returned as it came.
        return text;
    }
    // Bounds the zeros that the exponent can add to the text: "1e30" is written out, while "1e31"
    // is returned unchanged.
    if (exponent > kMaxExponent || exponent < -kMaxExponent) return text;
    const bool negative = !mantissa.empty() && mantissa[0] == '-';
    std::string digits;
    int scale = 0;
    bool afterDot = false;
    for (size_t i = negative ? 1 : 0; i < mantissa.size(); ++i) {
        if (mantissa[i] == '.') {
            afterDot = true;
            continue;
        }
        digits.push_back(mantissa[i]);
        if (afterDot) ++scale;
    }
    scale -= exponent;
    std::string out = negative ? "-" : "";
    if (scale <= 0) {
        out.append(digits);
        out.append(static_cast<size_t>(-scale), '0');
        return out;
    }
    // Counts the digits left of the dot. The comparison comes first because the subtraction is
    // unsigned and would wrap when the scale exceeds the digit count. "12.5e-1" has digits "125"
    // and scale 2, so one digit is whole and the result is "1.25".
    const size_t whole =
        digits.size() > static_cast<size_t>(scale) ? digits.size() - static_cast<size_t>(scale) : 0;
    if (whole == 0) {
        out.push_back('0');
    } else {
        out.append(digits, 0, whole);
    }
    out.push_back('.');
    // Pads between the dot and the digits when there are fewer digits than the scale. "1.5e-3" has
    // digits "15" and scale 4, so two zeros go in and give "0.0015"; with a whole part the count
    // is zero.
    out.append(static_cast<size_t>(scale) - (digits.size() - whole), '0');
    out.append(digits, whole, std::string::npos);
    return out;
}

void Store::Initialize(std::vector<InitProduct> products, ProductsFunc succeed, FailedFunc failed) {
    logger_.Log("GetProductInfo");
    if (InitializeInProgress) {
        logger_.Log("GetProductInfo in Progress, Please Wait!!");
        return;
    }
    initProducts_ = std::move(products);
    // The old products go before the new answer arrives, so until then a purchase finds no product
    // and fails with CODE_PRODUCT_NOTFOUND.
    allProducts_.clear();
    std::vector<std::string> ids;
    for (size_t i = 0; i < initProducts_.size(); ++i) {
        logger_.Logf("product index={0}, sku={1}", i, initProducts_[i].ProductID);
        ids.push_back(initProducts_[i].ProductID);
    }
    // Stored before the query, because a throw below reports through initializeFailed_ before
    // Initialize returns.
    initializeSucceed_ = std::move(succeed);
    initializeFailed_ = std::move(failed);
    try {
        Native()->QueryProductInfo(ids);
    } catch (const engine::Error& e) {
        OnDidQueryFailedCallFunch(e.what());
    }
}

void Store::OnDidQuerySucceedCallFunch(const std::vector<DetailItem>& items) {
    logger_.Logf("OnGetSkuDetailsSucceed Finish length={0}", items.size());
    allProducts_.clear();
    for (const DetailItem& item : items) {
        int32_t id = 0;
        Public::ProductType type = Public::ProductType::Consumable;
        // The loop has no break, so a later line overrides an earlier one: with game ids 7 and 9
        // both naming the same store id, the product gets 9.
        for (const InitProduct& line : initProducts_)
            if (line.ProductID == item.productID) {
                id = line.KVProductID;
                type = line.ProductType;
            }
        // Zero stands for no matching line, so a line whose game id is 0 is left out as well.
        if (id == 0) {
            logger_.Logf("OnGetSkuDetailsSucceed but not find the kvproductID({0}) in InitProducts", id);
            continue;
        }
        Public::Product product(id);
        product.ProductID = item.productID;
        product.Title = item.title;
        const std::string price = PlainDecimal(item.price);
        product.PriceString = item.currencySymbol + price;
        product.Description = item.description;
        product.ISOCurrencyCode = item.currencyCode;
        product.Type = type;
        // A price that doesn't parse leaves Price at its default, but the product is still listed
        // with its price text.
        if (std::optional<engine::text::Decimal> d = engine::text::Decimal::Parse(price))
            product.Price = *d;
        else
            engine::log::Warning(engine::text::Format("Apple product {0}: the price is not a decimal: {1}",
                                                      item.productID, item.price));
        logger_.Logf(
            "detail: productID={0}, title={1}, priceString={2}, Des={3}, currencyCode={4}, "
            "currencySymbol={5}",
            product.ProductID, product.Title, product.PriceString, product.Description,
            product.ISOCurrencyCode, item.currencySymbol);
        allProducts_.push_back(std::move(product));
    }
    InitializeInProgress = false;
    Call("Apple details callback", initializeSucceed_, allProducts_);
}

// Reached both from the library's answer and from Initialize when the query could not be sent, so
// both report the same code and message form.
void Store::OnDidQueryFailedCallFunch(const std::string& error) {
    const std::string message = engine::text::Format("OnGetDetailInfoFailed:  msg={0}", error);
    logger_.Log(message);
    InitializeInProgress = false;
    Call("Apple details callback", initializeFailed_, ToTypedCode(ResultCode::CODE_QUREY_ERROR), message);
}

void Store::InitiatePurchase(int32_t productId, SucceedFunc succeed, FailedFunc failed) {
    if (InitializeInProgress) {
        logger_.Log("InitiatePurchase Error: Initialize now,please wait");
        return;
    }
    if (running_) {
        // The running purchase keeps its own callbacks and outcome.
        logger_.Log("InitiatePurchase Error: Purchasing now,please wait");
        return;
    }
    const Public::Product* product = nullptr;
    for (const Public::Product& p : allProducts_)
        if (p.KVProductID == productId) {
            product = &p;
            break;
        }
    if (!product) {
        const std::string message = engine::text::Format("not found the kvproductID={0}", productId);
        logger_.Log(message);
        // The caller's own callback is used directly; nothing has been stored yet, so the runner's
        // state stays as it was.
        Call("Apple purchase callback", failed, ToTypedCode(ResultCode::CODE_PRODUCT_NOTFOUND), message);
        return;
    }
    purchaseSucceed_ = std::move(succeed);
    purchaseFailed_ = std::move(failed);
    // Receipts left from earlier purchases go out again before a new order is asked for.
    ComsumeLocal();
    PaymentProbe::Hit("apple.purchase.commitLocal");
    // A copy is taken because a later Initialize clears allProducts_ while this purchase may still
    // need the store id.
    product_ = *product;
    // Set before the order request, since OnOrder and OnOrderRefused ignore replies while nothing
    // is running, even one arriving during the call.
    running_ = true;
    // Ties the order reply to this purchase. If purchase 1 is ended by Clear and purchase 2
    // starts, a late reply to the first carries serial 1 against the current 2 and is ignored.
    const uint64_t serial = ++serial_;
    NetHelper::GetOrder(KVStore::AppleAppStore, *product_,
                        Bound(self_, [serial](Store& s, int32_t store, const std::string& orderId,
                                              const Public::Dict&) { s.OnOrder(serial, store, orderId); }),
                        Bound(self_, [serial](Store& s, int32_t store, TypedCode code) {
                            s.OnOrderRefused(serial, store, code);
                        }));
}

void Store::OnOrder(uint64_t serial, int32_t store, const std::string& orderId) {
    if (!running_ || serial != serial_) {
        logger_.Log("GetOrderSucceed of an ended purchase, ignored");
        return;
    }
    if (store != kApple) {
        logger_.Logf("GetOrderSucceed, but store not same: {0}", store);
        Fail(ToTypedCode(ResultCode::CODE_ERROR_GETORDER_FAILED), "Get order failed when purchasing");
        return;
    }
    // The order must be known before the library is asked to buy, as the success answer carries no
    // order id. The member serves this session and the saved copy serves after a restart; neither
    // is dropped here when the purchase ends, so a late receipt can still be filed.
    order_ = orderId;
    LocalData::SaveOrder(orderId);
    logger_.Logf("GetOrderSucceed orderID={0}", LogUtil::Redacted(orderId));
    try {
        Native()->PurchaseProductID(product_->ProductID);
    } catch (const engine::Error& e) {
        engine::log::Error(std::string("Apple purchase not started: ") + e.what());
        Fail(ToTypedCode(ResultCode::CODE_PRODUCT_ERROR), e.what());
        return;
    }
    PaymentProbe::Hit("apple.purchase.called");
}

void Store::OnOrderRefused(uint64_t serial, int32_t store, TypedCode code) {
    if (!running_ || serial != serial_) {
        logger_.Log("GetOrderFailed of an ended purchase, ignored");
        return;
    }
    // Another store's number is only logged; the purchase still has to end, or the runner would
    // stay busy.
    if (store != kApple) logger_.Log("GetOrderFailed, but store not same");
    logger_.Logf("GetOrderFailed ErrorCode={0}", code.value);
    // A broker code is passed on unchanged so the caller can tell it from a server refusal, which
    // is mapped to CODE_ERROR_GETORDER_FAILED below.
    if (code.type == CodeType::BrokerError) {
        Fail(code, "Get order failed when purchasing");
        return;
    }
    Fail(ToTypedCode(ResultCode::CODE_ERROR_GETORDER_FAILED), "Get order failed when purchasing");
}

void Store::OnDidPurchaseSucceedCallFunc(const std::string& productId, const std::string& receipt) {
    const std::string order = !order_.empty() ? order_ : LocalData::LoadOrder();
    if (order.empty()) {
        engine::log::Error(
            engine::text::Format("Apple receipt without any order dropped (length {0})", receipt.size()));
        return;
    }
    // Comes before the checks on the runner and the product, so a receipt with a known order is
    // handled even when no purchase is running or the product differs.
    ToConsume(receipt, order);
    if (!running_) {
        logger_.Log("OnDidPurchaseSucceedCallFunc without a purchase running: kept and committed");
        return;
    }
    if (productId != product_->ProductID) {
        logger_.Logf("OnDidPurchaseSucceedCallFunc for {0}, bought {1}", productId, product_->ProductID);
        Fail(ToTypedCode(ResultCode::CODE_PRODUCT_ERROR), "product mismatch");
        return;
    }
    Succeed();
}

void Store::OnDidPurchaseFailedCallFunc(const std::string& productId, const std::string& error) {
    if (!running_) {
        logger_.Logf("OnDidPurchaseFailedCallFunc without a purchase running: {0}", productId);
        return;
    }
    // The failure ends the running purchase whatever product it names. An unreadable answer
    // arrives without a product id, so insisting on a match would leave that purchase running.
    Fail(ToTypedCode(ResultCode::CODE_PRODUCT_ERROR), error);
}

void Store::ToConsume(const std::string& receipt, const std::string& order) {
    std::string encrypted;
    try {
        // The same encrypted and escaped text is both kept and sent, so a later commit can reuse
        // the stored value as it is.
        encrypted = engine::text::FormEscape(Cryptography::Des::Encrypt(receipt, Public::Define::ENC_STR()));
    } catch (const std::exception& e) {
        engine::log::Error(std::string("Apple receipt not kept: ") + e.what());
        return;
    }
    engine::log::Info(engine::text::Format("ToConsume orderid={0}, receipt={1}", LogUtil::Redacted(order),
                                           LogUtil::Redacted(encrypted)));
    // Kept before it is sent, so a lost reply or a restart leaves a pair to send again, and a
    // quick reply finds one to erase.
    LocalData::Keep(order, encrypted);
    PaymentProbe::Hit("apple.receipt.saved");
    engine::log::Info(
        engine::text::Format("ToConsume len={0}, finalLen={1}", receipt.size(), encrypted.size()));
    Commit(encrypted, order);
}

void Store::ComsumeLocal() {
    for (const LocalData::Entry& entry : LocalData::Pending()) {
        engine::log::Info(engine::text::Format("ToConsumeLocal orderid={0}, receipt={1}",
                                               LogUtil::Redacted(entry.order),
                                               LogUtil::Redacted(entry.receipt)));
        // A pair lacking either half can't be matched to an order and is passed over; it is not
        // erased here.
        if (entry.order.empty() || entry.receipt.empty()) continue;
        // The stored receipt is already encrypted, so it goes straight to Commit; ToConsume would
        // encrypt it a second time.
        Commit(entry.receipt, entry.order);
    }
}

// Takes the encrypted receipt first and the order second, both plain strings that the compiler
// won't tell apart. No failure handler is passed: an unacknowledged pair simply stays kept until
// ComsumeLocal sends it again.
void Store::Commit(const std::string& receipt, const std::string& order) {
    NetHelper::SendPayResult(KVStore::AppleAppStore, receipt, order, Public::ValidateFuncID::Normal,
                             Bound(self_, [](Store& s, int32_t store, const std::string& id) {
                                 s.OnSendPayResultReply(store, id);
                             }));
}

void Store::OnSendPayResultReply(int32_t store, const std::string& orderId) {
    if (store != kApple) return;
    PaymentProbe::Hit("pay.ack.received");
    engine::log::Info("OnSendPayResultReply Clear");
    // Erases by the order id in the reply, not by order_, since replies for older receipts can
    // arrive during a newer purchase.
    if (LocalData::Erase(orderId)) PaymentProbe::Hit("apple.receipt.erased");
}

void Store::Fail(TypedCode code, const std::string& message) {
    // The callback is moved out and the runner freed before the call, so the handler may start
    // another purchase without being refused or having its new callbacks wiped. The members are
    // set to null explicitly because a moved-from std::function has no specified content.
    FailedFunc failed = std::move(purchaseFailed_);
    purchaseFailed_ = nullptr;
    purchaseSucceed_ = nullptr;
    running_ = false;
    logger_.Logf("Purchase failed: code={0}, msg={1}", code.value, message);
    Call("Apple purchase callback", failed, code, message);
}

void Store::Succeed() {
    SucceedFunc succeed = std::move(purchaseSucceed_);
    purchaseFailed_ = nullptr;
    purchaseSucceed_ = nullptr;
    // Freed before the callback for the same reason as in Fail: the handler may buy again at once.
    running_ = false;
    Call("Apple purchase callback", succeed);
}

// Leaves order_ and serial_ alone: a receipt arriving afterwards still finds its order, and an
// order reply is stopped by running_ or, once another purchase starts, by the serial.
void Store::Clear() {
    running_ = false;
    InitializeInProgress = false;
    purchaseSucceed_ = nullptr;
    purchaseFailed_ = nullptr;
}

void Store::InitiateRestore(RestoreFunc succeed, FailedFunc failed) {
    // Restores have no running check, so a second request replaces the callbacks of the first.
    restoreSucceed_ = std::move(succeed);
    restoreFailed_ = std::move(failed);
    try {
        Native()->RestoreCompletedProducts();
    } catch (const engine::Error& e) {
        OnDidRestoreFailedCallFunc(e.what());
    }
}

void Store::OnDidRestoreSucceedCallFunc(const std::map<std::string, std::string>& restored) {
    logger_.Logf("OnDidRestoreSucceed count={0}", restored.size());
    // The restored texts go to the caller only; nothing from them is kept or committed as a
    // receipt here.
    Call("Apple restore callback", restoreSucceed_, restored);
}

void Store::OnDidRestoreFailedCallFunc(const std::string& error) {
    logger_.Log("OnDidRestoreFailed: " + error);
    Call("Apple restore callback", restoreFailed_, ToTypedCode(ResultCode::CODE_QUREY_ERROR), error);
}

void Store::OnLogPrint(const std::string& text) {
    logger_.Log(text);
}

}  // namespace KVPublic::Purchasing::Apple
