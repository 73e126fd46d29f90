#pragma once
// KVPublic::OlSdk::OLConfig: the account system's feature flags, all off at start. The initialisation
// profiles and the facade set them; the flows, the validators and the dialogs read them:
//
//   EnableOLAuth               offer login through the companion app
//   EnableOLServicePermission  ask for the service terms before a mobile-account login
//   IsReviewVersion            the store-review variant of the login dialogs
//   EnableOfflineLogin         a guest login without the web service
//   IsOverseaVersion           the overseas variants (dialogs; phone numbers of 5 to 12 digits)
//   EnableFindGuestAccount     the find-guest-role button of the account management dialog
// Main thread only.
namespace KVPublic::OlSdk {

struct OLConfig {
    static inline bool EnableOLAuth = false;
    static inline bool EnableOLServicePermission = false;
    static inline bool IsReviewVersion = false;
    static inline bool EnableOfflineLogin = false;
    static inline bool IsOverseaVersion = false;
    static inline bool EnableFindGuestAccount = false;
};

}  // namespace KVPublic::OlSdk
