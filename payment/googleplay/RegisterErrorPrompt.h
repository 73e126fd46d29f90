#pragma once
// KVPublic::Purchasing::GooglePlay::RegisterErrorPrompt: the Google Play channel's user-facing texts in the
// payment error prompts (payment/public/ErrorPrompt.h), under its ResultCode keys: 1002 (store missing or
// not signed in) and 1003 (services or store missing). Run by every store construction; a second run meets
// the texts already registered and the registry keeps the first ones.
namespace KVPublic::Purchasing::GooglePlay {

struct RegisterErrorPrompt {
    static void Init();
};

}  // namespace KVPublic::Purchasing::GooglePlay
