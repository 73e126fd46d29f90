#pragma once
// KVPublic::Purchasing::Public::PubInterface: the payment transport behind the order broker (NetHelper),
// which sends order requests, receipts and failure reports to the payment server. The transport over the
// game connection is VLNetWrapper. A dictionary is a list of (key, value) pairs in insertion order whose
// values are texts or 32-bit integers. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "payment/public/KVStore.h"

namespace KVPublic::Purchasing::Public {

using DictValue = std::variant<int32_t, std::string>;
using Dict = std::vector<std::pair<std::string, DictValue>>;

// The entry's value, none when the dictionary has no such key.
const DictValue* Find(const Dict& dict, std::string_view key);

class PubInterface {
public:
    virtual ~PubInterface() = default;
    // Sends an order request; none when it went out, else why not (nothing was sent then).
    virtual std::optional<BrokerError> C2SGetOrder(int32_t storeType, int32_t productID,
                                                   const Dict& dict) = 0;
    // Sends a receipt; false when nothing was sent (the receipt stays with its binding).
    virtual bool C2SSendPayResult(int32_t storeType, const std::string& receipt,
                                  const std::string& orderID) = 0;
    virtual void C2SSendFailedLog(int32_t storeType, const std::string& orderID, int32_t errorCode,
                                  const std::string& errorMsg) = 0;
    virtual void Release() = 0;
};

}  // namespace KVPublic::Purchasing::Public
