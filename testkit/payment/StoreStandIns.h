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
#include <utility>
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

    // Every charge of the state files as the server numbers its orders (Google's order id decrypted,
    // MyCard's authorisation code mapped to its order, WeChat's prepay id mapped to its order).
    std::vector<PaymentServer::Charge> Charges() const;
    // What WeChat's own server does once the money is taken: the paid notice of every charge the WeChat
    // stand-in recorded, sent to `server` (again for those sent before: the server credits once).
    void NoticeWeChatPayments(PaymentServer& server) const;
    // The payment requests the WeChat stand-in was handed (its state file), oldest first.
    std::vector<std::vector<std::pair<std::string, std::string>>> WeChatRequests() const;
    // The purchases the Google stand-in consumed before the server credited them.
    std::vector<std::string> Violations() const;

private:
    const PaymentServer& m_server;
};

}  // namespace testkit
