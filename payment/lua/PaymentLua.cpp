/*
 * Exposes the purchase manager to Lua as VAvivozozo.IAPMgr, each entry forwarding to the manager
 * method of the same name. No payment state or rule is kept here, so a change in behaviour belongs
 * in IAPMgr.
 */
#include "payment/lua/PaymentLua.h"

#include <memory>

#include "framework/lua/SingletonLua.h"
#include "net/vl/NetInterface.h"
#include "payment/IAPMgr.h"

void BindPayment(lua::State& state) {
    using VAvivozozo::IAPMgr;
    VAvivozozo::BindMonoSingleton<IAPMgr>(state, "VAvivozozo.IAPMgr")
        .Method("Init", [](IAPMgr& m) { m.Init(); })
        .Method("SetNetObj",
                [](IAPMgr& m, std::shared_ptr<KVPublic::VL::NetInterface> netObj) {
                    // The shared pointer is passed on by move, so the manager receives this
                    // binding's share of the connection.
                    m.SetNetObj(std::move(netObj));
                })
        .Method("Purchase", [](IAPMgr& m, int32_t productId) { m.Purchase(productId); })
        .Method("GetCostString", [](IAPMgr& m, int32_t productId) { return m.GetCostString(productId); })
        .Method("GetPrice", [](IAPMgr& m, int32_t productId) { return m.GetPrice(productId); })
        .Method("GetCurrencyCode", [](IAPMgr& m, int32_t productId) { return m.GetCurrencyCode(productId); })
        .Method("GetPayChannel", [](IAPMgr& m) { return m.GetPayChannel(); })
        .Method("ResetPay", [](IAPMgr& m) { m.ResetPay(); });
}
