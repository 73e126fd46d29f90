#pragma once
// KVPublic::OlSdk::Plinth::OrlanGameObject: the component on the SDK's carrier object (ComponentFactory) that
// carries the loaded implementation (Orlan). When created it keeps its object across scene loads and calls
// OnAwake (empty here) for the derived component. Main thread only.
#include <memory>

#include "accounts/plinth/IOrlanImplementation.h"
#include "engine/Component.h"

namespace KVPublic::OlSdk::Plinth {

class OrlanGameObject : public engine::Component {
public:
    std::shared_ptr<IOrlanImplementation> Orlan;

protected:
    void OnCreate() override;
    virtual void OnAwake() {}
};

}  // namespace KVPublic::OlSdk::Plinth
