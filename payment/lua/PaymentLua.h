#pragma once
// The payment's Lua face, the binding entry "payment" (InstallPayment): the purchase manager
//   VAvivozozo.IAPMgr   Instance (nil when the scene has none), Init(), SetNetObj(connection or nil),
//                       Purchase(id), GetCostString(id), GetPrice(id) (a number, -1 when unknown),
//                       GetCurrencyCode(id), GetPayChannel(), ResetPay()
// Nothing else of the payment is reachable from Lua. An error Init raises ("Unknown Pay Channel --> 6") is a
// Lua error with its text.
#include "lua/Lua.h"

void BindPayment(lua::State& state);
