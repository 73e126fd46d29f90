#pragma once
// GameObject3DSound: a looping sound of the group "SoundEffect" whose loudness follows where the object is
// on the screen. On its first frame it takes the screen's half width a and half height b (later size
// changes are not followed) and plays, silent at first. Every frame, while some camera sees the object, the
// sound plays and a main camera exists, the object's screen point d = (u, v) relative to the screen centre
// is measured against the ellipse with half axes a and b: rate = |d| / r, r the distance from the centre to
// where the ray through d meets the ellipse (|d| / b straight above or below the centre). The sound's
// VolumeRate becomes curve(rate clamped to 0..1): curve(0) at the centre, curve(1) on the ellipse through the
// edge midpoints and beyond. Leaving every camera's view silences it at once; it stays silent until it is
// seen again and a frame has passed. A screen of width or height 0 gives the rate 0. Destroying the
// component stops its sound. Nothing happens while no audio manager exists. Main thread only.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/assets/AnimationClip.h"

class GameObject3DSound : public engine::Component {
public:
    static constexpr const char* SoundGroup = "SoundEffect";

    std::string path;          // bundle name
    std::string soundName;     // asset name
    engine::FloatCurve curve;  // normalised screen distance -> volume rate

    // Starts the looping sound, silent until the next frame measures the position.
    void Play();
    // Stops the sound (fading out over the seconds) and forgets its id.
    void Stop(float fadeOutSeconds);
    // VolumeRate of the sound = curve(rate clamped to 0..1).
    void SetRate(float rate);

    // The normalised screen distance of a screen offset d from the centre, for half axes a and b of the
    // screen: 0 at the centre, 1 on the ellipse; 0 when a or b is 0.
    static float ScreenRate(engine::Vec2 d, float a, float b);

    int32_t AudioId() const { return m_audioId; }
    bool Visible() const { return visable; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;
    void OnVisible() override;
    void OnInvisible() override;

private:
    int32_t m_audioId = 0;
    engine::Vec2 m_screenCenter;
    float m_cpa = 0;         // a squared
    float m_cpb = 0;         // b squared
    float m_halfHeight = 0;  // b
    bool visable = false;
};
