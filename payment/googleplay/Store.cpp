#include "payment/googleplay/Store.h"

#include "payment/googleplay/CallbackObject.h"
#include "payment/googleplay/Native.h"

namespace KVPublic::Purchasing::GooglePlay {

class Purchase {};
class ConsumeAll {};

Store::Store(const std::string&, Listener* listener) : m_listener(listener) {}
Store::~Store() = default;

void Store::Initialize(const std::vector<InitProduct>&) {}
void Store::InitiatePurchase(int32_t) {}
void Store::InitiateConsumeAll(ConsumeAllCallback) {}
void Store::ResetPurchase() {}
void Store::ClearCacheProduct() {}
void Store::Clear() {}

void Store::OnInitSucceed() {}
void Store::OnInitError(ResultCode, const std::string&) {}
void Store::OnQuerySucceed(const std::vector<QueryItem>&) {}
void Store::OnQueryError(ResultCode, const std::string&) {}
void Store::OnConsumeError(ResultCode, const std::string&) {}
void Store::OnConsumeResult(const std::vector<ConsumeItem>&, const std::vector<ConsumeItem>&) {}
void Store::OnBuyCanceled() {}
void Store::OnBuyError(ResultCode, const std::string&) {}
void Store::OnBuySucceed(const BuyInfoItem&) {}
void Store::OnGetSkuDetailsSucceed(const std::vector<DetailItem>&) {}
void Store::OnGetSkuDetailsError(ResultCode, const std::string&) {}
void Store::OnCloseBuyActivityFinish(int32_t) {}

}  // namespace KVPublic::Purchasing::GooglePlay
