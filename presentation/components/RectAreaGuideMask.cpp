/*
 * Animates a rectangular hole by sending its centre and half-sizes to the material, while taps are
 * judged against a rectangle fixed at Play. Play stores both ends of the animation and calls
 * Begin, Draw blends between them for a given t, and Hit ignores the size currently shown.
 */
#include "presentation/components/RectAreaGuideMask.h"

#include "engine/assets/Material.h"

namespace Guide {

void RectAreaGuideMask::Play(float centerX, float centerY, float fromRadiusX, float toRadiusX,
                             float fromRadiusY, float toRadiusY, float duration) {
    // Half-sizes become a corner and full sizes: centre (100, 50) with end radii 30 and 20 gives
    // corner (70, 30) and size 60 x 40.
    m_FilterRect = engine::Rect(centerX - toRadiusX, centerY - toRadiusY, 2 * toRadiusX, 2 * toRadiusY);
    m_FromRadiusX = fromRadiusX;
    m_ToRadiusX = toRadiusX;
    m_FromRadiusY = fromRadiusY;
    m_ToRadiusY = toRadiusY;
    m_CurrentCenterX = centerX;
    m_CurrentCenterY = centerY;
    m_CurrentRadiusX = fromRadiusX;
    m_CurrentRadiusY = fromRadiusY;
    if (m_Material) m_Material->SetVector("_Rect", {centerX, centerY, fromRadiusX, fromRadiusY});
    Begin(duration);
}

void RectAreaGuideMask::Draw(float t) {
    m_CurrentRadiusX = Lerp(m_FromRadiusX, m_ToRadiusX, t);
    m_CurrentRadiusY = Lerp(m_FromRadiusY, m_ToRadiusY, t);
    if (m_Material)
        m_Material->SetVector("_Rect",
                              {m_CurrentCenterX, m_CurrentCenterY, m_CurrentRadiusX, m_CurrentRadiusY});
}

bool RectAreaGuideMask::Hit(engine::Vec2 local) const {
    return !GuideRoot::Contains(m_FilterRect, local);
}

}  // namespace Guide
