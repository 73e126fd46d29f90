#pragma once
// Guide.MultiRectAreaGuideMask: a guide overlay with any number of rectangular holes drawn by its shader
// (Draw passes "_RectCount" and the 4-vectors "_Rects" as given) and a separate list of rectangles in root
// space where taps pass (SetInteractiveArea). Before any list is set, and with an empty one, the overlay
// takes every tap. Missing root, canvas or image: one engine error at wake, and taps pass. Main thread only.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "presentation/components/GuideRoot.h"

namespace engine {
class Material;
}

namespace Guide {

class MultiRectAreaGuideMask : public engine::Component, public engine::ui::ICanvasRaycastFilter {
public:
    void Draw(const std::vector<engine::Vec4>& rects);
    void SetInteractiveArea(std::vector<engine::Rect> blocks) { m_InteractiveRects = std::move(blocks); }
    // True where the overlay takes the pointer: outside every interactive rectangle.
    bool IsRaycastLocationValid(engine::Vec2 screen, const engine::Camera* eventCamera) override;

    engine::Material* GetMaterial() const { return m_Mat.get(); }

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    engine::Ref<engine::Material> m_Mat;
    std::vector<engine::Rect> m_InteractiveRects;
    GuideRoot m_Root;
    engine::Vec2 m_TouchPosition;
    bool m_Ready = false;
};

}  // namespace Guide
