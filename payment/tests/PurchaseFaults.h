#pragma once
// The shared frame of the fault runs of a purchase (PurchaseFaultsTest, AppleFaultsTest): the purchase road's
// host (testkit/payment/PurchaseRoad.h) with the count of the game's calls, the one-outcome rule of a run
// that nothing killed, the ledger on disk as a killed child can read it, and what a kill run needs of the
// build.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "engine/io/Files.h"
#include "engine/text/Json.h"
#include "framework/sdk/cryptography/Des.h"
#include "testkit/ShippedSettings.h"
#include "testkit/payment/PurchaseRoad.h"

namespace paymenttest {

// A kill run forks the test while the test server's thread runs; the address sanitizer's allocator is not
// safe across such a fork (the child can wait for ever on a lock that thread held), so those runs are left
// to the plain build.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kKillRunsUnsafe = true;
#else
inline constexpr bool kKillRunsUnsafe = false;
#endif
inline constexpr const char* kKillRunsUnsafeWhy =
    "a kill run forks a threaded process, which the address sanitizer's allocator does not survive";

// A step as a part of a test name: "pay.req6.sent" -> "pay_req6_sent".
inline std::string StepName(std::string step) {
    for (char& ch : step)
        if (ch == '.') ch = '_';
    return step;
}

class PurchaseFaults : public PurchaseRoad {
protected:
    // The recorded game calls whose text starts with `prefix`.
    size_t Count(std::string_view prefix) const {
        size_t n = 0;
        for (const Call& c : calls)
            n += c.text.rfind(prefix, 0) == 0;
        return n;
    }
    // One outcome for the one purchase, a success only with a charge (`charges`: what the store took).
    void ExpectOneOutcome(size_t charges) {
        EXPECT_EQ(Count("OpenLoadingUI"), 1u);
        EXPECT_EQ(Count("CloseLoadingUI"), 1u);
        EXPECT_EQ(Count("SDKBuyResult"), 1u);
        if (Count("SDKBuyResult(true)") > 0) {
            EXPECT_EQ(charges, 1u);
        }
    }
    // Whether the ledger on disk holds the credit of the order the client holds as `order` (an order of the
    // stores 1 and 5, whose ids are the numbers encrypted under the receipt key). Reads the file alone, as a
    // killed child can: the server lives in the parent.
    bool CreditOnDisk(const std::string& order) const {
        std::string number;
        try {
            number = KVPublic::Cryptography::Des::Decrypt(order,
                                                          testkit::ShippedSettings().at("PaymentEncryptKey"));
        } catch (const std::exception&) {
            return false;
        }
        const std::string path = ledger / "ledger.jsonl";
        if (!engine::files::FileExists(path)) return false;
        std::istringstream lines(engine::files::ReadAllText(path));
        for (std::string line; std::getline(lines, line);) {
            const auto j = engine::json::TryParse(line);
            if (j && j->value("ev", "") == "credit" && j->value("no", "") == number) return true;
        }
        return false;
    }
};

}  // namespace paymenttest
