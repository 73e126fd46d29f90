#pragma once
// KVPublic::Purchasing::Apple::NativeWarpper: the wrapper of the iOS store library "hehe", bound by name
// through engine::NativeLibrary (docs/engine.md, "Native libraries"): four plain C functions without results,
// texts as NUL-terminated strings:
//   void initManager(void);                       called once, when the wrapper is made
//   void queryProductInfo(const char* jsonIds);   the store's product ids as a JSON array of texts
//   void purchaseProductID(const char* productId);
//   void restoreCompletedProducts(void);
// The library answers by engine messages to "AppleStoreIAPListener" (NativeListener). SharedInstance makes
// the one wrapper at first use and points the listener object at the caller each time. A text holding a NUL
// byte is refused (engine::ArgumentError) before the call, as C would cut it short; a library or entry
// point that is missing throws engine::NotFound. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/device/NativeLibrary.h"
#include "payment/apple/GameObjectListener.h"

namespace KVPublic::Purchasing::Apple {

class NativeWarpper {
public:
    static constexpr const char* kLibraryName = "hehe";

    static NativeWarpper& SharedInstance(GameObjectListener* listener);
    // Forgets the wrapper; the next SharedInstance makes a new one (and calls initManager again).
    static void ReleaseInstance();

    void QueryProductInfo(const std::vector<std::string>& productIds);
    void PurchaseProductID(const std::string& productId);
    void RestoreCompletedProducts();

private:
    NativeWarpper();

    engine::NativeLibrary m_library{kLibraryName};
    engine::NativeEntry<void()> m_initManager{m_library, "initManager"};
    engine::NativeEntry<void(const char*)> m_queryProductInfo{m_library, "queryProductInfo"};
    engine::NativeEntry<void(const char*)> m_purchaseProductID{m_library, "purchaseProductID"};
    engine::NativeEntry<void()> m_restoreCompletedProducts{m_library, "restoreCompletedProducts"};
};

}  // namespace KVPublic::Purchasing::Apple
