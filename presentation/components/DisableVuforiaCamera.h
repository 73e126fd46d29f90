#pragma once
// DisableVuforiaCamera: an empty hook a scene may carry; at start it keeps its own object, and does nothing
// else.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
}

class DisableVuforiaCamera : public engine::Component {
public:
    std::string sTagName;
    bool IsHomeland = false;
    bool IsInitiazationVuforia = false;

    engine::GameObject* ThisObject() const { return _thisObj.get(); }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;

private:
    engine::Ref<engine::GameObject> _thisObj;
};
