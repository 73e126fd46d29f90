/*
 * Receives the companion app's answer as an engine message and passes it to the handler set by
 * whoever began the login. The component is created on demand and found again through one shared
 * reference.
 */
#include "accounts/olauthsdk/OLAuthGameObjectBridge.h"

#include "accounts/olauthsdk/OLAuthSdkAndroidInterface.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace KVPublic::OlAuthSdk {

namespace {
engine::Ref<OLAuthGameObjectBridge> instance;
}

OLAuthGameObjectBridge& OLAuthGameObjectBridge::Instance() {
    if (OLAuthGameObjectBridge* found = instance.get()) return *found;
    engine::GameObject* object = engine::GameObject::Create(kObjectName);
    // Without this a scene load during a login would destroy the receiver and its handler.
    engine::KeepAcrossSceneLoads(object);
    OLAuthGameObjectBridge* bridge = object->AddComponent<OLAuthGameObjectBridge>();
    instance = bridge;
    return *bridge;
}

OLAuthGameObjectBridge::OLAuthGameObjectBridge() {
    OnMessage(kMessage, [this](const std::string& answer) { LoginResult(answer); });
}

void OLAuthGameObjectBridge::LoginResult(const std::string& answer) {
    engine::log::Info(std::string(kObjectName) + OLAuthSdkAndroidInterface::MaskedAnswer(answer));
    if (loginResultHandler) loginResultHandler(answer);
}

}  // namespace KVPublic::OlAuthSdk
