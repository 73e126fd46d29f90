#pragma once
// KVPublic::Purchasing::GooglePlay::InitProduct: one line of the Google channel's product list as the store
// binding takes it: the game's product id (0 never names a product), the store's sku, and the product type,
// read from the list and carried, never copied into a product.
#include <cstdint>
#include <string>

#include "payment/public/KVStore.h"

namespace KVPublic::Purchasing::GooglePlay {

struct InitProduct {
    int32_t KVProductID = 0;
    std::string ProductID;  // the sku
    Public::ProductType ProductType = Public::ProductType::Consumable;

    bool operator==(const InitProduct&) const = default;
};

}  // namespace KVPublic::Purchasing::GooglePlay
