#pragma once
// KVPublic::Purchasing::WxPay::RegisterErrorPrompt: the WeChat Pay channel's five user-facing texts in the
// payment error prompts (payment/public/ErrorPrompt.h), under its Code keys (Error_MissOrderInfo and OpenSDK
// have none). Run by every store construction; a second run meets the texts already registered and the
// registry keeps the first ones (it logs its refusal of each).
namespace KVPublic::Purchasing::WxPay {

struct RegisterErrorPrompt {
    static void Init();
};

}  // namespace KVPublic::Purchasing::WxPay
