#pragma once
// CommonAsset: the script clip that authors place on a timeline's tracks (stored as the clip's asset type
// "CommonAsset"). Playing the timeline makes each clip a script playable carrying a CommonBehaviour, which
// hands the clip's notifications to the scripts through TimeLineControl.
#include "engine/timeline/Timeline.h"

class CommonAsset : public engine::timeline::PlayableAsset {
public:
    engine::timeline::Playable CreatePlayable(engine::timeline::PlayableGraph& graph,
                                              engine::GameObject* owner) override;
};
