#pragma once
// VAvivozozo::Loading: the loading bar of the launch screen, on the child "Loading" of the launch clone. It
// shows the bar with its moving effect, the progress line, the version line and a game tip that changes every
// 7 seconds. The widgets are found on first use below the component's own object (paths below) and cached; a
// widget that is missing is skipped.
//
// The bar: Refresh(p) clamps p to 0..1 and stops a running smoothing routine; a p below curProgress is shown
// at once, otherwise the smoothing routine moves curProgress towards p by 0.05 a frame (starting in the frame
// of the call), so a rise from 0 to 1 takes 20 frames. Drawing sets the bar's local scale to
// (curProgress x 100, 100, 1) and the effect's local position to (curProgress x 783 - 391.5, 0, 0).
//
// Game tips: on its first frame the component seeds the engine's shared random generator with the millisecond
// (0..999) of the local time and runs RefreshGameTip at once and every 7 seconds, until it is destroyed.
// Main thread only.
#include <optional>
#include <string>
#include <string_view>

#include "boot/launch/LoadingTip.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Transform;
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

namespace VAvivozozo {

class Loading : public engine::Component {
public:
    static constexpr const char* kProgressBar = "Progress/effects/ProgressBar";
    static constexpr const char* kProgressEffect = "Progress/effects/ProgressEffect";
    static constexpr const char* kGameTip = "Tips/GameTip";
    static constexpr const char* kTipsBg = "Tips/TipsBG";
    static constexpr const char* kProgressTip = "Tips/ProgressTip";
    static constexpr const char* kVersion = "Tips/Version";
    static constexpr float kStep = 0.05f;        // smoothing step per frame
    static constexpr float kTipInterval = 7.0f;  // seconds between game tips
    static constexpr const char* kLevelKey = "CurLevel";

    float curProgress = 0;  // 0..1, what the bar shows
    // The launch texts; none shows no game tips.
    std::optional<LoadingTip> tips;

    void Refresh(float progress);
    void RefreshTip(std::string_view tip);
    // "版本:{0} 补丁:{1}" with the two values.
    void RefreshVersion(std::string_view appVersion, int patchVersion);
    void RefreshGameTip();
    // The smoothing step routine towards `progress`.
    engine::Routine Smooth(float progress);
    void StopSmoothCo();
    // The bar back at 0, drawn as any other value.
    void Reset();

    // The cached widgets (found on first use; null when missing).
    engine::Transform* ProgressBar();
    engine::Transform* ProgressEffect();
    engine::ui::Text* GameTip();
    engine::GameObject* TipsBg();
    engine::ui::Text* ProgressTip();
    engine::ui::Text* Version();

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    void Draw();

    engine::Ref<engine::Transform> _progressBar;
    engine::Ref<engine::Transform> _progressEffect;
    engine::Ref<engine::ui::Text> _gameTip;
    engine::Ref<engine::GameObject> _tipsBg;
    engine::Ref<engine::ui::Text> _progressTip;
    engine::Ref<engine::ui::Text> _version;
    engine::RoutineHandle _coSmooth;
    engine::ScheduleToken _tipToken = 0;
};

}  // namespace VAvivozozo
