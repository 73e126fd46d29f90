/*
 * Connects the Apple store to the scripts' purchase callback. Init hands the store the product
 * list and fills products from what it builds; SDKPurchase starts a purchase, whose result comes
 * back through OnPurchaseSucceed or OnPurchaseFailed. m_waiting is true while the scripts are
 * still owed an answer, and whoever answers clears it first. The store's callbacks hold a weak
 * handle, so a late one does nothing once this object is gone.
 */
#include "payment/IAPApple.h"

#include <optional>
#include <utility>

#include "engine/Log.h"
#include "engine/text/Format.h"
#include "framework/sdk/Log.h"
#include "payment/IAPProductList.h"
#include "payment/apple/Store.h"
#include "payment/public/ErrorPrompt.h"

namespace VAvivozozo {

namespace {

using KVPublic::Purchasing::TypedCode;
using KVPublic::Purchasing::Apple::Store;
using KVPublic::Purchasing::Public::Product;

}  // namespace

IAPApple::IAPApple() = default;
IAPApple::~IAPApple() = default;

void IAPApple::Init() {
    engine::log::Warning("------------------ Apple Pay Init ------------------");
    const std::optional<std::string> text = IAPProductList::Load(kProductList);
    // A list that could not be loaded is parsed as empty text. Errors are logged, and the lines
    // that were parsed still go to the store.
    auto parsed = IAPProductList::ParseGoogle(text.value_or(""));
    for (const std::string& error : parsed.errors)
        engine::log::Error(std::string("payment: the product list \"") + kProductList + "\": " + error);
    const std::weak_ptr<IAPBase*> self = Self();
    Store::ShareInstance().Initialize(
        std::move(parsed.lines),
        [self](const std::vector<Product>& built) {
            // Both tests are needed: the shared cell must still exist and the pointer in it must
            // not be null.
            if (const auto alive = self.lock(); alive && *alive)
                static_cast<IAPApple*>(*alive)->OnInitialized(built);
        },
        [self](TypedCode code, const std::string& msg) {
            if (const auto alive = self.lock(); alive && *alive)
                static_cast<IAPApple*>(*alive)->OnResultCode(code, msg);
        });
}

void IAPApple::OnInitialized(const std::vector<Product>& built) {
    KVPublic::Log::Info("----------- Apple Pay Init Product Succeed -----------");
    Products table;
    for (const Product& product : built) {
        // emplace does not overwrite, so a repeated id leaves the first product in place.
        if (!table.emplace(product.KVProductID, product).second)
            engine::log::Error(engine::text::Format(
                "payment: Apple product {0} is built twice; the first one is kept", product.KVProductID));
    }
    // The finished table replaces the old one as a whole, so products from an earlier
    // initialization do not linger.
    products = std::move(table);
}

// A failed initialization is only logged: products keeps what it held and no purchase callback
// runs.
void IAPApple::OnResultCode(TypedCode code, const std::string& msg) {
    engine::log::Error(
        engine::text::Format("Apple Pay OnResultFailed: code = {0}, msg = {1}", code.value, msg));
}

void IAPApple::SDKPurchase(int32_t product) {
    Store& store = Store::ShareInstance();
    // Tested before m_waiting is touched, so the refusal answers this call and leaves the running
    // purchase still waiting for its own result.
    if (store.IsRunning()) {
        // The store refuses it without a callback; the running purchase keeps its own.
        engine::log::Error("Apple Pay: a purchase is in progress; this one fails");
        DoPurchaseCallbackEvent(false, {});
        return;
    }
    const std::weak_ptr<IAPBase*> self = Self();
    // Set before the store is called, so a result delivered from inside InitiatePurchase is not
    // dropped.
    m_waiting = true;
    store.InitiatePurchase(
        product,
        [self] {
            if (const auto alive = self.lock(); alive && *alive)
                static_cast<IAPApple*>(*alive)->OnPurchaseSucceed();
        },
        [self](TypedCode code, const std::string& msg) {
            if (const auto alive = self.lock(); alive && *alive)
                static_cast<IAPApple*>(*alive)->OnPurchaseFailed(code, msg);
        });
}

void IAPApple::OnPurchaseSucceed() {
    // The purchase was already answered, for instance by Reset, so a late result is not reported a
    // second time.
    if (!m_waiting) return;
    // Cleared before the callback: a script that starts the next purchase from it sets the flag
    // again, and clearing afterwards would lose that purchase's answer.
    m_waiting = false;
    KVPublic::Log::Info("----------- Apple Pay Purchase Succeed -----------");
    DoPurchaseCallbackEvent(true, {});
}

void IAPApple::OnPurchaseFailed(TypedCode code, const std::string& msg) {
    if (!m_waiting) return;
    m_waiting = false;
    const std::string prompt = KVPublic::Purchasing::Public::ErrorPrompt::GetInstance().Get(code);
    // The log prefers the prompt for the code and falls back to the store's message when the
    // prompt is empty. The scripts receive the code alone.
    engine::log::Error(engine::text::Format("Apple Pay OnPurchaseFailed: code = {0}, prompt = {1}",
                                            code.value, prompt.empty() ? msg : prompt));
    DoPurchaseCallbackEvent(false, code);
}

void IAPApple::Reset() {
    Store& store = Store::ShareInstance();
    store.Clear();
    // The scripts reset once they have the game connection back: every kept receipt is committed again
    // there, for its commit at construction went out before there was a connection and one made since may
    // have been lost with it (the server credits an order once, so a repeat is harmless).
    store.ComsumeLocal();
    // A purchase still open is answered as failed with an empty code, so the scripts do not wait
    // for it forever.
    if (m_waiting) {
        m_waiting = false;
        DoPurchaseCallbackEvent(false, {});
    }
}

}  // namespace VAvivozozo
