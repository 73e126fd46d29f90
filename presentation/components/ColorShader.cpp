/*
 * Puts a temporary material on an image and lets a tween lower a plain float. OnFrame copies that
 * float into the material, and the tween's completion calls Finish, which swaps in the second
 * material and destroys the component.
 */
#include "presentation/components/ColorShader.h"

#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/assets/Material.h"
#include "engine/ui/Graphic.h"

void ColorShader::StartPaintting(engine::Material* forChange, engine::Material* final) {
    if (!forChange || !final)
        throw engine::ArgumentError("ColorShader.StartPaintting: both materials are needed");
    auto* image = Owner().GetComponent<engine::ui::Image>();
    if (!image) throw engine::ArgumentError("ColorShader.StartPaintting: the object has no image");
    oImage = image;
    image->material = forChange;
    oMaterial = forChange;
    m_Final = final;
    m_Tween.Kill(false);
    m_Tween = engine::tween::To([this] { return fSingleSize; }, [this](float v) { fSingleSize = v; }, 0.0f,
                                kSeconds)
                  .SetLink(this)
                  .OnComplete([this] { Finish(); });
}

void ColorShader::OnFrame() {
    if (oMaterial) oMaterial->SetFloat("_SingleSize", fSingleSize);
}

void ColorShader::Finish() {
    // The last OnFrame may have written a value still above 0, so the end value is written
    // explicitly before the material is let go.
    if (oMaterial) oMaterial->SetFloat("_SingleSize", 0);
    if (oImage) oImage->material = m_Final;
    oMaterial = nullptr;  // nothing more is written while the component goes
    engine::Destroy(this);
}
