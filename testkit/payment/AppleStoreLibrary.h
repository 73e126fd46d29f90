#pragma once
// testkit::AppleStoreLibrary: a desktop stand-in of the iOS store library "hehe", registered under that name
// with engine::NativeLibrary for as long as it lives (docs/engine.md, "Native libraries"). Its four C
// functions answer as the real library does, by engine messages to "AppleStoreIAPListener", posted from the
// call so that they arrive on a later frame; a test scripts them:
//
//   testkit::AppleStoreLibrary hehe(dir / "hehe.json");
//   hehe.script.catalogue["com.example.gems100"] = R"({"productID":"com.example.gems100","price":0.99,...})";
//   hehe.script.buys.push_back({AppleStoreLibrary::Buy::Succeed});
//
// A purchase is carried out on the main thread a frame after purchaseProductID returned (the charge, then
// the answer). Charges (the money taken) are kept in a state file, read back by the next stand-in with the
// same path, so that a purchase charged before a kill is still known after it. A charge whose success answer
// was not yet out when its process ended is answered at the next initManager, as is every RedeliverAtInit
// charge; a ChargeOnly charge never is. The probe steps (payment/PaymentProbe.h) "hehe.charged" (the charge
// on disk) and "hehe.result.posted" (its success answer posted) are hit without the lock. Every receipt is
// the JSON text {"productId":<id>,"transactionId":<"T1", "T2", ...>}; Verify is the store's word on one, for
// the test payment server's receipt check. Calls are recorded in order. Thread-safe.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testkit/payment/PaymentServer.h"

namespace testkit {

class AppleStoreLibrary {
public:
    enum class Buy {
        Succeed,          // charged, success answer
        Fail,             // not charged, failure answer with `error`
        ChargeOnly,       // charged, no answer
        RedeliverAtInit,  // charged, no answer; answered at the next initManager
        DoubleAnswer,     // charged, the success answer twice
        Malformed,        // not charged, an answer that is not JSON
    };
    struct Step {
        Buy mode = Buy::Succeed;
        std::string error = "cancelled";
        // The product id the answer names; empty: the one bought.
        std::string answerProductId;
    };
    struct Script {
        // Store product id -> its details record as JSON text (kept as written, digits and all).
        std::map<std::string, std::string> catalogue;
        std::optional<std::string> queryError;   // the details query fails with this text
        std::optional<std::string> detailsText;  // answered in place of the catalogue's records
        std::deque<Step> buys;                   // one per purchaseProductID; none left: Succeed
        std::map<std::string, std::string> restored;
        std::optional<std::string> restoreError;
    };
    struct Charge {
        std::string productId;
        std::string transaction;
        bool delivered = false;
    };

    explicit AppleStoreLibrary(std::string statePath = {});
    ~AppleStoreLibrary();
    AppleStoreLibrary(const AppleStoreLibrary&) = delete;
    AppleStoreLibrary& operator=(const AppleStoreLibrary&) = delete;

    static std::string ReceiptOf(const std::string& productId, const std::string& transaction);
    // The transaction a receipt of this stand-in proves (for `sku`), none when it never issued it; judged on
    // the state file, which every charge reaches at once, so that a charge of a host killed since counts.
    std::optional<std::string> Verify(const PaymentServer::Receipt& receipt) const;

    std::vector<Charge> Charges() const;
    // "initManager", "queryProductInfo <json>", "purchaseProductID <id>", "restoreCompletedProducts".
    std::vector<std::string> Calls() const;

    Script script;  // set before the calls it serves
};

}  // namespace testkit
