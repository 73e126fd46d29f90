/*
 * Runs the Google channel as a chain of store callbacks: Init makes the store, its connection
 * callback starts the product routine, and the detail replies fill the table that Purchase checks.
 * isWaitPurchaseCallback marks an outcome still owed; success, failure and Reset each clear it
 * before delivering, so the first of them settles the purchase. m_refusedInCall matters only
 * during SDKPurchase, where it reports a refusal that came before InitiatePurchase returned.
 */
#include "payment/IAPGoogle.h"

#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/text/Format.h"
#include "framework/Secrets.h"
#include "framework/sdk/Log.h"
#include "payment/IAPProductList.h"
#include "payment/IAPScripts.h"
#include "payment/googleplay/Store.h"
#include "payment/public/ErrorPrompt.h"

namespace VAvivozozo {

namespace {

using KVPublic::Purchasing::TypedCode;
using KVPublic::Purchasing::GooglePlay::ResultOf;
using KVPublic::Purchasing::GooglePlay::Store;

// The product routine: the list read in the first step, then one batch a frame.
engine::Routine InitProduct(std::weak_ptr<IAPBase*> self, Store* store) {
    std::vector<std::vector<IAPProductList::GoogleLine>> batches;
    {
        // The inner scope frees the text and the parse result before the first wait; only the
        // batches live on across frames. A list that cannot be loaded is parsed as empty text.
        const std::optional<std::string> text = IAPProductList::Load("google");
        const auto parsed = IAPProductList::ParseGoogle(text.value_or(""));
        for (const std::string& error : parsed.errors)
            engine::log::Error("payment: the product list \"google\": " + error);
        batches = IAPProductList::Batches(parsed.lines);
    }
    for (size_t i = 0; i < batches.size(); ++i) {
        if (i > 0) co_await engine::NextFrame{};
        // The raw store pointer belongs to the adapter, so this check must stand between the wait
        // and the use of the pointer.
        const auto alive = self.lock();
        if (!alive || !*alive) co_return;
        store->Initialize(batches[i]);
    }
}

}  // namespace

IAPGoogle::IAPGoogle() = default;
IAPGoogle::~IAPGoogle() = default;

void IAPGoogle::Init() {
    m_IAPCore = std::make_unique<Store>(Secrets::Get(kPublicKeySetting), this);
}

void IAPGoogle::Reset() {
    if (!m_IAPCore) return;
    m_IAPCore->ResetPurchase();
    if (isWaitPurchaseCallback) {
        // Cleared before the outcome goes out, so that a handler which starts another purchase
        // does not have its new wait wiped afterwards.
        isWaitPurchaseCallback = false;
        DoPurchaseCallbackEvent(false, {});
    }
    m_IAPCore->InitiateConsumeAll(nullptr);
}

void IAPGoogle::SDKPurchase(int32_t product) {
    if (!m_IAPCore || !m_IAPCore->IsInitFinished()) {
        DoPurchaseCallbackEvent(false, {});
        return;
    }
    // Example: while purchase A waits, B is refused. OnResultCode sets this flag and delivers B's
    // failure inside the call, so the wait is not set for B, and A's stays true.
    m_refusedInCall = false;
    m_IAPCore->InitiatePurchase(product);
    if (!m_refusedInCall) isWaitPurchaseCallback = true;
    m_refusedInCall = false;
}

void IAPGoogle::OnInitializeSucceed() {
    KVPublic::Log::Info("------------------ Google Pay InitializedSucced ------------------");
    StartRoutine(InitProduct(Self(), m_IAPCore.get()), "the Google product list");
}

void IAPGoogle::OnInitProductSucceed(const std::vector<KVPublic::Purchasing::Public::Product>& list) {
    if (!products) products.emplace();
    for (const auto& product : list)
        products->try_emplace(product.KVProductID, product);
    IAPScripts::Run("EventManager.Dispatch(EventDefine.INIT_PRODUCT_SUCCESS)");
}

void IAPGoogle::OnPurchaseSucceed(int32_t productID) {
    KVPublic::Log::Info("Google Pay OnPurchaseSucceed = {0}", productID);
    if (isWaitPurchaseCallback) {
        isWaitPurchaseCallback = false;
        DoPurchaseCallbackEvent(true, {});
    }
    DelayReset();
}

void IAPGoogle::OnConsumeSucceed() {
    KVPublic::Log::Info(" Google Pay ConsumeAll Succeed");
}

void IAPGoogle::OnResultCode(TypedCode errorCode, ResultOf of) {
    (void)KVPublic::Purchasing::Public::ErrorPrompt::GetInstance().Get(errorCode);  // looked up, not shown
    switch (of) {
        case ResultOf::Refused:
            m_refusedInCall = true;
            DoPurchaseCallbackEvent(false, errorCode);
            break;
        case ResultOf::Purchase:
            // Without a wait, the outcome was already delivered, by a success or by Reset, and a
            // second one would close the overlay again.
            if (!isWaitPurchaseCallback) break;
            isWaitPurchaseCallback = false;
            DoPurchaseCallbackEvent(false, errorCode);
            break;
        case ResultOf::Store:
            break;
    }
}

}  // namespace VAvivozozo
