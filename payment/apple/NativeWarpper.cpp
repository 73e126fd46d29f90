/*
 * Hands product ids and purchase requests to the iOS library as C strings through a wrapper made
 * on first use, whose construction starts the library's manager; answers come back through the
 * attached listener.
 */
#include "payment/apple/NativeWarpper.h"

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/text/Json.h"
#include "payment/apple/NativeListener.h"

namespace KVPublic::Purchasing::Apple {

namespace {

std::unique_ptr<NativeWarpper>& Instance() {
    static std::unique_ptr<NativeWarpper> instance;
    return instance;
}

const char* CText(const std::string& text) {
    if (text.find('\0') != std::string::npos)
        throw engine::ArgumentError("a text for the Apple store library holds a NUL byte");
    return text.c_str();
}

}  // namespace

NativeWarpper::NativeWarpper() {
    m_initManager();
}

NativeWarpper& NativeWarpper::SharedInstance(GameObjectListener* listener) {
    // Attaching comes before the wrapper is made, so an answer sent during initManager already has
    // a receiver; it also runs on later calls, so the latest caller gets the answers.
    NativeListener::Attach(listener);
    if (!Instance()) Instance().reset(new NativeWarpper());
    return *Instance();
}

void NativeWarpper::ReleaseInstance() {
    Instance().reset();
}

void NativeWarpper::QueryProductInfo(const std::vector<std::string>& productIds) {
    engine::Json ids = engine::Json::array();
    for (const std::string& id : productIds) {
        // Called for its NUL check alone; the pointer is dropped because the id travels inside the
        // JSON.
        CText(id);
        ids.push_back(id);
    }
    const std::string json = engine::json::Dump(ids);
    engine::log::Info("QueryProductInfo json->" + json);
    m_queryProductInfo(json.c_str());
}

void NativeWarpper::PurchaseProductID(const std::string& productId) {
    m_purchaseProductID(CText(productId));
}

void NativeWarpper::RestoreCompletedProducts() {
    m_restoreCompletedProducts();
}

}  // namespace KVPublic::Purchasing::Apple
