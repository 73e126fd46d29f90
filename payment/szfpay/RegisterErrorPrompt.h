#pragma once
// KVPublic::Purchasing::SzfPay::RegisterErrorPrompt: the prepaid-card channel's 29 user-facing texts in the
// payment error prompts (payment/public/ErrorPrompt.h), under its Code keys (the codes of reading the answer
// have none). Run by every store construction; a second run meets the texts already registered and the
// registry keeps the first ones.
namespace KVPublic::Purchasing::SzfPay {

struct RegisterErrorPrompt {
    static void Init();
};

}  // namespace KVPublic::Purchasing::SzfPay
