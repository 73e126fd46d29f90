/*
 * Connects the game's requests, the Java side's messages and two runners, one for purchases and
 * one for consuming what is owned. A successful init message opens the gate m_initFinished;
 * Initialize must then come before InitiatePurchase, because a purchase looks up its product among
 * those built from the detail answers. A new consume-all run is not started during a purchase, and
 * a purchase stops the run it finds. Buy and query messages are dropped when their runner is idle,
 * while consume results are passed on regardless.
 */
#include "payment/googleplay/Store.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/text/Format.h"
#include "payment/googleplay/CallbackObject.h"
#include "payment/googleplay/ConsumeAll.h"
#include "payment/googleplay/Native.h"
#include "payment/googleplay/Purchase.h"
#include "payment/googleplay/RegisterErrorPrompt.h"

namespace KVPublic::Purchasing::GooglePlay {

namespace {

constexpr int64_t kMicrosPerUnit = 1'000'000;

}  // namespace

Store::Store(const std::string& publicKey, Listener* listener) : m_listener(listener) {
    // Built first because both runners keep a reference to it. If New fails here, its message
    // arrives only at the next frame, after the receiver and the runners have been set up.
    m_native = std::make_unique<Native>(publicKey);
    CallbackObject::Init(this);
    m_purchase = std::make_unique<Purchase>(*this, *m_native, m_logger);
    m_consume = std::make_unique<ConsumeAll>(*m_native, m_logger);
    RegisterErrorPrompt::Init();
}

Store::~Store() {
    // The receiver is released only while it still reports to this store.
    if (engine::GameObject* object = engine::scene::Find(CallbackObject::kObjectName, true))
        if (auto* c = object->GetComponent<CallbackObject>(); c && c->FuncObj == this) CallbackObject::Release();
    ResetPurchase();
    ClearCacheProduct();
}

void Store::Report(ResultCode code, ResultOf of) {
    if (m_listener) m_listener->OnResultCode(Typed(code), of);
}

// ---- connection

void Store::OnInitSucceed() {
    // Set before the listener is called, so that the listener can call Initialize from inside
    // OnInitializeSucceed.
    m_initFinished = true;
    // Purchases still owned from before this connection are picked up here, without waiting for
    // the game to ask.
    m_consume->ToConsume();
    if (m_listener) m_listener->OnInitializeSucceed();
}

void Store::OnInitError(ResultCode code, const std::string& msg) {
    m_logger.Logf("OnInitError: code={0}, msg={1}", Name(code), msg);
    Report(code, ResultOf::Store);
    m_initFinished = false;
}

// ---- products

void Store::Initialize(const std::vector<InitProduct>& batch) {
    m_logger.Log("Initialize Store");
    if (!m_initFinished) {
        m_logger.Log("Initialize in failed!!!");
        return;
    }
    // The lines are kept because the store's answer names only skus; OnGetSkuDetailsSucceed finds
    // the game's product id through them. They add up over batches until ClearCacheProduct.
    m_initProducts.insert(m_initProducts.end(), batch.begin(), batch.end());
    std::vector<std::string> skus;
    for (size_t i = 0; i < batch.size(); ++i) {
        m_logger.Logf("product index={0}, sku={1}", i, batch[i].ProductID);
        skus.push_back(batch[i].ProductID);
    }
    m_native->GetSkuDetails(skus);
}

void Store::OnGetSkuDetailsSucceed(const std::vector<DetailItem>& items) {
    m_logger.Log("OnGetSkuDetailsSucceed Finish length=" + std::to_string(items.size()));
    for (const DetailItem& item : items) {
        // 0 means not found, so a line whose KVProductID is 0 counts as unknown. The loop does not
        // stop at a match: if two lines share a sku, the later one gives the id.
        int32_t id = 0;
        for (const InitProduct& line : m_initProducts)
            if (line.ProductID == item.sku) id = line.KVProductID;
        if (id == 0) {
            m_logger.Logf("OnGetSkuDetailsSucceed but not find the productID({0}) in InitProducts", id);
            continue;
        }
        const std::optional<int64_t> micros = engine::text::TryParseInt64(item.price_amount_micros);
        // A price of 0 is accepted; a negative one or text that is not an integer is not.
        if (!micros || *micros < 0) {
            // One detail the store wrote wrongly costs that product only; the batch still answers.
            m_logger.Logf("OnGetSkuDetailsSucceed: sku={0} skipped, price_amount_micros is not a price: {1}",
                          item.sku, item.price_amount_micros);
            continue;
        }
        Public::Product product(id);
        product.ProductID = item.sku;
        product.Title = item.title;
        product.PriceString = item.price;
        product.Description = item.description;
        product.ISOCurrencyCode = item.price_currency_code;
        // Micros are millionths of the currency unit: 1990000 stands for 1.99.
        product.Price = engine::text::Decimal::FromMicros(*micros);
        m_logger.Logf("detail: sku={0}, title={1}, priceString={2}, Des={3}, currencyCode={4}", item.sku,
                      item.title, item.price, item.description, item.price_currency_code);
        m_allProducts.push_back(std::move(product));
    }
    // Called even when each item of this batch was skipped, so the list may be unchanged or empty.
    if (m_listener) m_listener->OnInitProductSucceed(m_allProducts);
}

void Store::OnGetSkuDetailsError(ResultCode code, const std::string& msg) {
    m_logger.Logf("OnGetSkuDetailsError: code={0}, msg={1}", Name(code), msg);
    Report(code, ResultOf::Store);
}

void Store::ClearCacheProduct() {
    m_initProducts.clear();
    m_allProducts.clear();
}

void Store::Clear() {
    ResetPurchase();
    ClearCacheProduct();
}

// ---- purchase

void Store::InitiatePurchase(int32_t productID) {
    if (!m_initFinished) {
        m_logger.Log("Initialize in failed!!!");
        Report(ResultCode::CODE_ERROR_BUY_INIT, ResultOf::Refused);
        return;
    }
    if (m_purchase->IsRunning()) {
        m_logger.Log("InitiatePurchase Error: Purchasing now,please wait");
        Report(ResultCode::CODE_ERROR_BUY_TRY_LATER, ResultOf::Refused);
        return;
    }
    // Buying takes precedence over a run in progress. Without this stop, the query answer of that
    // run would still be handled during the purchase.
    if (m_consume->IsRunning()) m_consume->Stop();
    const Public::Product* product = nullptr;
    // The first match is taken, so an id built twice is bought with its earlier record.
    for (const Public::Product& p : m_allProducts)
        if (p.KVProductID == productID) {
            product = &p;
            break;
        }
    if (!product) {
        m_logger.Logf("invalid productID={0},Invoke Initialize first", productID);
        Report(ResultCode::CODE_ERROR_BUY_PARAMS, ResultOf::Refused);
        return;
    }
    m_purchase->Begin(*product);
}

void Store::OnBuySucceed(const BuyInfoItem& item) {
    if (!m_purchase->IsRunning()) {
        m_logger.Log("OnBuySucceed while no purchase runs: dropped");
        return;
    }
    // Compared before the runner is told, because its listener may begin another purchase in the
    // callback and so replace Product().
    const bool otherSku = item.sku != m_purchase->Product()->ProductID;
    m_purchase->OnBuySucceed(item);
    // The purchase of another sku is paid and owned: it is committed now, not at the next reset.
    if (otherSku) CommitOwned();
}

void Store::OnBuyCanceled() {
    if (m_purchase->IsRunning()) m_purchase->OnBuyCanceled();
}

void Store::OnBuyError(ResultCode code, const std::string& msg) {
    if (!m_purchase->IsRunning()) return;
    m_logger.Logf("OnBuyError: code={0}, msg={1}", Name(code), msg);
    // Must come before CommitOwned, which does nothing while a purchase runs. For Java code -5
    // (4005) the failure is reported first and the consume-all run starts after it, unless the
    // listener has already begun a new purchase.
    m_purchase->OnBuyError(code);
    // An owned, unconsumed purchase of the sku stands in the way: commit it, so that it is consumed.
    if (code == ResultCode::CODE_ERROR_BUY_UNCONSUME) CommitOwned();
}

void Store::OnCloseBuyActivityFinish(int32_t code) {
    if (m_purchase->IsRunning()) m_purchase->OnCloseBuyActivityFinish(code);
}

void Store::ResetPurchase() {
    m_purchase->Reset();
    m_consume->Stop();
}

void Store::CommitOwned() {
    if (m_initFinished && !m_purchase->IsRunning()) m_consume->ToConsume();
}

// ---- consume-all

void Store::InitiateConsumeAll(ConsumeAllCallback callback) {
    // In this and the two refusals below the callback is dropped without being called; only a run
    // that starts can answer it.
    if (!m_initFinished) {
        m_logger.Log("Initialize in failed!!!");
        return;
    }
    if (m_purchase->IsRunning()) {
        m_logger.Log("InitiateConsumeAll Error: Purchasing now,please wait");
        return;
    }
    if (m_consume->IsRunning()) {
        m_logger.Log("InitiateConsumeAll Error: Consuming now,please wait");
        return;
    }
    // Installed before the run starts, so that an end reached inside ToConsume would still be
    // heard.
    m_consume->SetCallFunc(std::move(callback));
    m_consume->ToConsume();
}

void Store::OnQuerySucceed(const std::vector<QueryItem>& items) {
    if (m_consume->IsRunning()) m_consume->OnQueryResult(items);
}

void Store::OnQueryError(ResultCode code, const std::string& msg) {
    if (!m_consume->IsRunning()) return;
    m_logger.Logf("OnQueryError: code={0}, msg={1}", Name(code), msg);
    m_consume->OnQueryError(code);
}

void Store::OnConsumeResult(const std::vector<ConsumeItem>& failed, const std::vector<ConsumeItem>& succeed) {
    // Not tied to IsRunning: a commit acknowledged after Stop still leads to a consume, and its
    // result has to reach the runner.
    m_consume->OnConsumeResult(failed, succeed);
}

void Store::OnConsumeError(ResultCode code, const std::string& msg) {
    m_logger.Logf("OnConsumeError: code={0}, msg={1}", Name(code), msg);
    m_consume->OnConsumeError(code);
}

const ConsumeAll& Store::ConsumeHandle() const {
    return *m_consume;
}

}  // namespace KVPublic::Purchasing::GooglePlay
