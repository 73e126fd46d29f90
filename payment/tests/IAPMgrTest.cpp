// The purchase manager with a scripted channel adapter in place of a store: its set-up, the outcome
// delivery and its Lua calls, the delayed commit, the device type, the channel choice, the connection adapter
// that the network set-up re-points, and the Lua face.
#include "payment/IAPMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/device/Device.h"
#include "net/NetworkMgr.h"
#include "net/VLPublicProtocol.h"
#include "payment/public/NetHelper.h"
#include "testkit/accounts/FakeGameNet.h"
#include "testkit/payment/OrderOutcome.h"
#include "testkit/payment/PurchaseHost.h"
#include "testkit/payment/WireBytes.h"

namespace {

using namespace KVPublic::Purchasing;
using namespace KVPublic::Purchasing::Public;
using VAvivozozo::IAPBase;
using VAvivozozo::IAPErrorCode;
using VAvivozozo::IAPMgr;
using Strings = std::vector<std::string>;

// Must differ from 6, 0 and 42, which a test below expects to have no adapter.
constexpr int32_t kScriptedChannel = 99;

// An adapter whose store the test plays: product 12 priced NT$ 150; every call recorded.
class ScriptedAdapter : public IAPBase {
public:
    // The registered factory creates the adapter inside the manager, so the tests find it through
    // this pointer. The destructor clears it only while it still names the dying object; otherwise
    // the end of an old adapter would wipe out the pointer to a newer one.
    static inline ScriptedAdapter* last = nullptr;
    ScriptedAdapter() { last = this; }
    ~ScriptedAdapter() override {
        if (last == this) last = nullptr;
    }

    void Init() override {
        calls.push_back("Init");
        // The table is an optional and has to be created before the product is put in through the
        // arrow operator.
        products.emplace();
        Product p(12);
        p.PriceString = "NT$ 150.50";
        p.ISOCurrencyCode = "NT$";
        // The literal is a valid number, so the parse result is dereferenced without a check.
        p.Price = *engine::text::Decimal::Parse("150.50");
        products->emplace(12, p);
    }
    void Reset() override { calls.push_back("Reset"); }
    // Reports no outcome: the purchase stays open until a test calls Succeed or Fail, which is why
    // a known product leaves just OpenLoadingUI in the record.
    void SDKPurchase(int32_t product) override { calls.push_back("SDKPurchase " + std::to_string(product)); }

    // The outcome is reported at once, while DelayReset leads to Reset two frames later and only
    // if the player is online then. Fail starts no such commit.
    void Succeed() {
        DoPurchaseCallbackEvent(true, {});
        DelayReset();
    }
    void Fail(TypedCode code) { DoPurchaseCallbackEvent(false, code); }

