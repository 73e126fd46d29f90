#pragma once
// KVPublic::Purchasing::Apple::Store: the Apple store binding, one process-wide instance (ShareInstance). It
// queries product details and buys through the iOS store library (NativeWarpper), whose answers come back as
// engine messages on "AppleStoreIAPListener" (NativeListener); every purchase is backed by a server order
// from the order broker (store AppleAppStore) and its receipt is committed at once.
//
// Receipts. A paid purchase's receipt is kept, DES-encrypted under ENC_STR and URL-escaped, with its own
// order id in the keychain (LocalData) before anyone hears of the success, and committed; it is erased only
// by the acknowledgement of that very order. Every kept pair is committed again at construction, before
// each purchase and whenever the caller asks (ComsumeLocal; the adapter does at each reset), as many times
// as it takes. A success answer that arrives with no purchase running (the library delivering an unfinished
// purchase again after a restart, or after Clear) is kept and committed under the order of the last
// purchase that received one.
//
// Purchases. One at a time, each with at most one outcome: a purchase asked for while one runs is refused
// with a log line and no callback, and the running one keeps its own callbacks. No product with the game id:
// CODE_PRODUCT_NOTFOUND. A refused order (for whichever store): CODE_ERROR_GETORDER_FAILED. A failure answer
// of the library: CODE_PRODUCT_ERROR with its text. A success answer naming another product than the one
// bought: its receipt kept and committed all the same (the money was taken), and CODE_PRODUCT_ERROR with
// "product mismatch". Clear ends the purchase without a callback. No log line holds an order id or a
// receipt, only their lengths.
//
// Details. Initialize asks the library for the details of the products of its lines; each answered record
// becomes a Product with the game id of the last line naming its store id (a record no line names is logged
// and left out), the price text being the currency symbol followed by the price's own digits ("$0.99",
// "0.990" stays "0.990", an exponent written out in plain digits). InitializeInProgress is never set, as
// the library answers one query at a time.
//
// Failures carry CodeType::AppleResultCode codes (ResultCode.h), or the broker's own failure codes when the
// order request never reached the server (CodeType::BrokerError). Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "payment/apple/GameObjectListener.h"
#include "payment/googleplay/InitProduct.h"
#include "payment/public/LogUtil.h"
#include "payment/public/Product.h"
#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing::Apple {

class NativeWarpper;

// One line of a details query: the game id, the store's product id and the type (the Google list's line).
using InitProduct = GooglePlay::InitProduct;

class Store : public GameObjectListener {
public:
    using ProductsFunc = std::function<void(const std::vector<Public::Product>& products)>;
    using FailedFunc = std::function<void(TypedCode code, const std::string& message)>;
    using SucceedFunc = std::function<void()>;
    using RestoreFunc = std::function<void(const std::map<std::string, std::string>& restored)>;

    static constexpr const char* LogKey = "Apple Purchase";

    static Store& ShareInstance();
    // Forgets the instance (its callbacks handed out do nothing afterwards).
    static void ReleaseInstance();

    ~Store() override;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    void Initialize(std::vector<InitProduct> products, ProductsFunc succeed, FailedFunc failed);
    void InitiatePurchase(int32_t productId, SucceedFunc succeed, FailedFunc failed);
    void InitiateRestore(RestoreFunc succeed, FailedFunc failed);
    // Ends the purchase running without a callback.
    void Clear();
    // Commits every kept receipt.
    void ComsumeLocal();

    bool InitializeInProgress = false;
    bool IsRunning() const { return running_; }
    const std::vector<InitProduct>& InitProducts() const { return initProducts_; }
    const std::vector<Public::Product>& AllProducts() const { return allProducts_; }

    // The library's answers (NativeListener).
    void OnLogPrint(const std::string& text) override;
    void OnDidQuerySucceedCallFunch(const std::vector<DetailItem>& items) override;
    void OnDidQueryFailedCallFunch(const std::string& error) override;
    void OnDidPurchaseSucceedCallFunc(const std::string& productId, const std::string& receipt) override;
    void OnDidPurchaseFailedCallFunc(const std::string& productId, const std::string& error) override;
    void OnDidRestoreSucceedCallFunc(const std::map<std::string, std::string>& restored) override;
    void OnDidRestoreFailedCallFunc(const std::string& error) override;

    // "0.99", "1.5e2" -> "150": the digits of a price as they stand, an exponent written out.
    static std::string PlainDecimal(const std::string& text);

private:
    Store();

    NativeWarpper* Native();
    void OnOrder(uint64_t serial, int32_t store, const std::string& orderId);
    void OnOrderRefused(uint64_t serial, int32_t store, TypedCode code);
    // Keeps the receipt under `order` and commits it.
    void ToConsume(const std::string& receipt, const std::string& order);
    void Commit(const std::string& receipt, const std::string& order);
    void OnSendPayResultReply(int32_t store, const std::string& orderId);
    void Fail(TypedCode code, const std::string& message);
    void Succeed();

    Public::LogUtil logger_{LogKey};
    NativeWarpper* native_ = nullptr;
    std::vector<InitProduct> initProducts_;
    std::vector<Public::Product> allProducts_;
    ProductsFunc initializeSucceed_;
    FailedFunc initializeFailed_;
    SucceedFunc purchaseSucceed_;
    FailedFunc purchaseFailed_;
    RestoreFunc restoreSucceed_;
    FailedFunc restoreFailed_;

    // The purchase runner.
    bool running_ = false;
    std::optional<Public::Product> product_;
    uint64_t serial_ = 0;
    std::string order_;  // the order of the latest purchase that received one
    // What the callbacks handed out hold: null once this store is gone.
    std::shared_ptr<Store*> self_;
};

}  // namespace KVPublic::Purchasing::Apple
