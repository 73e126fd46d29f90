#pragma once
// The payment system's part of the program's start, after the account system's (docs/architecture.md,
// "Installs"). InstallPayment registers the purchase manager (VAvivozozo.IAPMgr, which the "GameManager"
// template names), the component of the Java side's payment log lines
// (KVPublic.Purchasing.Public.NativeLog), the receiver of the Google Play
// Java billing class's answers (KVPublic.Purchasing.GooglePlay.CallbackObject) and the standing system
// "payment order time-out", which fails an order request the payment server left unanswered
// (NetHelper::Tick), and the binding entry "payment" (payment/lua/PaymentLua.h). The program calls it once at
// start; the payment system's tests call it before their first test. Calling it again does nothing new.
void InstallPayment();
