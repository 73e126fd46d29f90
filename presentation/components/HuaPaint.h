#pragma once
// HuaPaint: animates or sets one float parameter of a UI image's material, and swaps its two textures. The
// material is the image's own, used directly, so every image sharing it changes with it. DoPaint animates the
// named parameter from 0 to 1 over the given time (the tween library's default ease), written every frame,
// and stops writing once that time is over; a new DoPaint replaces a running one wholly (its value tween and
// its pending stop), so it runs its full time. Main thread only.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class Material;
class Texture;
}  // namespace engine

class HuaPaint : public engine::Component {
public:
    void DoPaint(const std::string& sName, float fTime);
    void DoSetTable(const std::string& sName, float fValue);
    void ChangePaint(engine::Texture* vTop, engine::Texture* vUnder);

    engine::Material* Material() const { return oMaterial.get(); }
    const std::string& PaintingName() const { return sShadewName; }
    float ChangeValue() const { return fChangeValue; }

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    engine::Routine ClearAfter(float seconds);

    engine::Ref<engine::Material> oMaterial;
    float fChangeValue = 0;
    std::string sShadewName;
    float oWaitTime = 0;
    engine::RoutineHandle m_Clear;
    engine::tween::Tween m_Value;
};
