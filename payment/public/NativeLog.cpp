/*
 * Gives the Java side's log lines a scene object to arrive at and passes them to the engine log.
 */
#include "payment/public/NativeLog.h"

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace KVPublic::Purchasing::Public {

namespace {
NativeLog* g_instance = nullptr;
}

NativeLog* NativeLog::Establish() {
    if (!g_instance) {
        auto* object = engine::GameObject::Create(kObjectName);
        engine::KeepAcrossSceneLoads(object);
        g_instance = object->AddComponent<NativeLog>();
    }
    return g_instance;
}

void NativeLog::OnCreate() {
    OnMessage("AndroidCallLog", [](const std::string& str) {
        if (Enabled) engine::log::Info(str);
    });
}

void NativeLog::OnDestroyed() {
    // Forgetting the destroyed component lets the next Establish build a new one instead of
    // returning a dangling pointer.
    if (g_instance == this) g_instance = nullptr;
}

}  // namespace KVPublic::Purchasing::Public
