#pragma once
// KVPublic::Purchasing::Public::NativeLog: the receiver of the Java side's payment log lines. Establish
// makes the scene object "Iap_Test", kept across scene loads, with this component, which writes the text of
// every engine message "AndroidCallLog" to the engine log at info level while Enabled is on (it is from the
// start). Calling Establish again keeps the object it made. Main thread only.
#include "engine/Component.h"

namespace KVPublic::Purchasing::Public {

class NativeLog : public engine::Component {
public:
    static constexpr const char* kObjectName = "Iap_Test";

    static NativeLog* Establish();
    static inline bool Enabled = true;

protected:
    void OnCreate() override;
    void OnDestroyed() override;
};

}  // namespace KVPublic::Purchasing::Public
