#pragma once
// KVPublic::Purchasing::GooglePlay::Store: the Google Play store binding. It turns the game's product list
// into store products with the store's prices, runs one purchase at a time (an order from the game server
// through the order broker, then the store's buy screen with that order id) and commits every purchase the
// store reports as owned to the game server before it consumes it at the store. It speaks to the Java
// billing class through the bridge (Native, CallbackObject), to the server through NetHelper, and to the game
// through its Listener. Main thread only.
//
// The purchase's own receipt is not committed by the buy: a consume-all run (at store connection, and
// whenever the game asks) lists the owned, unconsumed purchases, commits each one whose order the server has
// not acknowledged yet, and consumes a purchase only once the server has acknowledged the commit of that
// very order (ConsumeAll.h); a purchase left over from an earlier run of the program is committed the same
// way.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "payment/googleplay/GameObjectListener.h"
#include "payment/googleplay/InitProduct.h"
#include "payment/googleplay/Listener.h"
#include "payment/public/LogUtil.h"
#include "payment/public/Product.h"
#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing::GooglePlay {

class ConsumeAll;
class Native;
class Purchase;

class Store : public GameObjectListener {
public:
    // Told the outcome of a consume-all run: true with the plain integer 0, or false with the failure's code.
    using ConsumeAllCallback = std::function<void(bool succeed, TypedCode code)>;

    // `publicKey`: the store's RSA public key as one line of Base64 text, handed unchanged to the Java side,
    // which answers the connection later with an init message.
    Store(const std::string& publicKey, Listener* listener);
    ~Store() override;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    Listener* GetListener() const { return m_listener; }
    void SetListener(Listener* listener) { m_listener = listener; }

    // The Java side reported a successful connection (and no failure since).
    bool IsInitFinished() const { return m_initFinished; }

    // Asks the store for the details of one batch of products; each batch's answer gives one
    // OnInitProductSucceed with every product built so far. Dropped while not connected.
    void Initialize(const std::vector<InitProduct>& batch);
    // Buys that game product (Listener.h says how it ends).
    void InitiatePurchase(int32_t productID);
    // Starts a consume-all run; `callback` (may be empty) hears how the run ends.
    void InitiateConsumeAll(ConsumeAllCallback callback);
    // Drops the running purchase (its outcome is never reported) and stops a running consume-all run; the
    // commits already sent stay known, so their acknowledgements still lead to the consume.
    void ResetPurchase();
    // Forgets the product lines and the products.
    void ClearCacheProduct();
    // ResetPurchase, then ClearCacheProduct.
    void Clear();

    // Every product line handed to Initialize, and every product built, in arrival order.
    const std::vector<InitProduct>& InitProducts() const { return m_initProducts; }
    const std::vector<Public::Product>& AllProducts() const { return m_allProducts; }

    // The bridge's messages (GameObjectListener.h).
    void OnInitSucceed() override;
    void OnInitError(ResultCode code, const std::string& msg) override;
    void OnQuerySucceed(const std::vector<QueryItem>& items) override;
    void OnQueryError(ResultCode code, const std::string& msg) override;
    void OnConsumeError(ResultCode code, const std::string& msg) override;
    void OnConsumeResult(const std::vector<ConsumeItem>& failed,
                         const std::vector<ConsumeItem>& succeed) override;
    void OnBuyCanceled() override;
    void OnBuyError(ResultCode code, const std::string& msg) override;
    void OnBuySucceed(const BuyInfoItem& item) override;
    void OnGetSkuDetailsSucceed(const std::vector<DetailItem>& items) override;
    void OnGetSkuDetailsError(ResultCode code, const std::string& msg) override;
    void OnCloseBuyActivityFinish(int32_t code) override;

    // The commit and consume runner, for tests.
    const ConsumeAll& ConsumeHandle() const;

private:
    friend class Purchase;

    void Report(ResultCode code, ResultOf of);
    // Starts a consume-all run when connected and no purchase runs.
    void CommitOwned();

    Listener* m_listener;
    Public::LogUtil m_logger{"GooglePlay"};
    std::unique_ptr<Native> m_native;
    bool m_initFinished = false;
    std::unique_ptr<Purchase> m_purchase;
    std::unique_ptr<ConsumeAll> m_consume;
    std::vector<InitProduct> m_initProducts;
    std::vector<Public::Product> m_allProducts;
};

}  // namespace KVPublic::Purchasing::GooglePlay
