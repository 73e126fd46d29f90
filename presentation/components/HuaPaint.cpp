#include "presentation/components/HuaPaint.h"

#include <cmath>

#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/assets/Material.h"
#include "engine/ui/Graphic.h"

void HuaPaint::OnCreate() {
    if (auto* image = Owner().GetComponent<engine::ui::Image>()) oMaterial = image->material.get();
}

void HuaPaint::OnFrame() {
    if (!sShadewName.empty() && oMaterial) oMaterial->SetFloat(sShadewName, fChangeValue);
}

void HuaPaint::DoPaint(const std::string& sName, float fTime) {
    if (!(fTime >= 0) || !std::isfinite(fTime))
        throw engine::ArgumentError(
            "HuaPaint.DoPaint: the time must be a finite number of seconds, at least 0");
    oWaitTime = fTime;
    if (m_Clear) StopRoutine(m_Clear);
    m_Value.Kill(false);
    fChangeValue = 0;
    sShadewName = sName;
    m_Value =
        engine::tween::To([this] { return fChangeValue; }, [this](float v) { fChangeValue = v; }, 1.0f, fTime)
            .SetLink(this);
    m_Clear = StartRoutine(ClearAfter(fTime));
}

engine::Routine HuaPaint::ClearAfter(float seconds) {
    co_await engine::Seconds{seconds};
    sShadewName.clear();
    m_Clear = {};
}

void HuaPaint::DoSetTable(const std::string& sName, float fValue) {
    if (oMaterial) oMaterial->SetFloat(sName, fValue);
}

void HuaPaint::ChangePaint(engine::Texture* vTop, engine::Texture* vUnder) {
    if (!oMaterial) return;
    oMaterial->SetTexture("_TopTex", vTop);
    oMaterial->SetTexture("_UnderTex", vUnder);
}
