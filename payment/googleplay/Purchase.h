#pragma once
// KVPublic::Purchasing::GooglePlay::Purchase: the Google Play store binding's purchase runner, one purchase
// at a time: an order from the game server through the order broker, then the store's buy screen with the
// product's sku and that order id, then the store's answer. Each purchase it begins carries a serial number
// in the broker's actions, so that an order answer of a purchase that was reset is dropped and can never
// open a later purchase's buy screen. It ends, once, with the listener's OnPurchaseSucceed or a failure
// (OnResultCode of ResultOf::Purchase); Reset ends it without either. Owned by Store; main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "payment/googleplay/JsonRecords.h"
#include "payment/googleplay/ResultCode.h"
#include "payment/public/Product.h"
#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing::Public {
class LogUtil;
}

namespace KVPublic::Purchasing::GooglePlay {

class Native;
class Store;

class Purchase {
public:
    Purchase(Store& store, Native& native, const Public::LogUtil& logger);
    ~Purchase();
    Purchase(const Purchase&) = delete;
    Purchase& operator=(const Purchase&) = delete;

    bool IsRunning() const { return m_running; }
    // The product being bought (the last one begun).
    const std::optional<Public::Product>& Product() const { return m_product; }

    // Begins the purchase of `product`: running, and an order asked of the broker.
    void Begin(const Public::Product& product);
    // Drops the running purchase; its order answer, when it comes, is ignored.
    void Reset();

    // The store's answers, routed here only while running.
    void OnBuySucceed(const BuyInfoItem& item);
    void OnBuyCanceled();
    void OnBuyError(ResultCode code);
    void OnCloseBuyActivityFinish(int32_t code);

    // The consume callbacks of the runner's earlier design, of a consume-all callback's shape; nothing
    // installs them. Past: on success a new order for the current product, else a failure with
    // CODE_ERROR_NO_CONSUME_PURCHASED. Current: on success the listener's OnConsumeSucceed, else that failure.
    void OnConsumePastProduct(bool succeed, TypedCode code);
    void OnConsumeCurrentProduct(bool succeed, TypedCode code);

private:
    void AskOrder();
    void GetOrderSucceed(uint64_t serial, int32_t store, const std::string& orderId);
    void GetOrderFailed(uint64_t serial, int32_t store, TypedCode code);
    void Fail(ResultCode code);

    Store& m_store;
    Native& m_native;
    const Public::LogUtil& m_logger;
    bool m_running = false;
    std::optional<Public::Product> m_product;
    uint64_t m_serial = 0;
    std::shared_ptr<Purchase*> m_self;  // the broker's actions hold it weakly: a runner gone is not called
};

}  // namespace KVPublic::Purchasing::GooglePlay
