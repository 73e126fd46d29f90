#include "presentation/components/AreaGuideMask.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Material.h"

namespace Guide {

void AreaGuideMask::OnCreate() {
    m_Image = Owner().GetComponent<engine::ui::Image>();
    if (m_Image) {
        engine::Material* source = m_Image->material.get();
        m_Material =
            source ? engine::NewAsset<engine::Material>(*source) : engine::NewAsset<engine::Material>();
        m_Image->material = m_Material.get();
    }
    std::string why;
    bool found = m_Root.Find(why);
    if (found && !m_Image) {
        why = "no image on its object";
        found = false;
    }
    if (!found) engine::log::Error(TypeName() + " on \"" + Owner().Name() + "\": " + why + "; taps pass");
    m_Ready = found;
    m_PassDuration = 0;
    m_Animating = false;
}

void AreaGuideMask::Begin(float duration) {
    m_Duration = duration;
    m_PassDuration = 0;
    m_Animating = true;
}

void AreaGuideMask::OnFrame() {
    if (!m_Animating) return;
    m_PassDuration += engine::GetTime().deltaTime;
    // A duration that is not positive (0, negative or NaN) completes at the first frame that advances time,
    // instead of writing NaN or never completing.
    float t = m_Duration > 0 ? m_PassDuration / m_Duration : (m_PassDuration > 0 ? 1.0f : 0.0f);
    if (t > 1) t = 1;
    Draw(t < 0 ? 0 : t);
    if (std::fabs(t - 1.0f) <= 1e-6f) {
        // Taken and cleared, and the step switched off, before the call: a handler that chains a new Play or
        // sets a new action keeps it.
        std::function<void()> done = std::move(onComplete);
        onComplete = nullptr;
        m_Animating = false;
        if (done) done();
    }
}

void AreaGuideMask::MaskColor(engine::Color c) {
    m_MaskColor = c;
    if (m_Image) m_Image->color = c;
}

bool AreaGuideMask::IsRaycastLocationValid(engine::Vec2 screen, const engine::Camera*) {
    if (!m_Ready) return false;
    if (!m_Root.ToRoot(screen, m_TouchPosition)) return false;
    return Hit(m_TouchPosition);
}

void AreaGuideMask::OnDestroyed() {
    onComplete = nullptr;
    if (m_Material) engine::Destroy(m_Material.get());
    m_Material = nullptr;
}

}  // namespace Guide
