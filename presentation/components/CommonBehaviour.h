#pragma once
// CommonBehaviour: the behaviour of a script clip (CommonAsset). Each of the timeline's notifications goes,
// with the same arguments, to the TimeLineControl function of the same meaning, and from there to the Lua
// callback when one is set.
#include "engine/timeline/Timeline.h"

class CommonBehaviour : public engine::timeline::PlayableBehaviour {
public:
    void OnGraphStart(engine::timeline::Playable playable) override;
    void OnGraphStop(engine::timeline::Playable playable) override;
    void OnBehaviourPlay(engine::timeline::Playable playable,
                         const engine::timeline::FrameData& info) override;
    void OnBehaviourPause(engine::timeline::Playable playable,
                          const engine::timeline::FrameData& info) override;
    void PrepareFrame(engine::timeline::Playable playable, const engine::timeline::FrameData& info) override;
};