    // What the manager asked of the adapter. It is separate from the host's record of the same
    // name, which holds the script calls, and it goes away with the adapter.
    Strings calls;
};

class IAPMgrTest : public paymenttest::PurchaseHost {
protected:
    // The factory has to be registered before a test calls Init, because Init looks the channel up
    // to create the adapter.
    void SetUp() override {
        channel = kScriptedChannel;
        IAPMgr::RegisterChannel(kScriptedChannel, "IAPScripted",
                                [] { return std::make_unique<ScriptedAdapter>(); });
        PurchaseHost::SetUp();
    }
    void TearDown() override {
        PurchaseHost::TearDown();
        // The registration is shared by the whole process, so it is replaced by an empty name and
        // a null factory once the host is torn down.
        IAPMgr::RegisterChannel(kScriptedChannel, "", nullptr);
    }
    // Valid only between Init and the destruction of the manager; outside that span the pointer is
    // null and must not be dereferenced.
    ScriptedAdapter& Adapter() { return *ScriptedAdapter::last; }
};

using Bytes = engine::Bytes;
constexpr auto kPurchasing = static_cast<VLPublicMsgType>(13);

std::string Id(int64_t id) {
    return std::to_string(id);
}

TEST_F(IAPMgrTest, InitWiresTheTransportTheAdapterAndTheConnection) {
    auto net = std::make_shared<testkit::FakeGameNet>();
    // Installed before Init, which hands the current connection to the connection adapter.
    KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(net);
    manager->Init();
    EXPECT_EQ(log.Messages(engine::log::Type::Warning), Strings{"------------- Init IAP -------------"});
    ASSERT_NE(ScriptedAdapter::last, nullptr);
    EXPECT_EQ(manager->iapInstance.get(), ScriptedAdapter::last);
    EXPECT_EQ(Adapter().calls, Strings{"Init"});
    ASSERT_NE(manager->vLNetObj, nullptr);
    EXPECT_EQ(manager->vLNetObj->NetObj(), net);               // the current game connection
    EXPECT_EQ(VLNetObj::Followed(), manager->vLNetObj.get());  // the one the network set-up re-points
    ASSERT_NE(NetHelper::GetNetObj(), nullptr);

    // The broker's requests go out through the transport on that connection, with the device type, and the
    // replies of sub id 13 come back through the registered handler.
    paymenttest::OrderOutcome out;
    NetHelper::GetOrder(KVStore::MyCard, KVProduct(12), out.Succeed(), out.Failed());
    // An assertion and not an expectation, as the next line indexes the first packet.
    ASSERT_EQ(net->SentPackets().size(), 1u);
    EXPECT_EQ(net->SentPackets()[0].bytes, (Bytes{0x0D, 0x06, 0x07, 0x0C, 0x00, 0x03, 0x00, 0x00, 0x00}));
    net->Push({0x0D, 0x02, 0x07, 0x64});
    net->Pump();
    EXPECT_EQ(out.failures, 1);
    EXPECT_EQ(out.code, (TypedCode{CodeType::OrderError, 100}));

    // A second Init changes nothing: the same adapter, transport and connection adapter.
    VLNetObj* adapter = manager->vLNetObj.get();
    PubInterface* transport = NetHelper::GetNetObj();
    // Emptied so that an "Init IAP" line found below could come only from the second call.
    log.Clear();
    manager->Init();
    EXPECT_TRUE(log.Contains("initialised already"));
    EXPECT_FALSE(log.Contains("Init IAP"));
    EXPECT_EQ(manager->iapInstance.get(), ScriptedAdapter::last);
    EXPECT_EQ(Adapter().calls, Strings{"Init"});
    EXPECT_EQ(manager->vLNetObj.get(), adapter);
    EXPECT_EQ(NetHelper::GetNetObj(), transport);
}

TEST_F(IAPMgrTest, AChannelWithoutAnAdapterRaisesAndKeepsTheTransport) {
    for (int32_t unknown : {6, 0, 42}) {
        SCOPED_TRACE(unknown);
        channel = unknown;
        // The constants and the manager are both replaced, so that the new channel number is read
        // afresh and Init starts on a manager that has not been initialised.
        if (auto* constants = VAvivozozo::GameConstant::Instance()) engine::DestroyImmediate(constants);
        engine::DestroyImmediate(&manager->Owner());
        manager = engine::GameObject::Create("IAPMgr", gameManager)->AddComponent<IAPMgr>();
        try {
            manager->Init();
            // Reached only when Init returns normally; without it a missing error would go
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const engine::Error& e) {
            EXPECT_EQ(std::string(e.what()), "Unknown Pay Channel --> " + std::to_string(unknown));
        }
        // These checks pin the order inside Init: the transport and the connection adapter are set
        // up before the channel is looked up, so they survive the error while the channel adapter
        // stays null.
        EXPECT_EQ(manager->iapInstance, nullptr);
        EXPECT_NE(manager->vLNetObj, nullptr);
        EXPECT_NE(NetHelper::GetNetObj(), nullptr);  // what came before the adapter stays
        EXPECT_EQ(manager->GetPayChannel(), unknown);
        // A purchase then fails at once instead of leaving the loading overlay open.
        const size_t from = calls.size();
        manager->Purchase(12);
        // The popup carries the general failure text and not the one for an unknown product, as
        // there is no adapter whose products could be searched.
        EXPECT_EQ(Calls(from), (Strings{"OpenLoadingUI()", "CloseLoadingUI()", "SDKBuyResult(false)",
                                        "PopupCommonConfirmForm(" + Id(IAPBase::kFailedText) + ")"}));
    }
}

TEST_F(IAPMgrTest, EveryOutcomeClosesTheOverlayReportsAndOpensItsPopup) {
    manager->Init();
    // ProductNonExist and the OrderError values 95, 100 and 101 have texts of their own; the other
    // failures here fall back to the general text. The value 100 appears under two types to show
    // that the type is compared too: as OrderError it means an unbound account, as
    // GoogleResultCode a plain failure.
    struct Case {
        bool succeed;
        TypedCode code;
        int64_t text;
    } cases[] = {
        {true, {}, IAPBase::kSucceedText},
        {false, IAPBase::Code(IAPErrorCode::ProductNonExist), IAPBase::kProductNonExistText},
        {false, {CodeType::OrderError, 95}, IAPBase::kMaintenanceText},
        {false, {CodeType::OrderError, 100}, IAPBase::kAccountNotBindText},
        {false, {CodeType::OrderError, 101}, IAPBase::kAuthenticationText},
        {false, {CodeType::OrderError, 99}, IAPBase::kFailedText},  // an unnamed refusal
        {false, {CodeType::OrderError, 1}, IAPBase::kFailedText},
        {false, {CodeType::IAPErrorCode, 5}, IAPBase::kFailedText},
        {false, {CodeType::GoogleResultCode, 4103}, IAPBase::kFailedText},  // a store's code
        {false, {CodeType::GoogleResultCode, 100}, IAPBase::kFailedText},   // the type decides, not the value
        {false, {CodeType::MyCardCode, 2}, IAPBase::kFailedText},
        {false, {CodeType::BrokerError, 3}, IAPBase::kFailedText},
        {false, {}, IAPBase::kFailedText},  // no code at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const size_t from = calls.size();
        if (c.succeed)
            Adapter().DoPurchaseCallbackEvent(true, c.code);
        else
            Adapter().Fail(c.code);
        // The order is part of the check: the overlay closes first, then the scripts get the
        // result, then the popup opens. A success uses the bubble form, a failure the confirm
        // form.
        EXPECT_EQ(
            Calls(from),
            (Strings{"CloseLoadingUI()", std::string("SDKBuyResult(") + (c.succeed ? "true" : "false") + ")",
                     std::string(c.succeed ? "PopupCommonBubbleForm(" : "PopupCommonConfirmForm(") +
                         Id(c.text) + ")"}));
    }
}

TEST_F(IAPMgrTest, PurchaseHandsAKnownProductToTheAdapterAndFailsAnUnknownOne) {
    manager->Init();
    manager->Purchase(12);
    EXPECT_EQ(Calls(), Strings{"OpenLoadingUI()"});
    EXPECT_EQ(Adapter().calls, (Strings{"Init", "SDKPurchase 12"}));
    // The overlay opens before the product is looked up, so the refusal has to close it again. The
    // ids cover an absent product, a negative number and zero.
    for (int32_t unknown : {99, -1, 0}) {
        const size_t from = calls.size();
        manager->Purchase(unknown);
        EXPECT_EQ(Calls(from),
                  (Strings{"OpenLoadingUI()", "CloseLoadingUI()", "SDKBuyResult(false)",
                           "PopupCommonConfirmForm(" + Id(IAPBase::kProductNonExistText) + ")"}));
    }
    // Still the two entries from above: an unknown product is refused without asking the adapter.
    EXPECT_EQ(Adapter().calls.size(), 2u);
}

TEST_F(IAPMgrTest, PriceQueriesAnswerEmptyAndMinusOneForUnknownProductsAndBeforeInit) {
    EXPECT_EQ(manager->GetCostString(12), "");
    // -1 marks a missing price, while the two text queries answer with an empty string. The
    // channel is known even before Init.
    EXPECT_EQ(manager->GetPrice(12), -1);
    EXPECT_EQ(manager->GetCurrencyCode(12), "");
    EXPECT_EQ(manager->GetPayChannel(), kScriptedChannel);
    manager->Init();
    EXPECT_EQ(manager->GetCostString(12), "NT$ 150.50");
    // 150.5 has an exact binary form, so the exact comparison with a floating-point number holds.
    EXPECT_EQ(manager->GetPrice(12), 150.5);
    EXPECT_EQ(manager->GetCurrencyCode(12), "NT$");
    EXPECT_EQ(manager->GetCostString(13), "");
    EXPECT_EQ(manager->GetPrice(13), -1);
    EXPECT_EQ(manager->GetCurrencyCode(13), "");
}

TEST_F(IAPMgrTest, BeforeInitAPurchaseFailsAtOnceAndResetPayDoesNothing) {
    // Emptied so that ResetPay is shown to log nothing without an adapter; after Init the same
    // call writes "Pay Reset".
    log.Clear();
    manager->ResetPay();
    EXPECT_EQ(log.Messages(), Strings{});
    manager->Purchase(12);
    // Product 12 would be known after Init, yet here it ends in the general failure: the missing
    // adapter is found before a product is searched.
    EXPECT_EQ(Calls(), (Strings{"OpenLoadingUI()", "CloseLoadingUI()", "SDKBuyResult(false)",
                                "PopupCommonConfirmForm(" + Id(IAPBase::kFailedText) + ")"}));
    manager->Init();
    manager->ResetPay();
    EXPECT_TRUE(log.Contains("Pay Reset"));
    EXPECT_EQ(Adapter().calls, (Strings{"Init", "Reset"}));
}

TEST_F(IAPMgrTest, TheDelayedCommitAsksTwoFramesLaterAndResetsOnlyWhileOnline) {
    manager->Init();
    Frames(1);
    // With the outcome in frame N, frame N+1 must still show nothing but Init, and frame N+2
    // brings both the IsOnlineLogin question and the Reset.
    const uint64_t outcomeFrame = frame;
    Adapter().Succeed();
    Frames(1);
    EXPECT_EQ(Adapter().calls, Strings{"Init"});
    Frames(1);
    ASSERT_EQ(calls.back().text, "IsOnlineLogin()");
    EXPECT_EQ(calls.back().frame, outcomeFrame + 2);
    EXPECT_EQ(Adapter().calls, (Strings{"Init", "Reset"}));
    Frames(3);
    EXPECT_EQ(Adapter().calls.size(), 2u);  // once

    // Offline: asked, nothing committed.
    SetOnline(false);
    Adapter().Succeed();
    Frames(3);
    EXPECT_EQ(calls.back().text, "IsOnlineLogin()");
    // The count stays at two, Init and the first Reset: the answer "offline" ends the commit, and
    // it is not tried again in these frames.
    EXPECT_EQ(Adapter().calls.size(), 2u);

    // An adapter gone before the two frames are over: nothing asked, nothing run.
    SetOnline(true);
    Adapter().Succeed();
    const size_t from = calls.size();
    // The manager goes while the delay is still running. From here on only the host's record may
    // be read, since Adapter() would dereference a null pointer.
    engine::DestroyImmediate(&manager->Owner());
    Frames(3);
    EXPECT_EQ(Calls(from), Strings{});
}

TEST_F(IAPMgrTest, AMissingLuaFunctionSkipsOnlyItsOwnCall) {
    manager->Init();
    // Covers both ways a script function can fail: one is absent, the other raises an error. The
    // failed outcome therefore leaves only SDKBuyResult(false), and the success lacks only its
    // CloseLoadingUI.
    L().DoString(
        "Nexo2UITool.CloseLoadingUI = nil; PayManager.PopupCommonConfirmForm = function() error('boom') end");
    Adapter().Fail({});
    Adapter().Succeed();
    EXPECT_EQ(Calls(), (Strings{"SDKBuyResult(false)", "SDKBuyResult(true)",
                                "PopupCommonBubbleForm(" + Id(IAPBase::kSucceedText) + ")"}));
    EXPECT_TRUE(log.Contains("boom"));
}

TEST_F(IAPMgrTest, TheDeviceTypeComesFromThePlatformTheModelAndTheTabletFlag) {
    // A row holds either a type or an error text. The density turns pixels into dp as pixels * 160
    // / dpi: a short side of 768 pixels is 256 dp at 480 dpi and 768 dp at 160 dpi, so the same
    // screen counts as a phone in one row and as a tablet in the other. A density of 0 gives a
    // phone on Android.
    struct Case {
        engine::PlatformKind platform;
        const char* model;
        float dpi;
        std::optional<DeviceType> type;
        const char* error;
    } cases[] = {
        {engine::PlatformKind::Android, "Pixel", 0, DeviceType::AndroidPhone, ""},    // unknown density
        {engine::PlatformKind::Android, "Pixel", 480, DeviceType::AndroidPhone, ""},  // 256 dp short side
        {engine::PlatformKind::Android, "Tab", 160, DeviceType::AndroidPad, ""},      // 768 dp
        {engine::PlatformKind::IPhonePlayer, "iPad8,1", 0, DeviceType::ApplePad, ""},
        {engine::PlatformKind::IPhonePlayer, "iPhone12,1", 0, DeviceType::ApplePhone, ""},
        {engine::PlatformKind::IPhonePlayer, "iPod9,1", 0, {}, "Unknown deviceModel -> iPod9,1"},
        {engine::PlatformKind::LinuxPlayer, "PC", 0, {}, "Unknown DeviceType --> LinuxPlayer"},
        {engine::PlatformKind::WindowsEditor, "PC", 0, {}, "Unknown DeviceType --> WindowsEditor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        engine::Device().platform = c.platform;
        engine::Device().deviceModel = c.model;
        engine::Device().dpi = c.dpi;
        try {
            // An empty optional equals no device type, so a row that expects an error fails here
            // if nothing is thrown. A row that expects a type and throws instead fails in the
            // handler, where its error text is empty.
            EXPECT_EQ(IAPMgr::GetDeviceType(), c.type);
            EXPECT_STREQ(c.error, "");
        } catch (const engine::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
    // On an unknown platform Init stops before the adapter, with the transport and the handler in place.
    engine::DestroyImmediate(&manager->Owner());
    // The device still has the platform of the last row, WindowsEditor, and that is what makes
    // Init raise below.
    manager = engine::GameObject::Create("IAPMgr", gameManager)->AddComponent<IAPMgr>();
    EXPECT_THROW(manager->Init(), engine::Error);
    EXPECT_EQ(manager->iapInstance, nullptr);
    EXPECT_NE(NetHelper::GetNetObj(), nullptr);
}

TEST_F(IAPMgrTest, EveryNetworkSetUpRepointsTheAdapterAndFailsTheOrdersOfTheOldConnection) {
    // Created but not initialised before the manager's Init, so that the manager starts without a
    // connection.
    auto* network =
        engine::GameObject::Create("NetworkMgr", gameManager)->AddComponent<VAvivozozo::NetworkMgr>();
    manager->Init();
    EXPECT_EQ(manager->vLNetObj->NetObj(), nullptr);  // no connection yet
    // Without a connection an order request fails at once.
    paymenttest::OrderOutcome early;
    NetHelper::GetOrder(KVStore::MyCard, KVProduct(12), early.Succeed(), early.Failed());
    EXPECT_EQ(early.code,
              (TypedCode{CodeType::BrokerError, static_cast<int32_t>(BrokerError::NoConnection)}));

    // The scripts point the adapter at a connection; a request goes out and waits.
    auto net = std::make_shared<testkit::FakeGameNet>();
    // Replaces the missing connection by hand. The same request that failed at once above is now
    // sent and counted as waiting.
    manager->SetNetObj(net);
    paymenttest::OrderOutcome out;
    NetHelper::GetOrder(KVStore::MyCard, KVProduct(12), out.Succeed(), out.Failed());
    EXPECT_EQ(net->SentPackets().size(), 1u);
    EXPECT_EQ(NetHelper::RequestsWaiting(), 1u);

    // The network set-up installs a connection of its own and re-points the adapter. The order
    // sent on the old one can get no answer through the new one, so it fails with Disconnected.
    network->Init();
    EXPECT_EQ(manager->vLNetObj->NetObj(), KVPublic::VL::NetClientMgr::GetInstance().GetNetInstance());
    EXPECT_EQ(out.failures, 1);
    EXPECT_EQ(out.code, (TypedCode{CodeType::BrokerError, static_cast<int32_t>(BrokerError::Disconnected)}));
    // The late reply on the old connection reaches nobody.
    net->Push({0x0D, 0x02, 0x07, 0x64});
    net->Pump();
    // Both counters are added so that a late success would show up as well: an order gets one
    // outcome.
    EXPECT_EQ(out.failures + out.successes, 1);
    EXPECT_EQ(NetHelper::RequestsWaiting(), 0u);
}

TEST_F(IAPMgrTest, ADestroyedManagerLeavesNoHandlerTransportOrAdapterBehind) {
    auto net = std::make_shared<testkit::FakeGameNet>();
    KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(net);
    manager->Init();
    paymenttest::OrderOutcome out;
    NetHelper::GetOrder(KVStore::MyCard, KVProduct(12), out.Succeed(), out.Failed());
    // An order is still waiting at this point. Destroying the manager withdraws the transport,
    // which ends the order with NoTransport and not with Disconnected.
    engine::DestroyImmediate(&manager->Owner());
    EXPECT_EQ(NetHelper::GetNetObj(), nullptr);
    EXPECT_EQ(VLNetObj::Followed(), nullptr);
    EXPECT_EQ(out.code, (TypedCode{CodeType::BrokerError, static_cast<int32_t>(BrokerError::NoTransport)}));
    net->Push({0x0D, 0x02, 0x07, 0x64});  // no handler for sub id 13 any more
    net->Pump();
    EXPECT_EQ(out.failures, 1);
    // A new manager initialises afresh.
    manager = engine::GameObject::Create("IAPMgr", gameManager)->AddComponent<IAPMgr>();
    // The static places for the transport and the followed adapter were emptied above, so a second
    // manager can fill them in the same process.
    manager->Init();
    EXPECT_NE(manager->iapInstance, nullptr);
    EXPECT_EQ(VLNetObj::Followed(), manager->vLNetObj.get());
}

TEST_F(IAPMgrTest, TheScriptsReachTheManagerThroughItsLuaFace) {
    // Before is filled ahead of Init and After behind it, so one script shows both sets of
    // answers. SetNetObj(nil) checks that a script may pass no connection. Product 12 stays open
    // in the scripted adapter, whereas 99 is refused by the manager.
    L().DoString(R"(
        local m = VAvivozozo.IAPMgr.Instance
        Before = {m:GetCostString(12), m:GetPrice(12), m:GetCurrencyCode(12)}
        m:Init()
        m:SetNetObj(nil)
        After = {m:GetCostString(12), m:GetPrice(12), m:GetCurrencyCode(12), m:GetPayChannel()}
        m:Purchase(12)
        m:Purchase(99)
        m:ResetPay()
    )");
    // Lua lists count from 1: index 1 is the cost text, 2 the price, 3 the currency and 4 the
    // channel.
    EXPECT_EQ(L().GetTable("Before").Get<std::string>(1), "");
    EXPECT_EQ(L().GetTable("Before").Get<double>(2), -1);
    EXPECT_EQ(L().GetTable("After").Get<std::string>(1), "NT$ 150.50");
    EXPECT_EQ(L().GetTable("After").Get<double>(2), 150.5);
    EXPECT_EQ(L().GetTable("After").Get<std::string>(3), "NT$");
    EXPECT_EQ(L().GetTable("After").Get<int>(4), kScriptedChannel);
    EXPECT_EQ(Adapter().calls, (Strings{"Init", "SDKPurchase 12", "Reset"}));
    // The two OpenLoadingUI entries stand side by side because the purchase of 12 reports no
    // outcome; the closing calls belong to 99.
    EXPECT_EQ(Calls(),
              (Strings{"OpenLoadingUI()", "OpenLoadingUI()", "CloseLoadingUI()", "SDKBuyResult(false)",
                       "PopupCommonConfirmForm(" + Id(IAPBase::kProductNonExistText) + ")"}));

    // Init's error is a Lua error with its text.
    channel = 6;
    // The old constants and manager go first, so that Init runs anew under channel 6.
    if (auto* constants = VAvivozozo::GameConstant::Instance()) engine::DestroyImmediate(constants);
    engine::DestroyImmediate(&manager->Owner());
    manager = engine::GameObject::Create("IAPMgr", gameManager)->AddComponent<IAPMgr>();
    // pcall keeps the error inside the script, and its text is stored in a global that the test
    // can read.
    L().DoString(
        "local ok, e = pcall(function() VAvivozozo.IAPMgr.Instance:Init() end); Error = tostring(e)");
    // Searched for as a part of the text, since Lua may add to an error message. A missing global
    // becomes an empty string and fails the check.
    EXPECT_NE(L().GetTable("_G").Get<std::string>("Error").value_or("").find("Unknown Pay Channel --> 6"),
              std::string::npos);
}

}  // namespace
