#pragma once
// The JSON records of the Google Play Java billing class's messages (docs/formats.md, "Google Play bridge
// messages"), read with the engine's record mapper: keys matched exactly, missing keys keep their defaults,
// extra keys ignored. Values are text (a number reads as its text, so "price_amount_micros" may be either),
// except `code`, which is kept as read and mapped by ResultCode.h: a code that is not an integer counts as
// missing. LocalJsonData is declared for the Java side's local form; nothing here creates or reads it.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/text/Json.h"

namespace KVPublic::Purchasing::GooglePlay {

// The payload of every error message and of the buy-window message.
struct JsonFormatA {
    engine::Json code;  // null when missing
    std::string msg;
    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("code", &JsonFormatA::code), Field("msg", &JsonFormatA::msg)};
    }
};

template <class T>
struct JsonFormatArray {
    std::vector<T> list;
    static auto Fields() { return std::tuple{engine::json::Field("list", &JsonFormatArray::list)}; }
};

template <class T>
struct JsonFormatConsumeArray {
    std::vector<T> failed, succeed;
    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("failed", &JsonFormatConsumeArray::failed),
                          Field("succeed", &JsonFormatConsumeArray::succeed)};
    }
};

// One owned, unconsumed purchase.
struct QueryItem {
    std::string sku, order, token, receipt;
    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("sku", &QueryItem::sku), Field("order", &QueryItem::order),
                          Field("token", &QueryItem::token), Field("receipt", &QueryItem::receipt)};
    }
    bool operator==(const QueryItem&) const = default;
};

struct ConsumeItem {
    std::string sku, token;
    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("sku", &ConsumeItem::sku), Field("token", &ConsumeItem::token)};
    }
    bool operator==(const ConsumeItem&) const = default;
};

// One product's store details; the price in millionths of the currency unit, as decimal digits.
struct DetailItem {
    std::string sku, title, price, price_currency_code, description, price_amount_micros;
    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("sku", &DetailItem::sku),
                          Field("title", &DetailItem::title),
                          Field("price", &DetailItem::price),
                          Field("price_currency_code", &DetailItem::price_currency_code),
                          Field("description", &DetailItem::description),
                          Field("price_amount_micros", &DetailItem::price_amount_micros)};
    }
    bool operator==(const DetailItem&) const = default;
};

// A finished buy.
struct BuyInfoItem {
    std::string sku, token, receipt, order;
    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("sku", &BuyInfoItem::sku), Field("token", &BuyInfoItem::token),
                          Field("receipt", &BuyInfoItem::receipt), Field("order", &BuyInfoItem::order)};
    }
    bool operator==(const BuyInfoItem&) const = default;
};

struct LocalJsonData {
    int32_t StoreType = 0;
    std::string Reciept, OrderID;
    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("StoreType", &LocalJsonData::StoreType),
                          Field("Reciept", &LocalJsonData::Reciept),
                          Field("OrderID", &LocalJsonData::OrderID)};
    }
};

}  // namespace KVPublic::Purchasing::GooglePlay
