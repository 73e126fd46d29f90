#pragma once
// Guide.CircleAreaGuideMask: a guide overlay with one circular hole whose radius animates. Its material gets
// "_Center" = (x, y, 0, 0) and "_Radius" (the start radius at Play, then the radius of each frame); a tap
// passes where its squared distance from the centre is below the square of the end radius.
#include "presentation/components/AreaGuideMask.h"

namespace Guide {

class CircleAreaGuideMask : public AreaGuideMask {
public:
    void Play(float centerX, float centerY, float fromRadius, float toRadius, float duration);

    engine::Vec2 Center() const { return m_Center; }
    float CurrentRadius() const { return m_CurrentRadius; }

protected:
    void Draw(float t) override;
    bool Hit(engine::Vec2 local) const override;

private:
    engine::Vec2 m_Center;
    float m_SqrRadius = 0;
    float m_FromRadius = 0;
    float m_ToRadius = 0;
    float m_CurrentRadius = 0;
};

}  // namespace Guide
