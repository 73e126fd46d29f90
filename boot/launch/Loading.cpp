/*
 * Drives the launch screen's progress display and its changing game tips. Refresh either draws a
 * lower value directly or starts the Smooth routine, and both paths end in Draw, which reads the
 * shared curProgress. The tips run apart from this on a repeating timer that starts on the first
 * frame and ends with the component.
 */
#include "boot/launch/Loading.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/device/Clock.h"
#include "engine/io/Settings.h"
#include "engine/text/Format.h"
#include "engine/ui/Text.h"
#include "framework/language/LanguageMgr.h"

namespace VAvivozozo {

namespace {

// A failed search is not remembered: the cache stays null and the next call searches again, so a
// widget that appears later is picked up. The type T decides whether the object itself, its
// transform or one of its components is stored.
template <class T>
T* Cached(engine::Ref<T>& cache, const engine::GameObject& owner, const char* path) {
    if (T* t = cache.get()) return t;
    engine::GameObject* o = owner.Find(path);
    if (!o) return nullptr;
    if constexpr (std::is_same_v<T, engine::GameObject>)
        cache = o;
    else if constexpr (std::is_same_v<T, engine::Transform>)
        cache = &o->GetTransform();
    else
        cache = o->GetComponent<T>();
    return cache.get();
}

}  // namespace

engine::Transform* Loading::ProgressBar() {
    return Cached(_progressBar, Owner(), kProgressBar);
}
engine::Transform* Loading::ProgressEffect() {
    return Cached(_progressEffect, Owner(), kProgressEffect);
}
engine::ui::Text* Loading::GameTip() {
    return Cached(_gameTip, Owner(), kGameTip);
}
engine::GameObject* Loading::TipsBg() {
    return Cached(_tipsBg, Owner(), kTipsBg);
}
engine::ui::Text* Loading::ProgressTip() {
    return Cached(_progressTip, Owner(), kProgressTip);
}
engine::ui::Text* Loading::Version() {
    return Cached(_version, Owner(), kVersion);
}

void Loading::Refresh(float progress) {
    progress = std::clamp(progress, 0.0f, 1.0f);
    // Stopped before the comparison, because after a drop from 0.6 to 0.3 a routine still running
    // towards an older target would push the bar up again.
    StopSmoothCo();
    if (progress < curProgress) {
        curProgress = progress;
        Draw();
        return;
    }
    _coSmooth = StartRoutine(Smooth(progress));
}

engine::Routine Loading::Smooth(float progress) {
    while (curProgress < progress) {
        // The target is the upper bound, so the last step lands on it exactly: from 0.28 towards
        // 0.3 the sum 0.33 is cut to 0.3 and the loop ends.
        curProgress = std::clamp(curProgress + kStep, 0.0f, progress);
        Draw();
        co_await engine::NextFrame{};
    }
}

// Smooth does not clear the handle when it finishes, so the handle stopped here may belong to a
// routine that has already ended.
void Loading::StopSmoothCo() {
    if (_coSmooth) StopRoutine(_coSmooth);
    _coSmooth = {};
}

void Loading::Draw() {
    // The effect travels with the bar's progress around the centre: x is -391.5 at 0, 0 at 0.5 and
    // 391.5 at 1.
    if (engine::Transform* bar = ProgressBar()) bar->LocalScale({curProgress * 100, 100, 1});
    if (engine::Transform* effect = ProgressEffect())
        effect->LocalPosition({curProgress * 783 - 391.5f, 0, 0});
}

void Loading::Reset() {
    StopSmoothCo();
    curProgress = 0;
    Draw();
}

void Loading::RefreshTip(std::string_view tip) {
    if (engine::ui::Text* t = ProgressTip()) t->SetText(std::string(tip));
}

void Loading::RefreshVersion(std::string_view appVersion, int patchVersion) {
    if (engine::ui::Text* t = Version())
        t->SetText(engine::text::Format("版本:{0} 补丁:{1}", appVersion, patchVersion));
}

void Loading::RefreshGameTip() {
    if (!tips) return;
    // Settings that are not open yet count as level 0.
    int level = engine::settings::IsOpen() ? engine::settings::GetInt(kLevelKey, 0) : 0;
    const std::vector<std::string>* list = nullptr;
    if (level >= tips->GameTipsOpen) {
        list = &tips->GameTips;
        // The second list needs both thresholds, since this test sits inside the first one. With
        // both lists filled a draw of 0 or 1 decides; with GameTips empty the second list is taken
        // without a draw.
        if (level >= tips->GameTipsPlusOpen && !tips->GameTipsPlus.empty() &&
            (tips->GameTips.empty() || engine::rnd::Range(0, 2) == 1))
            list = &tips->GameTipsPlus;
    }
    engine::ui::Text* text = GameTip();
    engine::GameObject* bg = TipsBg();
    if (list && !list->empty()) {
        const std::string& tip =
            (*list)[static_cast<size_t>(engine::rnd::Range(0, static_cast<int>(list->size())))];
        if (text) text->SetText(LanguageMgr::GetValue(tip));
        if (bg) bg->SetActive(true);
    } else {
        if (text) text->SetText({});
        if (bg) bg->SetActive(false);
    }
}

void Loading::OnFirstFrame() {
    // Seeded before the timer starts, because RefreshGameTip already draws random numbers.
    engine::rnd::Seed(engine::clock::LocalNow().millisecond);
    _tipToken = ScheduleRepeating([this] { RefreshGameTip(); }, 0, kTipInterval);
}

// The timer's callback holds a plain pointer to this component, so it must be cancelled here.
void Loading::OnDestroyed() {
    if (_tipToken) CancelScheduled(_tipToken);
    _tipToken = 0;
    StopSmoothCo();
    _progressBar = nullptr;
    _progressEffect = nullptr;
    _gameTip = nullptr;
    _tipsBg = nullptr;
    _progressTip = nullptr;
    _version = nullptr;
}

}  // namespace VAvivozozo
