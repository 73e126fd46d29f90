/*
 * Takes one purchase from the order request to its single outcome. Begin asks the broker for an
 * order, GetOrderSucceed opens the buy screen with it, and Store then routes the store's answer
 * here while m_running is set. Each outcome clears m_running before it tells the listener, which
 * is what keeps a second answer from ending the same purchase twice. m_serial ties an order answer
 * to the request that asked for it.
 */
#include "payment/googleplay/Purchase.h"

#include "payment/PaymentProbe.h"
#include "payment/googleplay/ConsumeAll.h"
#include "payment/googleplay/Native.h"
#include "payment/googleplay/Store.h"
#include "payment/public/LogUtil.h"
#include "payment/public/NetHelper.h"

namespace KVPublic::Purchasing::GooglePlay {

using Public::KVStore;
using Public::NetHelper;

Purchase::Purchase(Store& store, Native& native, const Public::LogUtil& logger)
    : m_store(store), m_native(native), m_logger(logger), m_self(std::make_shared<Purchase*>(this)) {}

Purchase::~Purchase() = default;

void Purchase::Begin(const Public::Product& product) {
    // A copy, so the purchase keeps its product even if Store clears or regrows its product list
    // meanwhile.
    m_product = product;
    m_running = true;
    AskOrder();
}

void Purchase::AskOrder() {
    // A new number for each request makes older answers stale. Begin takes 1, Reset moves to 2 and
    // the next Begin takes 3, so a late answer carrying 1 is dropped although a purchase is
    // running again.
    const uint64_t serial = ++m_serial;
    std::weak_ptr<Purchase*> self = m_self;
    NetHelper::GetOrder(
        KVStore::GooglePlay, *m_product,
        [self, serial](int32_t store, const std::string& orderId, const Public::Dict&) {
            if (auto p = self.lock()) (*p)->GetOrderSucceed(serial, store, orderId);
        },
        [self, serial](int32_t store, TypedCode code) {
            if (auto p = self.lock()) (*p)->GetOrderFailed(serial, store, code);
        });
}

void Purchase::Reset() {
    m_running = false;
    ++m_serial;  // an order answer still to come belongs to no purchase now
}

void Purchase::GetOrderSucceed(uint64_t serial, int32_t store, const std::string& orderId) {
    if (!m_running || serial != m_serial) {
        m_logger.Log("GetOrderSucceed, but the purchase was reset");
        return;
    }
    if (store != static_cast<int32_t>(KVStore::GooglePlay)) {
        // The broker answers each request with its own reply; another store's order cannot pay this one.
        m_logger.Logf("GetOrderSucceed, but store not same: {0}", store);
        Fail(ResultCode::CODE_ERROR_GETORDER_FAILED);
        return;
    }
    // The purchase stays running after this call. If the Java side refuses it, an OnBuyError
    // message follows and ends the purchase.
    m_native.Buy(m_product->ProductID, orderId);
    PaymentProbe::Hit("google.buy.called");
}

void Purchase::GetOrderFailed(uint64_t serial, int32_t store, TypedCode code) {
    if (!m_running || serial != m_serial) return;
    // The broker answers each request with its own answer: a refusal naming another store still ends this
    // order request, and no other answer will come, so it ends the purchase as well.
    if (store != static_cast<int32_t>(KVStore::GooglePlay)) m_logger.Log("GetOrderFailed, but store not same");
    m_logger.Logf("GetOrderFailed: type={0}, code={1}", TypeName(code.type), code.value);
    Fail(ResultCode::CODE_ERROR_GETORDER_FAILED);
}

void Purchase::OnBuySucceed(const BuyInfoItem& item) {
    if (item.sku != m_product->ProductID) {
        m_logger.Logf("OnBuySucceed with another sku: asked {0}, bought {1}", m_product->ProductID, item.sku);
        Fail(ResultCode::CODE_ERROR_BUY_UNKNOWN);
        return;
    }
    // Cleared before the listener is called, so that the listener can start the next purchase from
    // inside OnPurchaseSucceed without being refused as busy.
    m_running = false;
    if (Listener* listener = m_store.GetListener()) listener->OnPurchaseSucceed(m_product->KVProductID);
}

void Purchase::OnBuyCanceled() {
    Fail(ResultCode::CODE_ERROR_BUY_CANCLED);
}

void Purchase::OnBuyError(ResultCode code) {
    Fail(code);
}

void Purchase::OnCloseBuyActivityFinish(int32_t code) {
    // Only code 1 counts as a cancel; with another value the purchase keeps waiting for its buy
    // answer.
    if (code == 1) Fail(ResultCode::CODE_ERROR_BUY_CANCLED);
}

void Purchase::OnConsumePastProduct(bool succeed, TypedCode) {
    m_store.m_consume->SetCallFunc({});
    if (succeed && m_product)
        AskOrder();
    else
        Fail(ResultCode::CODE_ERROR_NO_CONSUME_PURCHASED);
}

void Purchase::OnConsumeCurrentProduct(bool succeed, TypedCode) {
    m_store.m_consume->SetCallFunc({});
    if (!succeed) {
        Fail(ResultCode::CODE_ERROR_NO_CONSUME_PURCHASED);
        return;
    }
    if (Listener* listener = m_store.GetListener()) listener->OnConsumeSucceed();
}

void Purchase::Fail(ResultCode code) {
    // After a cancel, a close message with code 1 finds no running purchase in Store and is not
    // reported again.
    m_running = false;
    m_logger.Logf("Purchase failed: {0}", Name(code));
    if (Listener* listener = m_store.GetListener()) listener->OnResultCode(Typed(code), ResultOf::Purchase);
}

}  // namespace KVPublic::Purchasing::GooglePlay
