#include "payment/mycard/Store.h"

namespace KVPublic::Purchasing::MyCard {

Store::Store() = default;
Store::~Store() = default;

void Store::InitiatePurchase(int32_t, bool sandbox, Callback callback) {
    sandBoxMode_ = sandbox;
    callFunc_ = std::move(callback);
}

void Store::ToCosume() {}

void Store::Clear() {
    purchaseInProgress_ = false;
    callFunc_ = nullptr;
}

}  // namespace KVPublic::Purchasing::MyCard
