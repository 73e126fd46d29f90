#pragma once
// Guide.RectAreaGuideMask: a guide overlay with one rectangular hole whose half-width and half-height
// animate. Its material gets "_Rect" = (centre x, centre y, half-width, half-height): the start half-sizes at
// Play, then those of each frame; a tap passes inside the hole at its end size (left and bottom edges
// inclusive, right and top exclusive).
#include "presentation/components/AreaGuideMask.h"

namespace Guide {

class RectAreaGuideMask : public AreaGuideMask {
public:
    void Play(float centerX, float centerY, float fromRadiusX, float toRadiusX, float fromRadiusY,
              float toRadiusY, float duration);

    const engine::Rect& FilterRect() const { return m_FilterRect; }

protected:
    void Draw(float t) override;
    bool Hit(engine::Vec2 local) const override;

private:
    engine::Rect m_FilterRect;
    float m_FromRadiusX = 0, m_ToRadiusX = 0;
    float m_FromRadiusY = 0, m_ToRadiusY = 0;
    float m_CurrentCenterX = 0, m_CurrentCenterY = 0;
    float m_CurrentRadiusX = 0, m_CurrentRadiusY = 0;
};

}  // namespace Guide
