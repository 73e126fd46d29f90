/*
 * Forwards each timeline notification to TimeLineControl with its arguments unchanged. The
 * behaviour keeps no state and calls without an instance of the receiver, so the notifications of
 * all clips meet in the same five functions, which have just the arguments to tell them apart.
 */
#include "presentation/components/CommonBehaviour.h"

#include "presentation/components/TimeLineControl.h"

void CommonBehaviour::OnGraphStart(engine::timeline::Playable playable) {
    TimeLineControl::OnGraphStart(playable);
}

void CommonBehaviour::OnGraphStop(engine::timeline::Playable playable) {
    TimeLineControl::OnGraphStop(playable);
}

void CommonBehaviour::OnBehaviourPlay(engine::timeline::Playable playable,
                                      const engine::timeline::FrameData& info) {
    TimeLineControl::OnBehaviourPlay(playable, info);
}

void CommonBehaviour::OnBehaviourPause(engine::timeline::Playable playable,
                                       const engine::timeline::FrameData& info) {
    TimeLineControl::OnBehaviourPause(playable, info);
}

void CommonBehaviour::PrepareFrame(engine::timeline::Playable playable,
                                   const engine::timeline::FrameData& info) {
    TimeLineControl::PrepareFrame(playable, info);
}
