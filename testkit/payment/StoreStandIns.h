#pragma once
// The store stand-ins (payment/java/StoreClasses.h) tied to the test payment server: their consumptions
// judged by the server's credits, and their charges and violations read back from their state files, for
// PaymentServer::CheckInvariants.
//
//   testkit::StoreStandIns stores(pay);          // a fresh script; consumes judged by `pay`
//   desktop::Stores().buys = {{desktop::StoreScript::Buy::ChargeOnly}};
//   ... a purchase, a kill, a restart ...
//   EXPECT_EQ(pay.CheckInvariants(stores.Charges()), std::vector<std::string>{});
//   EXPECT_EQ(stores.Violations(), std::vector<std::string>{});
#include <string>
#include <vector>

#include "testkit/payment/PaymentServer.h"

namespace testkit {

class StoreStandIns {
public:
    // Resets the script (also when it ends) and judges every consumed Google purchase by whether `server`
    // credited the order it paid.
    explicit StoreStandIns(const PaymentServer& server);
    ~StoreStandIns();
    StoreStandIns(const StoreStandIns&) = delete;
    StoreStandIns& operator=(const StoreStandIns&) = delete;

    // Every charge of both state files as the server numbers its orders (Google's order id decrypted,
    // MyCard's authorisation code mapped to its order).
    std::vector<PaymentServer::Charge> Charges() const;
    // The purchases the Google stand-in consumed before the server credited them.
    std::vector<std::string> Violations() const;

private:
    const PaymentServer& m_server;
};

}  // namespace testkit
