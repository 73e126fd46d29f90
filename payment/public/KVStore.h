#pragma once
// The enumerations every payment part shares (32-bit, numbers as the payment server knows them): the store,
// which is also the pay type on the wire, the device type sent with every order request, the server's
// refusals of an order and the product types. Any other number of a refusal stays an OrderError value
// without a name.
#include <cstdint>
#include <string>

namespace KVPublic::Purchasing::Public {

enum class KVStore : int32_t {
    AppleAppStore = 1,
    AliPay = 2,
    SzfPay = 3,
    UnionPay = 4,
    GooglePlay = 5,
    MyCard = 7,
    WxPay = 8,
    BigPay = 250,
};

// The store's name as the logs write it; a number without a name as that number.
inline std::string StoreName(int32_t store) {
    switch (static_cast<KVStore>(store)) {
        case KVStore::AppleAppStore:
            return "AppleAppStore";
        case KVStore::AliPay:
            return "AliPay";
        case KVStore::SzfPay:
            return "SzfPay";
        case KVStore::UnionPay:
            return "UnionPay";
        case KVStore::GooglePlay:
            return "GooglePlay";
        case KVStore::MyCard:
            return "MyCard";
        case KVStore::WxPay:
            return "WxPay";
        case KVStore::BigPay:
            return "BigPay";
    }
    return std::to_string(store);
}

enum class DeviceType : int32_t { ApplePad = 0, AndroidPad = 1, ApplePhone = 2, AndroidPhone = 3 };

enum class OrderError : int32_t { Maintenance = 95, AccountNotBind = 100, Authentication = 101 };

// Failures of an order request that never reached the server or whose answer was lost; they reach a
// binding's failure action as codes of CodeType::BrokerError.
enum class BrokerError : int32_t {
    NoTransport = 1,   // no payment transport installed
    NoConnection = 2,  // the transport has no game connection
    Timeout = 3,       // no answer within the order time-out
    Disconnected = 4,  // the game connection changed while the request waited
    BadOrderId = 5,    // the server's order id does not decrypt
    BadRequest = 6,    // the request is out of the protocol's limits (a negative price, a text too long)
};

enum class ProductType : int32_t { Consumable = 0, NonConsumable = 1, Subscription = 2 };

}  // namespace KVPublic::Purchasing::Public
