/*
 * Replaces the app's Java class with scripted answers for as long as the object lives; login
 * results bypass that class and arrive as an engine message instead.
 */
#include "testkit/accountui/FakeCompanion.h"

#include "accounts/olauthsdk/OLAuthGameObjectBridge.h"
#include "accounts/olauthsdk/OLAuthSDK.h"
#include "engine/Player.h"

namespace accountuitest {

// m_bridge is declared before m_class, so its scope is already open when Install runs.
FakeCompanion::FakeCompanion() : m_class(testkit::FakeJavaClass::Install(kJavaClass)) {
    m_class->On("InitOLAuthSdk", engine::java::Value()).On("LoginOL", engine::java::Value());
    m_class->On("IsOLAppInstalled",
                [this](engine::java::Invocation&) { return engine::java::Value(installed); });
    m_class->On("IsOLAppSupported",
                [this](engine::java::Invocation&) { return engine::java::Value(supported); });
}

FakeCompanion::~FakeCompanion() {
    // Runs before the members are destroyed, so the facade is reset while the scripted class and
    // its bridge still exist.
    KVPublic::OlAuthSdk::OLAuthSDK::ResetForTest();
}

void FakeCompanion::Answer(const std::string& json) {
    engine::PostEngineMessage(KVPublic::OlAuthSdk::OLAuthGameObjectBridge::kObjectName,
                              KVPublic::OlAuthSdk::OLAuthGameObjectBridge::kMessage, json);
}

size_t FakeCompanion::LoginCalls() const {
    return m_class->Calls("LoginOL").size();
}

std::vector<std::string> FakeCompanion::Calls() const {
    return m_class->CallTexts();
}

}  // namespace accountuitest
