#pragma once
// The purchase manager's host (PurchaseHost.h) on a real game connection: the test game server on loopback
// with the test payment server on it (its ledger in a folder of the test, the catalogue's product 12 the sku
// "coins_100" at 30.00 USD), the store stand-ins judged by that server, the network manager on
// "GameManager/NetworkMgr", and the game's shop script (payment/tests/lua/Shop.lua) loaded as the global
// Shop. Start does what the game does at start (the payment's Init, the network set-up, the connection).
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "engine/text/Json.h"
#include "net/NetworkMgr.h"
#include "payment/java/StoreClasses.h"
#include "testkit/ShippedSettings.h"
#include "testkit/StepUntil.h"
#include "testkit/TempFolder.h"
#include "testkit/net/GameServer.h"
#include "testkit/payment/PaymentServer.h"
#include "testkit/payment/ProbeArm.h"
#include "testkit/payment/PurchaseHost.h"
#include "testkit/payment/StoreStandIns.h"

namespace paymenttest {

using testkit::PaymentServer;
using Strings = std::vector<std::string>;

class PurchaseRoad : public PurchaseHost {
protected:
    void SetUp() override {
        PurchaseHost::SetUp();
        pay = std::make_unique<PaymentServer>(
            game, PaymentServer::Settings{.ledgerPath = ledger / "ledger.jsonl",
                                          .encKey = testkit::ShippedSettings().at("PaymentEncryptKey"),
                                          .decKey = testkit::ShippedSettings().at("PaymentDecryptKey"),
                                          .catalogue = {{12, "coins_100", "30.00", "USD"}}});
        pay->Install();
        port = game.Start();
        stores = std::make_unique<testkit::StoreStandIns>(*pay);
        network =
            engine::GameObject::Create("NetworkMgr", gameManager)->AddComponent<VAvivozozo::NetworkMgr>();
        L().DoString("Shop = require('Shop')");
    }
    void TearDown() override {
        stores.reset();
        PurchaseHost::TearDown();
        game.Stop();
    }

    // Frames until the predicate holds (or the time is up).
    bool StepUntil(const std::function<bool()>& done,
                   std::chrono::steady_clock::duration within = std::chrono::seconds(5)) {
        return testkit::StepUntil(
            *player,
            [&] {
                ++frame;
                return done();
            },
            within, kDt);
    }
    bool Heard(const std::string& call) {
        return StepUntil([&] {
            for (const Call& c : calls)
                if (c.text == call) return true;
            return false;
        });
    }
    void Start() {
        L().DoString("Shop.Start(" + std::to_string(port) + ")");
        ASSERT_TRUE(
            StepUntil([&] { return L().GetFunction("Shop.Connected").Invoke<bool>().value_or(false); }));
    }
    // The probe points hit, in order, each repeat once (the fault runs stop the process or the connection at
    // each).
    static Strings Road(const ProbeArm& probe) {
        Strings road;
        for (const std::string& step : probe.Hits())
            if (road.empty() || road.back() != step) road.push_back(step);
        return road;
    }
    // The purchases the Google stand-in consumed (its state file).
    static size_t GoogleConsumed() {
        if (!engine::files::FileExists(desktop::GoogleStoreFile())) return 0;
        const auto state = engine::json::TryParse(engine::files::ReadAllText(desktop::GoogleStoreFile()));
        return state && state->contains("consumed") ? (*state)["consumed"].size() : 0;
    }
    void Buy(int32_t product) { L().DoString("Shop.Buy(" + std::to_string(product) + ")"); }

    testkit::TempFolder ledger;
    testkit::GameServer game;
    std::unique_ptr<PaymentServer> pay;
    std::unique_ptr<testkit::StoreStandIns> stores;
    VAvivozozo::NetworkMgr* network = nullptr;
    int port = 0;
};

}  // namespace paymenttest
