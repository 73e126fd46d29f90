#pragma once
// KVPublic::OlAuthSdk::OLAuthGameObjectBridge: the receiver of the companion app's answer, a component on the
// scene object "OLAuthSdkPlugin" (made at the first use, kept across scene loads, made again when gone). The
// engine message "LoginResult" with the answer text writes "OLAuthSdkPlugin" and the answer (masked) to the
// log, then calls loginResultHandler. Main thread only.
#include <functional>
#include <string>

#include "engine/Component.h"

namespace KVPublic::OlAuthSdk {

class OLAuthGameObjectBridge : public engine::Component {
public:
    static constexpr const char* kObjectName = "OLAuthSdkPlugin";
    static constexpr const char* kMessage = "LoginResult";

    // The receiver, made when there is none.
    static OLAuthGameObjectBridge& Instance();

    std::function<void(const std::string&)> loginResultHandler;

    OLAuthGameObjectBridge();

    void LoginResult(const std::string& answer);
};

}  // namespace KVPublic::OlAuthSdk
