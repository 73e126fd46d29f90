/*
 * Supplies the circle to the animation of AreaGuideMask: Play stores the numbers and calls Begin,
 * the base's frames then call Draw, and Hit tests against the end radius throughout.
 */
#include "presentation/components/CircleAreaGuideMask.h"

#include "engine/assets/Material.h"

namespace Guide {

void CircleAreaGuideMask::Play(float centerX, float centerY, float fromRadius, float toRadius,
                               float duration) {
    m_Center = {centerX, centerY};
    m_SqrRadius = toRadius * toRadius;
    m_FromRadius = fromRadius;
    m_ToRadius = toRadius;
    m_CurrentRadius = fromRadius;
    if (m_Material) {
        m_Material->SetVector("_Center", {centerX, centerY, 0, 0});
        m_Material->SetFloat("_Radius", fromRadius);
    }
    Begin(duration);
}

void CircleAreaGuideMask::Draw(float t) {
    m_CurrentRadius = Lerp(m_FromRadius, m_ToRadius, t);
    if (m_Material) m_Material->SetFloat("_Radius", m_CurrentRadius);
}

bool CircleAreaGuideMask::Hit(engine::Vec2 local) const {
    float dx = local.x - m_Center.x;
    float dy = local.y - m_Center.y;
    // The rim belongs to the overlay: with end radius 5, a tap offset by (3, 4) gives 25 < 25,
    // which is false, so the tap is taken.
    return !(dx * dx + dy * dy < m_SqrRadius);
}

}  // namespace Guide
