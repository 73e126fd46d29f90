#pragma once
// AreaGuideMask: what the tutorial's one-hole guide masks share. Each sits on a full-screen UI image whose
// material (its own copy, made at wake and given to the image) draws the dark overlay with a hole from the
// parameters the mask writes; the hole animates from a start size to an end size over a duration of scaled
// game time, then calls `onComplete` once. As the image's hit filter the mask lets taps through inside the
// hole at its end size (also while it still animates) and takes them everywhere else.
//
// Missing "UI/UICanvas", its canvas, "UI/UICanvas/UIRoot" or the overlay image is one engine error at wake;
// the mask then lets every tap through, so a broken guide never locks the game. Main thread only.
#include <functional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "presentation/components/GuideRoot.h"

namespace engine {
class Material;
}

namespace Guide {

class AreaGuideMask : public engine::Component, public engine::ui::ICanvasRaycastFilter {
public:
    // Called once when an animation completes, then cleared (before the call, so that a handler may chain a
    // new Play or set a new action).
    std::function<void()> onComplete;

    engine::Color MaskColor() const { return m_MaskColor; }
    // Stores the colour and gives it to the overlay image.
    void MaskColor(engine::Color c);

    // True where the overlay takes the pointer. The camera is not used: points convert with the canvas's.
    bool IsRaycastLocationValid(engine::Vec2 screen, const engine::Camera* eventCamera) override;

    // The material the mask writes (its own copy of the image's), null before wake.
    engine::Material* GetMaterial() const { return m_Material.get(); }
    // The animation runs (the per-frame step is on).
    bool Animating() const { return m_Animating; }

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroyed() override;

    // Restarts the animation over `duration` seconds.
    void Begin(float duration);
    // Writes the parameters of fraction t (0 … 1) of the animation.
    virtual void Draw(float t) = 0;
    // Whether the overlay takes a pointer at this root-space point.
    virtual bool Hit(engine::Vec2 local) const = 0;

    static float Lerp(float from, float to, float t) { return from + (to - from) * t; }

    engine::Ref<engine::ui::Image> m_Image;
    engine::Ref<engine::Material> m_Material;
    engine::Color m_MaskColor{0, 0, 0, 0};
    GuideRoot m_Root;
    engine::Vec2 m_TouchPosition;
    float m_PassDuration = 0;
    float m_Duration = 0;

private:
    bool m_Animating = false;
    bool m_Ready = false;  // the root, canvas and image were found at wake
};

}  // namespace Guide
