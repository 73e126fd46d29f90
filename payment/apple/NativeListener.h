#pragma once
// KVPublic::Purchasing::Apple::NativeListener: the receiver of the iOS store library's answers, a component
// kept across scene loads on the scene object "AppleStoreIAPListener", to which the library addresses every
// answer as an engine message with one text argument (docs/formats.md, "Apple store library messages"). It
// decodes the text and hands it to its Listener:
//   "OnLog"                           the text, as is
//   "OnQueryProductInfosWithSuccess"  engine log "OnQueryProductInfosWithSuccess json=" + the text, then the
//                                     records (the values of the object; empty text: none)
//   "OnQueryProductInfosWithFailed"   the error text
//   "OnDidPurchaseSucceedCallFunc"    "productID" and "receipt"
//   "OnDidPurchaseFailedCallFunc"     "productID" and "error"
//   "OnDidRestoreSucceedCallFunc"     the whole object of texts
//   "OnDidRestoreFailedCallFunc"      the error text
// A payload that does not read as its JSON becomes the failure of its kind (its length logged, never the
// text), so that no operation waits for ever: details and restore fail with the text "bad answer", a
// purchase answer fails its purchase with "bad answer" and no product id. A message while no Listener is
// attached is dropped with a log line. Main thread only.
#include <string>

#include "engine/Component.h"
#include "payment/apple/GameObjectListener.h"

namespace KVPublic::Purchasing::Apple {

class NativeListener : public engine::Component {
public:
    static constexpr const char* kObjectName = "AppleStoreIAPListener";

    NativeListener();

    // Finds the scene object or makes it (kept across scene loads, with one NativeListener), points it at
    // `listener` and returns it.
    static NativeListener* Attach(GameObjectListener* listener);
    // Detaches the listener and destroys the scene object, if there is one.
    static void ReleaseInstance();

    GameObjectListener* Listener = nullptr;

protected:
    void OnQuit() override;

private:
    void On(const char* method, void (NativeListener::*handle)(const std::string&));
    void Query(const std::string& text);
    void QueryFailed(const std::string& text);
    void PurchaseSucceed(const std::string& text);
    void PurchaseFailed(const std::string& text);
    void RestoreSucceed(const std::string& text);
    void RestoreFailed(const std::string& text);
};

}  // namespace KVPublic::Purchasing::Apple
