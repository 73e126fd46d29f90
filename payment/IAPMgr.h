#pragma once
// VAvivozozo::IAPMgr: the purchase manager, the payment's face towards the game's scripts (docs/lua.md). A
// scene component reached through MonoSingleton (the shipped "GameManager" template carries it on its child
// "IAPMgr"). It picks the channel adapter of the configured pay channel (GameConstant::payChannel;
// IAPApple 1, IAPGoogle 5, IAPMyCard 7), wires the order broker to the payment transport over the game
// connection, and turns every purchase outcome into the scripts' calls (IAPBase.h).
//
// Init, in this order: (1) the warning "------------- Init IAP -------------"; (2) the connection adapter
// vLNetObj, registered as the one every network set-up re-points (VLNetObj::SetFollowed), whose change of
// connection fails the broker's waiting order requests (NetHelper::OnConnectionChanged); (3) the transport
// VLNetWrapper over it, handed to the broker; (4) its reply handler registered for sub id 13 of the public
// command (VLPublicProtocol); (5) the device type (GetDeviceType) handed to the broker; (6) the adapter of
// the channel, looked up by the channel's name ("IAPGoogle"; a number without a name is its decimal text):
// none raises "Unknown Pay Channel --> " and the name, and what (1) to (5) built stays; (7) the adapter made,
// its Init run and the manager's outcome handler added (it calls "Nexo2UITool.CloseLoadingUI", then
// "PayManager.SDKBuyResult" with the success flag); (8) the adapter pointed at the current game connection
// (KVPublic::VL::NetClientMgr).
//
// GetDeviceType: iOS, a model holding "iPad" ApplePad, else holding "iPhone" ApplePhone, else it raises
// "Unknown deviceModel -> " and the model; Android, AndroidPad on a tablet (PlatformServices::IsTablet),
// else AndroidPhone; any other platform raises "Unknown DeviceType --> " and the platform's name.
//
// Against the manager as the game describes it, each closing a fault:
// - Init runs once: a second call logs a warning and returns (a second transport would send while the
//   replies stay bound to the first, whose adapter is no longer re-pointed, and payments would break
//   silently).
// - Purchase before Init opens and closes the loading overlay with a failed outcome (no code); the price
//   queries then answer "", -1 and "" instead of failing.
// - Destroying the manager unregisters its reply handler and releases the broker's transport (the requests
//   waiting fail), so no global table keeps a pointer into it.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/MonoSingleton.h"
#include "net/vl/NetInterface.h"
#include "net/vl/VLNetObj.h"
#include "payment/IAPBase.h"
#include "payment/public/KVStore.h"

namespace KVPublic::Purchasing::Public {
class VLNetWrapper;
}

namespace VAvivozozo {

class IAPMgr : public MonoSingleton<IAPMgr> {
public:
    using AdapterFactory = std::function<std::unique_ptr<IAPBase>()>;

    IAPMgr();
    ~IAPMgr() override;

    void Init();
    void SetNetObj(std::shared_ptr<KVPublic::VL::NetInterface> netObj);
    void Purchase(int32_t productId);
    std::string GetCostString(int32_t productId) const;
    // The price as a Lua number; -1 when the product is unknown.
    double GetPrice(int32_t productId) const;
    std::string GetCurrencyCode(int32_t productId) const;
    // The configured pay channel's number (0 without the GameConstant asset).
    int32_t GetPayChannel() const;
    void ResetPay();

    static KVPublic::Purchasing::Public::DeviceType GetDeviceType();

    // The adapters by channel number: IAPGoogle (5) and IAPMyCard (7) from the start. A test may add a
    // channel (a null factory removes it); the name is the one the error of an unknown channel would show.
    static void RegisterChannel(int32_t channel, std::string name, AdapterFactory factory);

    std::unique_ptr<IAPBase> iapInstance;
    std::unique_ptr<VLNetObj> vLNetObj;

protected:
    void OnDestroyed() override;

private:
    void OnPurchaseCallbackEvent(bool succeed);
    void TearDown();

    std::unique_ptr<KVPublic::Purchasing::Public::VLNetWrapper> m_transport;
    bool m_initStarted = false;
    bool m_handlerRegistered = false;
};

}  // namespace VAvivozozo
