/*
 * Writes the fields to the material without checking for changes, so an edited or animated field
 * takes effect at the next OnFrame. OnFirstFrame fetches the material once, and OnFrame keeps
 * writing to that one.
 */
#include "presentation/components/UIAmbilightSetter.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/assets/Material.h"
#include "engine/ui/Graphic.h"

void UIAmbilightSetter::OnFirstFrame() {
    // Without an Image, or with one that has no material, _mat stays empty and OnFrame does
    // nothing.
    if (auto* image = Owner().GetComponent<engine::ui::Image>()) _mat = image->material.get();
}

void UIAmbilightSetter::OnFrame() {
    if (!_mat) return;
    _mat->SetFloat("_Alpha", alpha);
    _mat->SetColor("_Light", lightColor);
    _mat->SetVector("_LightRect", lightRect);
    _mat->SetFloat("_Brightness", brightness);
    _mat->SetFloat("_SoftSide", softSide);
    _mat->SetFloat("_Rad", rad);
}

void UIAmbilightSetter::Reflect(engine::FieldVisitor& v) {
    v.Field("alpha", alpha);
    v.Field("lightColor", lightColor);
    v.Field("lightRect", lightRect);
    v.Field("brightness", brightness);
    v.Field("softSide", softSide);
    v.Field("rad", rad);
}
