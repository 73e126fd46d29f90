#pragma once
// TimeLineControl: the facade through which Lua plays timelines (see TimeLineManager) and the holder of the
// five callbacks that receive the notifications of the timelines' script clips (CommonBehaviour). Declared a
// scene component, used only through its static members. The callbacks are empty at start and stay set,
// across every change of the director and its asset, until replaced; a notification without a callback does
// nothing. The playable and the frame data reach the callback as the timeline hands them over. Main thread
// only.
#include <functional>
#include <string_view>

#include "engine/Component.h"
#include "engine/timeline/Timeline.h"

namespace engine {
class GameObject;
}

class TimeLineControl : public engine::Component {
public:
    using PlayableCallback = std::function<void(engine::timeline::Playable)>;
    using FrameCallback = std::function<void(engine::timeline::Playable, engine::timeline::FrameData)>;

    static inline PlayableCallback OnStartCallBack;
    static inline PlayableCallback OnStopCallBack;
    static inline FrameCallback OnBehaviourPlayCallBack;
    static inline FrameCallback OnBehaviourPauseCallBack;
    static inline FrameCallback OnPrepareFrameCallBack;

    // Obtains the manager (whose creation runs its Init) and runs its Init again.
    static void InitTimeLine();
    static void DestroyTimeLine();

    static void OnGraphStart(engine::timeline::Playable playable);
    static void OnGraphStop(engine::timeline::Playable playable);
    static void OnBehaviourPlay(engine::timeline::Playable playable, const engine::timeline::FrameData& info);
    static void OnBehaviourPause(engine::timeline::Playable playable,
                                 const engine::timeline::FrameData& info);
    static void PrepareFrame(engine::timeline::Playable playable, const engine::timeline::FrameData& info);

    static void CreateObject(std::string_view sName, engine::GameObject& obj);
    static engine::Object* GetObject(std::string_view sName);
    static void ChangeTimelineAsset(std::string_view sPath, std::string_view sName);
    static void CleanTimelineAsset();
    static void OnPlay();
    static void OnPause();
};
