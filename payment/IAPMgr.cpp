/*
 * Builds the payment chain once in Init and takes it down in TearDown. Scripts enter through
 * Purchase, the price queries and ResetPay, which all go to the one adapter in iapInstance;
 * outcomes come back through the handler that Init adds to it. Replies from the server take
 * another path, from the protocol table to the transport. Several of these links are raw pointers,
 * so the order of building and of release matters.
 */
#include "payment/IAPMgr.h"

#include <map>
#include <utility>

#include "boot/PlatformServices.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/device/Device.h"
#include "framework/GameConstant.h"
#include "framework/sdk/Log.h"
#include "net/VLPublicProtocol.h"
#include "net/vl/NetClientMgr.h"
#include "payment/IAPApple.h"
#include "payment/IAPGoogle.h"
#include "payment/IAPMyCard.h"
#include "payment/IAPScripts.h"
#include "payment/PaymentProbe.h"
#include "payment/public/NetHelper.h"
#include "payment/public/VLNetWrapper.h"

namespace VAvivozozo {

namespace {

using KVPublic::Purchasing::Public::DeviceType;
using KVPublic::Purchasing::Public::NetHelper;
using KVPublic::Purchasing::Public::VLNetWrapper;

constexpr auto kPurchasing = static_cast<VLPublicMsgType>(VLNetWrapper::GS2C_SUB_PURCHASING);

struct Channel {
    std::string name;
    IAPMgr::AdapterFactory factory;
};

// Built on first use and shared by the whole process, so a channel registered before Init is found
// by it, and a change outlasts any one manager.
std::map<int32_t, Channel>& Channels() {
    static std::map<int32_t, Channel> channels{
        {static_cast<int32_t>(EPayChannel::IAPApple),
         {"IAPApple", [] { return std::unique_ptr<IAPBase>(std::make_unique<IAPApple>()); }}},
        {static_cast<int32_t>(EPayChannel::IAPGoogle),
         {"IAPGoogle", [] { return std::unique_ptr<IAPBase>(std::make_unique<IAPGoogle>()); }}},
        {static_cast<int32_t>(EPayChannel::IAPMyCard),
         {"IAPMyCard", [] { return std::unique_ptr<IAPBase>(std::make_unique<IAPMyCard>()); }}},
    };
    return channels;
}

// A channel without an entry yields its number: 3 becomes "3".
std::string ChannelName(int32_t channel) {
    auto it = Channels().find(channel);
    return it != Channels().end() ? it->second.name : std::to_string(channel);
}

}  // namespace

IAPMgr::IAPMgr() = default;

// OnDestroyed may have run TearDown already, so TearDown has to tolerate a second run.
IAPMgr::~IAPMgr() {
    TearDown();
}

void IAPMgr::RegisterChannel(int32_t channel, std::string name, AdapterFactory factory) {
    if (factory)
        Channels()[channel] = {std::move(name), std::move(factory)};
    else
        Channels().erase(channel);
}

void IAPMgr::Init() {
    if (m_initStarted) {
        engine::log::Warning("IAPMgr.Init: payment is initialised already; this call is ignored");
        return;
    }
    // Set before the steps that can raise, so an Init that failed halfway is not tried again on
    // this object.
    m_initStarted = true;
    engine::log::Warning("------------- Init IAP -------------");

    vLNetObj = std::make_unique<VLNetObj>();
    // The hook goes in before the object is registered as the followed one, so that no change of
    // connection arriving by that road goes unnoticed.
    vLNetObj->SetChangeHook([] { NetHelper::OnConnectionChanged(); });
    VLNetObj::SetFollowed(vLNetObj.get());

    m_transport = std::make_unique<VLNetWrapper>(vLNetObj.get());
    NetHelper::SetNetObj(m_transport.get());

    // The handler captures this raw pointer, so it must be unregistered before m_transport is
    // destroyed; TearDown keeps that order.
    VLNetWrapper* transport = m_transport.get();
    VLPublicProtocol::Instance().RegisterMsgHandler(
        kPurchasing, [transport](KVPublic::VL::NetInterface*) { transport->S2CGamePublic(); });
    m_handlerRegistered = true;

    // Can raise on an unsupported device. The flag above is set by then, so TearDown still removes
    // the handler.
    NetHelper::SetDeviceType(GetDeviceType());

    const int32_t channel = GetPayChannel();
    auto it = Channels().find(channel);
    if (it == Channels().end()) throw engine::Error("Unknown Pay Channel --> " + ChannelName(channel));

    iapInstance = it->second.factory();
    iapInstance->SetRoutineHost(this);
    iapInstance->Init();
    // Added after the adapter's Init, so an outcome delivered during that Init would not reach the
    // scripts. Capturing this is sound because the manager owns the adapter.
    iapInstance->OnPurchaseCallbackEvent.push_back(
        [this](bool succeed) { OnPurchaseCallbackEvent(succeed); });

    // The connection is attached last, when the transport, the reply handler and the adapter are
    // in place.
    vLNetObj->SetNetObj(KVPublic::VL::NetClientMgr::GetInstance().GetNetInstance());
}

void IAPMgr::SetNetObj(std::shared_ptr<KVPublic::VL::NetInterface> netObj) {
    if (vLNetObj) vLNetObj->SetNetObj(std::move(netObj));
}

// The overlay opens first because an outcome can arrive inside the adapter's call, as for an
// unknown id; opened afterwards, it would stay on screen.
void IAPMgr::Purchase(int32_t productId) {
    IAPScripts::Call("Nexo2UITool.OpenLoadingUI");
    KVPublic::Purchasing::PaymentProbe::Hit("mgr.purchase");
    if (iapInstance) {
        iapInstance->Purchase(productId);
        return;
    }
    engine::log::Error("IAPMgr.Purchase: payment is not initialised (IAPMgr.Init); the purchase fails");
    // With no adapter to report through, these two calls repeat its order by hand: scripts first,
    // then the popup.
    OnPurchaseCallbackEvent(false);
    IAPBase::ShowPopup(false, {});
}

std::string IAPMgr::GetCostString(int32_t productId) const {
    const auto* product = iapInstance ? iapInstance->GetProduct(productId) : nullptr;
    return product ? product->PriceString : std::string();
}

// The -1 lets a script tell an unknown product from one priced at 0.
double IAPMgr::GetPrice(int32_t productId) const {
    const auto* product = iapInstance ? iapInstance->GetProduct(productId) : nullptr;
    return product ? product->Price.ToDouble() : -1.0;
}

std::string IAPMgr::GetCurrencyCode(int32_t productId) const {
    const auto* product = iapInstance ? iapInstance->GetProduct(productId) : nullptr;
    return product ? product->ISOCurrencyCode : std::string();
}

// The built-in channels have no entry for 0, so without the constants Init raises "Unknown Pay
// Channel --> 0" unless a channel 0 was registered.
int32_t IAPMgr::GetPayChannel() const {
    GameConstant* constants = GameConstant::Instance();
    return constants ? static_cast<int32_t>(constants->payChannel) : 0;
}

void IAPMgr::ResetPay() {
    if (!iapInstance) return;
    KVPublic::Log::Info("Pay Reset");
    iapInstance->Reset();
}

// The model is matched by case-sensitive substring: "iPad8,1" gives ApplePad, while "iPod9,1"
// matches neither name and raises.
DeviceType IAPMgr::GetDeviceType() {
    const engine::DeviceFacts& device = engine::Device();
    switch (device.platform) {
        case engine::PlatformKind::IPhonePlayer:
            if (device.deviceModel.find("iPad") != std::string::npos) return DeviceType::ApplePad;
            if (device.deviceModel.find("iPhone") != std::string::npos) return DeviceType::ApplePhone;
            throw engine::Error("Unknown deviceModel -> " + device.deviceModel);
        case engine::PlatformKind::Android:
            return PlatformServices::IsTablet() ? DeviceType::AndroidPad : DeviceType::AndroidPhone;
        default:
            throw engine::Error(std::string("Unknown DeviceType --> ") + device.PlatformName());
    }
}

void IAPMgr::OnPurchaseCallbackEvent(bool succeed) {
    IAPScripts::Call("Nexo2UITool.CloseLoadingUI");
    IAPScripts::Call("PayManager.SDKBuyResult", succeed);
}

void IAPMgr::OnDestroyed() {
    TearDown();
    MonoSingleton<IAPMgr>::OnDestroyed();
}

void IAPMgr::TearDown() {
    if (m_handlerRegistered) VLPublicProtocol::Instance().UnRegisterMsgHandler(kPurchasing);
    m_handlerRegistered = false;
    // Released only while the broker still holds this manager's transport, so that one installed
    // by someone else is left alone.
    if (m_transport && NetHelper::GetNetObj() == m_transport.get()) NetHelper::Release();
    // Reverse order of building: the transport was given a raw pointer to vLNetObj, so it goes
    // before it.
    iapInstance.reset();
    m_transport.reset();
    vLNetObj.reset();
}

}  // namespace VAvivozozo
