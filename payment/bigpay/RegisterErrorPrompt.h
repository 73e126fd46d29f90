#pragma once
// KVPublic::Purchasing::BigPay::RegisterErrorPrompt: the web-pay channel's user-facing texts in the payment
// error prompts (payment/public/ErrorPrompt.h), under its Code keys, in the order 100002, 100001, 100000. Run
// by every store construction; a second run meets the texts already registered and the registry keeps the
// first ones.
namespace KVPublic::Purchasing::BigPay {

struct RegisterErrorPrompt {
    static void Init();
};

}  // namespace KVPublic::Purchasing::BigPay
