/*
 * Passes commands down to the single TimeLineManager and notifications up to the static callbacks,
 * the latter through CallIfSet. No playback state is kept here. The callbacks are shared by all
 * clips, so a handler has only the playable and frame data to tell which clip is calling.
 */
#include "presentation/components/TimeLineControl.h"

#include "presentation/components/TimeLineManager.h"

namespace {
// A callback may replace itself while it runs: the call runs on a copy.
template <class F, class... A>
void CallIfSet(const F& callback, const A&... args) {
    // Calling an empty std::function throws, hence the test. Without the copy, a handler that
    // assigns a new callback to its own variable would destroy the function object it is still
    // running in.
    if (!callback) return;
    F call = callback;
    call(args...);
}
}  // namespace

// Can be repeated: Init returns early while the held director still sits on the object it finds.
void TimeLineControl::InitTimeLine() {
    TimeLineManager::Instance().Init();
}

// Init has to run again before a timeline can be loaded or played after this.
void TimeLineControl::DestroyTimeLine() {
    TimeLineManager::Instance().Destroy();
}

void TimeLineControl::OnGraphStart(engine::timeline::Playable playable) {
    CallIfSet(OnStartCallBack, playable);
}

void TimeLineControl::OnGraphStop(engine::timeline::Playable playable) {
    CallIfSet(OnStopCallBack, playable);
}

void TimeLineControl::OnBehaviourPlay(engine::timeline::Playable playable,
                                      const engine::timeline::FrameData& info) {
    CallIfSet(OnBehaviourPlayCallBack, playable, info);
}

void TimeLineControl::OnBehaviourPause(engine::timeline::Playable playable,
                                       const engine::timeline::FrameData& info) {
    CallIfSet(OnBehaviourPauseCallBack, playable, info);
}

void TimeLineControl::PrepareFrame(engine::timeline::Playable playable,
                                   const engine::timeline::FrameData& info) {
    CallIfSet(OnPrepareFrameCallBack, playable, info);
}

void TimeLineControl::CreateObject(std::string_view sName, engine::GameObject& obj) {
    TimeLineManager::Instance().CreateObject(sName, obj);
}

// For a binding made through CreateObject the result is the Animator, not the game object that was
// passed in.
engine::Object* TimeLineControl::GetObject(std::string_view sName) {
    return TimeLineManager::Instance().GetBind(sName);
}

void TimeLineControl::ChangeTimelineAsset(std::string_view sPath, std::string_view sName) {
    TimeLineManager::Instance().ChangeTimelineAsset(sPath, sName);
}

void TimeLineControl::CleanTimelineAsset() {
    TimeLineManager::Instance().CleanTimelineAsset();
}

void TimeLineControl::OnPlay() {
    TimeLineManager::Instance().OnPlay();
}

void TimeLineControl::OnPause() {
    TimeLineManager::Instance().OnPause();
}
