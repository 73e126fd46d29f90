#pragma once
// KVPublic::Purchasing::Apple::GameObjectListener: what the receiver of the iOS store library's answers
// (NativeListener) hands on, one operation per answer, already decoded. The Apple store implements it.
#include <map>
#include <string>
#include <vector>

namespace KVPublic::Purchasing::Apple {

// One product's details as the library sends them (docs/formats.md, "Apple store library messages"); the
// price keeps the digits of its JSON number or text ("0.990" stays "0.990").
struct DetailItem {
    std::string productID;
    std::string title;
    std::string price;
    std::string currencyCode;
    std::string description;
    std::string localizedCurrencyCode;
    std::string countryCode;
    std::string currencySymbol;
};

class GameObjectListener {
public:
    virtual ~GameObjectListener() = default;
    virtual void OnLogPrint(const std::string& text) = 0;
    virtual void OnDidQuerySucceedCallFunch(const std::vector<DetailItem>& items) = 0;
    virtual void OnDidQueryFailedCallFunch(const std::string& error) = 0;
    virtual void OnDidPurchaseSucceedCallFunc(const std::string& productId, const std::string& receipt) = 0;
    virtual void OnDidPurchaseFailedCallFunc(const std::string& productId, const std::string& error) = 0;
    virtual void OnDidRestoreSucceedCallFunc(const std::map<std::string, std::string>& restored) = 0;
    virtual void OnDidRestoreFailedCallFunc(const std::string& error) = 0;
};

}  // namespace KVPublic::Purchasing::Apple
