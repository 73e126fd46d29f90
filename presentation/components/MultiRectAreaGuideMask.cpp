#include "presentation/components/MultiRectAreaGuideMask.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Material.h"

namespace Guide {

void MultiRectAreaGuideMask::OnCreate() {
    std::string why;
    bool found = m_Root.Find(why);
    auto* image = Owner().GetComponent<engine::ui::Image>();
    if (image) {
        engine::Material* source = image->material.get();
        m_Mat = source ? engine::NewAsset<engine::Material>(*source) : engine::NewAsset<engine::Material>();
        image->material = m_Mat.get();
    } else if (found) {
        why = "no image on its object";
        found = false;
    }
    if (!found) engine::log::Error(TypeName() + " on \"" + Owner().Name() + "\": " + why + "; taps pass");
    m_Ready = found;
}

void MultiRectAreaGuideMask::Draw(const std::vector<engine::Vec4>& rects) {
    if (!m_Mat) return;
    m_Mat->SetInt("_RectCount", static_cast<int>(rects.size()));
    m_Mat->SetVectorArray("_Rects", rects);
}

bool MultiRectAreaGuideMask::IsRaycastLocationValid(engine::Vec2 screen, const engine::Camera*) {
    if (!m_Ready) return false;
    if (!m_Root.ToRoot(screen, m_TouchPosition)) return false;
    for (const engine::Rect& r : m_InteractiveRects)
        if (GuideRoot::Contains(r, m_TouchPosition)) return false;
    return true;
}

void MultiRectAreaGuideMask::OnDestroyed() {
    if (m_Mat) engine::Destroy(m_Mat.get());
    m_Mat = nullptr;
}

}  // namespace Guide
