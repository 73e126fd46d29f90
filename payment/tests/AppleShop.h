#pragma once
// The game's shop on an iPhone host with the Apple channel (IAPAppleTest, AppleFaultsTest): the purchase
// road's host (PurchaseFaults.h) with the platform, device model and application id of an iPhone, the
// settings store as its keychain, the desktop stand-in of the iOS store library charging in a state file of
// the test, the payment server taking that stand-in's word on the receipts (its ledger where the road's is)
// and the product list of the channel (product 12, "coins_100" at $30.00). Nothing is started: Start does
// what the game does (the payment's Init, the network set-up, the connection). After a host was killed in a
// child process, TakeOverFromChild reads what it left: the keychain and the library's charges.
#include <memory>
#include <string>

#include "engine/io/Settings.h"
#include "framework/Secrets.h"
#include "payment/IAPApple.h"
#include "payment/apple/NativeWarpper.h"
#include "payment/apple/Store.h"
#include "payment/tests/PurchaseFaults.h"
#include "testkit/AssetFolder.h"
#include "testkit/payment/AppleStoreLibrary.h"

namespace paymenttest {

class AppleShop : public PurchaseFaults {
protected:
    void SetUp() override {
        PurchaseFaults::SetUp();
        engine::Device().platform = engine::PlatformKind::IPhonePlayer;
        engine::Device().deviceModel = "iPhone12,1";
        engine::Device().applicationIdentifier = "com.example.game";
        engine::settings::Open(engine::Device().persistentDataPath);  // an iPhone's keychain
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        NewLibrary();
        // The payment server takes the stand-in's word on its receipts.
        stores.reset();
        pay.reset();
        pay = std::make_unique<testkit::PaymentServer>(
            game, testkit::PaymentServer::Settings{
                      .ledgerPath = ledger / "ledger.jsonl",
                      .encKey = testkit::ShippedSettings().at("PaymentEncryptKey"),
                      .decKey = testkit::ShippedSettings().at("PaymentDecryptKey"),
                      .catalogue = {{12, "coins_100", "30.00", "USD"}},
                      .check = [this](const testkit::PaymentServer::Receipt& r) { return hehe->Verify(r); },
                      .onStep = [this](std::string_view step) { OnServerStep(step); }});
        pay->Install();
        stores = std::make_unique<testkit::StoreStandIns>(*pay);
        channel = static_cast<int32_t>(VAvivozozo::EPayChannel::IAPApple);
        testkit::AssetFolder abs;
        abs.Bundle("IAP").Text(VAvivozozo::IAPApple::kProductList, "12,coins_100,Consumable\n", "apple.txt");
        abs.Write();
        VAvivozozo::ResourceMgr::Instance().InitManifest();
    }
    void TearDown() override {
        KVPublic::Purchasing::Apple::Store::ReleaseInstance();
        KVPublic::Purchasing::Apple::NativeWarpper::ReleaseInstance();
        PurchaseFaults::TearDown();  // the server's thread ends before the library it asks goes
        hehe.reset();
        engine::settings::Close();
    }

    // Start, and the products' details answered.
    void StartShop() {
        Start();
        ASSERT_TRUE(StepUntil([&] { return manager->GetCostString(12) == "$30.00"; }));
    }
    // What a killed child left, read afresh: the settings store (the keychain) and the library's state file.
    void TakeOverFromChild() {
        engine::settings::Open(engine::Device().persistentDataPath);
        NewLibrary();
    }
    // A server step (PaymentServer::Settings::onStep): on the server's thread, under its lock.
    virtual void OnServerStep(std::string_view) {}

    std::unique_ptr<testkit::AppleStoreLibrary> hehe;

private:
    void NewLibrary() {
        hehe.reset();  // one stand-in registered at a time
        hehe = std::make_unique<testkit::AppleStoreLibrary>(ledger / "hehe.json");
        hehe->script.catalogue["coins_100"] =
            R"({"productID":"coins_100","title":"100 Coins","price":30.00,"currencyCode":"USD",)"
            R"("description":"","localizedCurrencyCode":"USD","countryCode":"US","currencySymbol":"$"})";
    }
};

}  // namespace paymenttest
