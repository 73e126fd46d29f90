/*
 * Fills the product table straight from the configured list, without asking the store for details,
 * and turns store results into outcomes. SDKPurchase uses the store unchecked: it relies on
 * Purchase finding the id in a table that Init fills after making the store. m_waiting records
 * that an accepted purchase still owes its outcome, which a result or Reset then settles.
 */
#include "payment/IAPMyCard.h"

#include "engine/Log.h"
#include "engine/text/Format.h"
#include "framework/GameConstant.h"
#include "framework/sdk/Log.h"
#include "payment/IAPProductList.h"
#include "payment/mycard/Code.h"
#include "payment/mycard/Store.h"
#include "payment/public/ErrorPrompt.h"

namespace VAvivozozo {

namespace {

using KVPublic::Purchasing::TypedCode;
using KVPublic::Purchasing::MyCard::Code;
using KVPublic::Purchasing::MyCard::ToTypedCode;

constexpr const char* kCurrency = "NT$";

}  // namespace

IAPMyCard::IAPMyCard() = default;
IAPMyCard::~IAPMyCard() = default;

void IAPMyCard::Init() {
    store = std::make_unique<KVPublic::Purchasing::MyCard::Store>();
    // A repeated Init makes a new store but keeps the table.
    if (products) return;
    products.emplace();
    const std::optional<std::string> text = IAPProductList::Load("mycard");
    const auto parsed = IAPProductList::ParseMyCard(text.value_or(""));
    for (const std::string& error : parsed.errors)
        engine::log::Error("payment: the product list \"mycard\": " + error);
    for (const IAPProductList::MyCardLine& line : parsed.lines) {
        KVPublic::Purchasing::Public::Product product(line.id);
        product.ISOCurrencyCode = kCurrency;
        product.Price = line.price;
        // A price whose text is 150 shows as "NT$ 150".
        product.PriceString = engine::text::Format("{0} {1}", kCurrency, line.price.Text());
        // For an id listed twice, emplace keeps the first line's product.
        products->emplace(line.id, std::move(product));
    }
}

void IAPMyCard::Reset() {
    if (!store) return;
    store->ToCosume();
    store->Clear();
    if (m_waiting) {
        m_waiting = false;
        DoPurchaseCallbackEvent(false, {});
    }
}

void IAPMyCard::SDKPurchase(int32_t product) {
    GameConstant* constants = GameConstant::Instance();
    const bool sandbox = constants && constants->isSandBoxMode;
    KVPublic::Log::Info(std::string("MyCard Pay SandBoxMode: ") + (sandbox ? "True" : "False"));
    // Read before the call, because afterwards a purchase just started looks the same as one
    // already running.
    const bool busy = store->PurchaseInProgress();
    const std::weak_ptr<IAPBase*> self = Self();
    store->InitiatePurchase(product, sandbox, [self](TypedCode code, const std::string& msg) {
        if (const auto alive = self.lock(); alive && *alive)
            static_cast<IAPMyCard*>(*alive)->OnPurchaseResult(code, msg);
    });
    // m_waiting is left as it is here, since it belongs to the earlier purchase.
    if (busy) {
        DoPurchaseCallbackEvent(false, ToTypedCode(Code::Failed));  // "Purchase In Progress"
        return;
    }
    // The store may have answered inside the call. Setting the wait then would make a later Reset
    // deliver a second outcome.
    if (store->PurchaseInProgress()) m_waiting = true;
}

void IAPMyCard::OnPurchaseResult(TypedCode code, const std::string& msg) {
    m_waiting = false;
    std::string prompt = KVPublic::Purchasing::Public::ErrorPrompt::GetInstance().Get(code);
    // Successes are logged here too; without a prompt for the code, the store's message stands in.
    engine::log::Error(
        engine::text::Format("----[MyCard] OnPurchaseResult resultCode={0}, msg={1}, prompt={2}----",
                             code.value, msg, prompt.empty() ? msg : prompt));
    const bool succeed = code == ToTypedCode(Code::Succeed);
    DoPurchaseCallbackEvent(succeed, code);
    if (succeed) DelayReset();
}

}  // namespace VAvivozozo
