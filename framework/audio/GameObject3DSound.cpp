/*
 * Keeps a looping sound on an object and sets its loudness from where the object appears on the
 * screen. OnFirstFrame measures the screen and starts the loop at rate 0; OnFrame then turns the
 * offset from the centre into a rate through ScreenRate and the curve. An m_audioId of 0 or less
 * means there is no sound to adjust.
 */
#include "framework/audio/GameObject3DSound.h"

#include <algorithm>
#include <cmath>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/device/Device.h"
#include "engine/gfx/Camera.h"
#include "framework/audio/AudioMgr.h"

using VAvivozozo::AudioMgr;

// Divides the length of d by the distance from the centre to the ellipse with half axes a and b
// along the same direction: 0 at the centre, 1 on the ellipse, more outside. With a = 960, b = 540
// and d = (480, 0), k is 0, x2 is 960 squared and the result is 0.5. A vertical d has no finite
// slope, so it is divided by b directly.
float GameObject3DSound::ScreenRate(engine::Vec2 d, float a, float b) {
    if (!(a > 0) || !(b > 0)) return 0;
    // In double: a slope v / u near the vertical would overflow its square in float.
    const double u = d.x, v = d.y, A = a, B = b;
    const double length = std::sqrt(u * u + v * v);
    if (engine::Approximately(d.x, 0)) return static_cast<float>(length / B);
    const double k = v / u;
    const double x2 = A * A * B * B / (B * B + k * k * A * A);
    const double y2 = k * k * x2;
    return static_cast<float>(length / std::sqrt(x2 + y2));
}

void GameObject3DSound::OnFirstFrame() {
    const float a = static_cast<float>(engine::Device().screenWidth) * 0.5f;
    const float b = static_cast<float>(engine::Device().screenHeight) * 0.5f;
    m_screenCenter = {a, b};
    m_cpa = a * a;
    m_cpb = b * b;
    m_halfHeight = b;
    Play();
}

void GameObject3DSound::Play() {
    AudioMgr* mgr = AudioMgr::Instance();
    if (!mgr) return;
    m_audioId = mgr->PlaySound(path, soundName, SoundGroup, 1, true, 0, false);
    mgr->SetSoundAgentRate(m_audioId, 0, SoundGroup);
}

void GameObject3DSound::OnFrame() {
    if (!visable || m_audioId <= 0) return;
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) return;
    const engine::Vec3 screen = camera->WorldToScreenPoint(GetTransform().Position());
    if (screen.z <= 0) return;  // behind the main camera (seen by another one): no screen point
    const engine::Vec2 d = engine::Vec2{screen.x, screen.y} - m_screenCenter;
    SetRate(ScreenRate(d, std::sqrt(m_cpa), m_halfHeight));
}

// Offsets beyond the ellipse are clamped, so a rate of 1.4 reads the curve at 1.
void GameObject3DSound::SetRate(float rate) {
    if (AudioMgr* mgr = AudioMgr::Instance())
        mgr->SetSoundAgentRate(m_audioId, curve.Evaluate(engine::Clamp01(rate)), SoundGroup);
}

void GameObject3DSound::Stop(float fadeOutSeconds) {
    // Only an id the manager gave: serial id 0 would reach agents that never played (placed agents among
    // them).
    if (m_audioId > 0)
        if (AudioMgr* mgr = AudioMgr::Instance()) mgr->StopSound(m_audioId, fadeOutSeconds);
    // Cleared so that a second Stop, such as OnDestroyed after an explicit one, does nothing.
    m_audioId = 0;
}

void GameObject3DSound::OnDestroyed() {
    Stop(0);
}

void GameObject3DSound::OnVisible() {
    visable = true;
}

// The loop is turned down, not stopped, so OnFrame can raise it again under the same id once the
// object is visible.
void GameObject3DSound::OnInvisible() {
    visable = false;
    if (m_audioId <= 0) return;  // no sound of its own: serial id 0 would silence a fresh agent
    if (AudioMgr* mgr = AudioMgr::Instance()) mgr->SetSoundAgentRate(m_audioId, 0, SoundGroup);
}

void GameObject3DSound::Reflect(engine::FieldVisitor& v) {
    v.Field("path", path);
    v.Field("soundName", soundName);
    if (v.BeginRecord("curve")) {
        size_t n = curve.keys.size();
        if (v.BeginList("keys", n)) {
            if (v.Reading()) curve.keys.resize(n);
            for (engine::Keyframe& k : curve.keys)
                if (v.BeginRecord({})) {
                    v.Field("time", k.time);
                    v.Field("value", k.value);
                    v.EndRecord();
                }
            v.EndList();
            // Puts the keys read in time order; keys with equal times keep their stored order.
            if (v.Reading())
                std::stable_sort(
                    curve.keys.begin(), curve.keys.end(),
                    [](const engine::Keyframe& x, const engine::Keyframe& y) { return x.time < y.time; });
        }
        v.EndRecord();
    }
}
