#pragma once
// ColorShader: a one-shot transition on a UI image. StartPaintting gives the image the first material and
// animates its "_SingleSize" from 1 to 0 over 1.5 s (the tween library's default ease), written every frame;
// at the end "_SingleSize" is 0, the image gets the second material and the component removes itself. Both
// materials must be given (a missing one is an error before anything changes). Main thread only.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class Material;
}
namespace engine::ui {
class Image;
}

class ColorShader : public engine::Component {
public:
    static constexpr float kSeconds = 1.5f;

    void StartPaintting(engine::Material* FrontBlurGiftButtonForChange,
                        engine::Material* FrontBlurGiftButton);
    float SingleSize() const { return fSingleSize; }

protected:
    void OnFrame() override;

private:
    void Finish();

    float fSingleSize = 1.0f;
    engine::Ref<engine::Material> oMaterial;
    engine::Ref<engine::Material> m_Final;
    engine::Ref<engine::ui::Image> oImage;
    engine::tween::Tween m_Tween;
};
