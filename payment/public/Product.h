#pragma once
// The product records of the payment parts. Product is a store product as the game sees it (built by the
// store bindings, held in the purchase manager's table); KVProduct is the record the MyCard binding and the
// channels hand to the order broker; Order mirrors the server's order reply and nothing fills or reads it.
// Prices are decimals, never floating point.
#include <cstdint>
#include <string>

#include "engine/text/Decimal.h"
#include "payment/public/KVStore.h"

namespace KVPublic::Purchasing::Public {

struct Product {
    explicit Product(int32_t kvProductId) : KVProductID(kvProductId) {}

    int32_t KVProductID;      // the game product id
    std::string ProductID;    // the store's product id (sku)
    std::string PriceString;  // the price text to show
    std::string Title;
    std::string Description;
    std::string ISOCurrencyCode;
    engine::text::Decimal Price;
    ProductType Type = ProductType::Consumable;
};

struct KVProduct {
    explicit KVProduct(int32_t productId) : ProductID(productId) {}

    int32_t ProductID;  // the game product id
    std::string SpecificID;
    std::string PriceString;
    std::string Title;
    std::string Description;
    std::string ISOCurrencyCode;
    engine::text::Decimal Price;
    bool AvailableToPurchase = false;
};

struct Order {
    std::string OrderID, Msg, Stamp, PrepayID, Sign, Nonce, CodeURL;
};

}  // namespace KVPublic::Purchasing::Public
